/*
 * Makes simple pages that show a centred title and wraps them as page builders for the router.
 * makePlainPage creates the widget, plainPage hands it over unchanged, and plainDriverPage adds a
 * row with a back button above the title.
 */
#include "app/ui/plain_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "app/app_routes.h"
#include "platform/ui/router_view.h"
#include "widgets/office_style.h"

QWidget *makePlainPage(const QString &title)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageSurface"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setWindowTitle(title);
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(title);
    // QLabel otherwise guesses the format, and a title containing markup could be rendered as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("pageTitle"));
    label->setProperty("role", QStringLiteral("title"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

std::shared_ptr<const platform::PageBuilder> plainPage(QString title)
{
    return platform::ui::widgetPage(
        [title](const platform::RouteMatch &, platform::Router &) { return makePlainPage(title); });
}

std::shared_ptr<const platform::PageBuilder> plainDriverPage(QString title)
{
    return platform::ui::widgetPage([title](const platform::RouteMatch &,
                                            platform::Router &router) -> QWidget * {
        QWidget *page = makePlainPage(title);
        // The cast relies on makePlainPage installing a QVBoxLayout; another layout type there
        // would break this.
        auto *layout = static_cast<QVBoxLayout *>(page->layout());
        auto *back = new QToolButton;
        back->setObjectName(QStringLiteral("backButton"));
        back->setToolTip(QStringLiteral("Back"));
        back->setAccessibleName(QStringLiteral("Back"));
        back->setIcon(MaterialIcons::icon(QStringLiteral("arrow_back"), 24, OfficePalette::ink));
        back->setIconSize(QSize(24, 24));
        back->setAutoRaise(true);
        platform::ui::markBackControl(back);
        back->setFixedSize(40, 40);
        // The page is the connection's context, so the connection ends with it. The QPointer
        // becomes null if the router is destroyed first, and a click then does nothing.
        QObject::connect(back, &QToolButton::clicked, page,
                         [router = QPointer<platform::Router>(&router)] {
                             if (router && !router->pop())
                                 router->go(AppRoutes::driver);
                         });
        auto *bar = new QHBoxLayout;
        bar->addWidget(back);
        bar->addStretch(1);
        // Index 0 puts the bar above the label already in the layout.
        layout->insertLayout(0, bar);
        return page;
    });
}
