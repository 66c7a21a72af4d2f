#include "app/ui/plain_page.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/ui/router_view.h"

QWidget *makePlainPage(const QString &title)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageSurface"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setWindowTitle(title);
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(title);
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
