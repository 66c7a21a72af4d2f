#include "screens/office/office_scaffold.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "app/office_dashboard_layout.h"
#include "app/target_platform.h"
#include "platform/ui/router_view.h"
#include "screens/office/office_app_shell.h"
#include "widgets/flow_layout.h"
#include "widgets/office_page_header.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"

namespace {
constexpr int headerGap = 20;
constexpr int backGap = 4;
constexpr int narrowWidth = 600;

QWidget *column(const QList<QWidget *> &widgets, QMargins margins, int spacing)
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("scaffoldBody"));
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    return holder;
}

constexpr int standAloneCompactMaxWidth = 1180;
constexpr int floatingMargin = 24;

// The floating action at the bottom right of the page's own area: the whole scaffold, or the
// content area of the frame a stand-alone scaffold builds.
void placeFloatingAction(QWidget *scaffold, QWidget *floatingAction)
{
    if (!floatingAction)
        return;
    QRect area = scaffold->rect();
    if (const auto *frame
        = scaffold->findChild<OfficeAppShell *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (const auto *host = frame->findChild<QWidget *>(QStringLiteral("officeContentHost")))
            area = QRect(host->mapTo(scaffold, QPoint(0, 0)), host->size());
    }
    const QSize hint = floatingAction->sizeHint();
    floatingAction->setGeometry(area.right() + 1 - hint.width() - floatingMargin,
                                area.bottom() + 1 - hint.height() - floatingMargin, hint.width(),
                                hint.height());
    floatingAction->raise();
}

// Its one child as wide as it is, up to a limit, centred; as tall as it is.
class CentredColumn final : public QWidget
{
public:
    CentredColumn(QWidget *child, int maxWidth)
        : m_child(child)
        , m_maxWidth(maxWidth)
    {
        setObjectName(QStringLiteral("standAloneCompactContent"));
        child->setParent(this);
    }

    QSize sizeHint() const override { return m_child->sizeHint(); }
    QSize minimumSizeHint() const override { return m_child->minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const int width = std::min(this->width(), m_maxWidth);
        m_child->setGeometry((this->width() - width) / 2, 0, width, height());
    }

private:
    QWidget *m_child;
    int m_maxWidth;
};

// A scaffold shown with no office shell around it, as a window of its own or laid inside
// another view, builds the frame itself: the same sidebar and header, or top and bottom bars, as
// the shell. Pages are made before they are placed, so this is known only when the scaffold is
// first shown. A scaffold laid inside another scaffold is that page's content: the outer one
// builds the frame, once, for both.
class StandAloneOfficeFrame final : public QObject
{
public:
    StandAloneOfficeFrame(QWidget *scaffold, QWidget *body, QWidget *floatingAction)
        : QObject(scaffold)
        , m_scaffold(scaffold)
        , m_body(body)
        , m_floatingAction(floatingAction)
    {
        scaffold->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_scaffold && event->type() == QEvent::Show && !m_decided) {
            m_decided = true;
            if (!OfficeShellScope::maybeOf(m_scaffold) && !insideAnotherScaffold())
                build();
        }
        // The frame lays the page out after the scaffold's own resize: the floating action
        // follows the page.
        if (watched == m_page && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
            placeFloatingAction(m_scaffold, m_floatingAction);
        return false;
    }

private:
    bool insideAnotherScaffold() const
    {
        for (const QWidget *w = m_scaffold->parentWidget(); w; w = w->parentWidget()) {
            if (qobject_cast<const OfficeScaffold *>(w))
                return true;
        }
        return false;
    }

    void build()
    {
        auto *frame = new OfficeAppShell;
        frame->setCurrentPath(QString());
        m_scaffold->layout()->removeWidget(m_body);
        QWidget *page = m_body;
        if (!OfficeDashboardLayout::useDesktopChrome(m_scaffold->width())) {
            // The compact stand-alone content sits at the top centre, at most 1180 wide.
            page = new CentredColumn(m_body, standAloneCompactMaxWidth);
        }
        frame->setPage(page);
        m_scaffold->layout()->addWidget(frame);
        m_page = page;
        if (m_floatingAction)
            page->installEventFilter(this);
        placeFloatingAction(m_scaffold, m_floatingAction);
    }

    bool m_decided = false;
    QWidget *m_page = nullptr;
    QWidget *m_scaffold;
    QWidget *m_body;
    QWidget *m_floatingAction;
};

QScrollArea *scrolling(QWidget *content)
{
    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("officePageScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // A page's wide arrangement is kept in a desktop window narrower than it: the page scrolls
    // sideways to it rather than cutting its right-hand part off. A phone's compact forms fit its
    // width, and what is wider scrolls in its own card.
    area->setHorizontalScrollBarPolicy(buildTargetPlatform() == TargetPlatform::desktop
                                           ? Qt::ScrollBarAsNeeded
                                           : Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(content);
    // After setWidget, which makes the content fill itself: the page's ground is the frame's.
    content->setAutoFillBackground(false);
    return area;
}
} // namespace

OfficeHeader::OfficeHeader(const QString &title, const QString &subtitle,
                           const QList<QWidget *> &actions, bool desktop, bool narrow,
                           QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeHeader"));
    QWidget *texts = nullptr;
    if (!title.isEmpty() || !subtitle.trimmed().isEmpty()) {
        texts = new QWidget;
        auto *textLayout = new QVBoxLayout(texts);
        textLayout->setContentsMargins(0, 0, 0, 0);
        textLayout->setSpacing(AppSpacing::sm);
        if (!title.isEmpty()) {
            auto *label = new QLabel(title);
            label->setObjectName(QStringLiteral("pageTitleLabel"));
            label->setWordWrap(true);
            OfficeFonts::apply(label, desktop ? 22 : 28,
                               desktop ? AppWeight::semiBold : AppWeight::regular, AppPalette::ink);
            textLayout->addWidget(label);
        }
        if (!subtitle.trimmed().isEmpty()) {
            auto *label = new QLabel(subtitle);
            label->setObjectName(QStringLiteral("pageSubtitleLabel"));
            label->setWordWrap(true);
            OfficeFonts::apply(label, AppType::body, AppWeight::regular, AppPalette::slate);
            textLayout->addWidget(label);
        }
    }
    QWidget *actionRow = nullptr;
    if (!actions.isEmpty()) {
        actionRow = new QWidget;
        actionRow->setObjectName(QStringLiteral("pageActionsRow"));
        auto *flow = new FlowLayout(actionRow, 8, 8, narrow ? Qt::AlignLeft : Qt::AlignRight);
        for (QWidget *action : actions)
            flow->addWidget(action);
    }
    if (!actionRow) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        if (texts)
            layout->addWidget(texts);
        return;
    }
    if (narrow) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(AppSpacing::md);
        layout->addWidget(actionRow);
        if (texts)
            layout->addWidget(texts);
        return;
    }
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::lg);
    if (texts)
        layout->addWidget(texts, 1);
    else
        layout->addStretch(1);
    layout->addWidget(actionRow, 0, Qt::AlignTop);
}

OfficeHeader::~OfficeHeader() = default;

bool OfficeScaffold::showsHeader(const Options &options)
{
    return !options.title.isEmpty() || !options.subtitle.trimmed().isEmpty()
        || !options.actions.isEmpty();
}

QMargins OfficeScaffold::defaultPadding(bool desktopChrome, bool fillHeight, int width)
{
    if (desktopChrome)
        return QMargins(24, fillHeight ? 24 : 16, 24, 24);
    const int side = width >= narrowWidth ? 24 : 16;
    return QMargins(side, side, side, side);
}

OfficeScaffold::OfficeScaffold(Options options, QWidget *parent)
    : QWidget(parent)
    , m_floatingAction(options.floatingAction)
{
    setObjectName(QStringLiteral("officeScaffold"));
    // Pages are made before they are placed: the shell's scope is read from the parent given,
    // and a page made without one takes the desktop build's chrome.
    const bool desktop = OfficeShellScope::useDesktopChrome(parent);
    const int width = parent ? parent->width() : 1280;
    const QMargins padding
        = options.padding.value_or(defaultPadding(desktop, options.fillHeight, width));

    QWidget *backRow = nullptr;
    if (options.showsBack) {
        backRow = new QWidget;
        backRow->setObjectName(QStringLiteral("scaffoldBackRow"));
        auto *rowLayout = new QHBoxLayout(backRow);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(officeBackButton());
        rowLayout->addStretch(1);
    }
    QList<QWidget *> top;
    if (showsHeader(options)) {
        top.append(new OfficeHeader(options.title, options.subtitle, options.actions, desktop,
                                    width < narrowWidth));
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("scaffoldPage"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    outer->addWidget(body);
    if (options.fillHeight) {
        auto *holder = new QWidget;
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(padding);
        holderLayout->setSpacing(0);
        if (backRow) {
            holderLayout->addWidget(backRow);
            holderLayout->addSpacing(backGap);
        }
        for (QWidget *header : top) {
            holderLayout->addWidget(header);
            holderLayout->addSpacing(headerGap);
        }
        if (options.children.size() == 1) {
            holderLayout->addWidget(options.children.first(), 1);
        } else {
            holderLayout->addWidget(scrolling(column(options.children, QMargins(), 16)), 1);
        }
        // The body fills the page while it fits; where the page is shorter than what the body
        // needs, the whole page scrolls rather than squeezing the body's parts into each other.
        layout->addWidget(scrolling(holder));
    } else {
        auto *content = column({}, padding, 0);
        auto *contentLayout = static_cast<QVBoxLayout *>(content->layout());
        if (backRow) {
            contentLayout->addWidget(backRow);
            contentLayout->addSpacing(backGap);
        }
        for (QWidget *header : top) {
            contentLayout->addWidget(header);
            contentLayout->addSpacing(headerGap);
        }
        for (qsizetype i = 0; i < options.children.size(); ++i) {
            if (i > 0)
                contentLayout->addSpacing(AppSpacing::lg);
            contentLayout->addWidget(options.children.at(i));
        }
        contentLayout->addStretch(1);
        layout->addWidget(scrolling(content));
    }
    if (m_floatingAction) {
        m_floatingAction->setParent(this);
        m_floatingAction->raise();
    }
    new StandAloneOfficeFrame(this, body, m_floatingAction);
    if (options.reload)
        platform::ui::onShownAgain(this, std::move(options.reload));
}

OfficeScaffold::~OfficeScaffold() = default;

OfficeScaffold *OfficeScaffold::fill(QWidget *page, Options options, QWidget *scope)
{
    auto *scaffold = new OfficeScaffold(std::move(options), scope);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);
    return scaffold;
}

void OfficeScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFloatingAction(this, m_floatingAction);
}
