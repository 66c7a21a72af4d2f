/*
 * Builds the common surroundings of driver pages and runs their reloads and loads. DriverPageFrame
 * stacks a bar, a refresh indicator, a scrolling column and a footer, and sends F5, a pull and a
 * return to the page into one guarded reload. DriverPageLoader puts such a frame in a page and
 * calls the page's render when a load begins and again when it ends, and that render can draw into
 * a fresh body from renewBody. The free functions build the scrolling column of a tab, labels,
 * cards and the refresh button.
 */
#include "widgets/driver_page_frame.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/router_view.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "widgets/pull_to_refresh.h"

namespace {

// F5 anywhere on a tab that no child took refreshes it.
class DriverTabRefreshKey final : public QObject
{
public:
    // A child of the tab, so it lives exactly as long as the tab needs it and callers may drop the
    // pointer.
    DriverTabRefreshKey(QWidget *tab, std::function<void()> refresh)
        : QObject(tab)
        , m_refresh(std::move(refresh))
    {
        tab->installEventFilter(this);
    }

protected:
    // Sees the key events delivered to the tab itself, which include those a focused child ignored
    // and passed up. Returning true ends the event here.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F5) {
            event->accept();
            m_refresh();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Called without a check, so it must hold a function.
    std::function<void()> m_refresh;
};

} // namespace

DriverPageFrame::DriverPageFrame(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pageSurface"));
    // Without this attribute a plain QWidget subclass does not paint the background a style sheet
    // gives it.
    setAttribute(Qt::WA_StyledBackground);
    setWindowTitle(title);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *barHost = new QWidget;
    barHost->setObjectName(QStringLiteral("driverAppBar"));
    m_bar = new QHBoxLayout(barHost);
    m_bar->setContentsMargins(AppSpacing::sm, AppSpacing::xs, AppSpacing::sm, AppSpacing::xs);
    m_title = new QLabel(title);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setProperty("role", QStringLiteral("title"));
    // The app bar's title: large and left-aligned, as the page's name, not a caption.
    OfficeFonts::apply(m_title, titlePixelSize, AppWeight::semiBold, AppPalette::ink);
    m_title->setContentsMargins(AppSpacing::sm, 0, 0, 0);
    // The title, not the bar, holds the bar's height: a page that hides it to stand its own
    // header there keeps no empty band.
    m_title->setMinimumHeight(appBarHeight - 8);
    // The stretch makes the title take the free width, which keeps trailing actions at the right
    // edge.
    m_bar->addWidget(m_title, 1);
    outer->addWidget(barHost);

    // Stands between the bar and the scroll area, so it shows however far the column is scrolled.
    // Only runReload shows and hides it.
    m_pullIndicator = new QLabel(QStringLiteral("Refreshing…"));
    m_pullIndicator->setObjectName(QStringLiteral("refreshIndicatorLabel"));
    m_pullIndicator->setAlignment(Qt::AlignCenter);
    m_pullIndicator->hide();
    outer->addWidget(m_pullIndicator);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("pageScrollArea"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *canvas = new QWidget;
    auto *centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(AppSpacing::lg, AppSpacing::md, AppSpacing::lg, AppSpacing::lg);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("pageColumn"));
    column->setMaximumWidth(maxContentWidth);
    m_column = column;
    m_content = new QVBoxLayout(column);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(AppSpacing::md);
    m_content->setAlignment(Qt::AlignTop);
    centring->addStretch(0);
    // The column grows first, up to its maximum width, and the two empty stretches share what is
    // left. With 1000 pixels of room the column gets 720 and 140 stay on each side.
    centring->addWidget(column, 1);
    centring->addStretch(0);
    m_scroll->setWidget(canvas);
    connect(new PullToRefreshGesture(m_scroll), &PullToRefreshGesture::pulled, this,
            &DriverPageFrame::reload);
    outer->addWidget(m_scroll, 1);

    auto *footerHost = new QWidget;
    auto *footerCentring = new QHBoxLayout(footerHost);
    footerCentring->setContentsMargins(AppSpacing::lg, 0, AppSpacing::lg, AppSpacing::md);
    auto *footerColumn = new QWidget;
    // The same cap as the column above, so the footer lines up with the content.
    footerColumn->setMaximumWidth(maxContentWidth);
    m_footerColumn = footerColumn;
    m_footer = new QVBoxLayout(footerColumn);
    m_footer->setContentsMargins(0, 0, 0, 0);
    footerCentring->addWidget(footerColumn, 1);
    outer->addWidget(footerHost);

    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // Limits F5 to the frame that holds the focus, itself or through a child, so that frames in
    // the same window do not compete for the key.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &DriverPageFrame::reload);
}

DriverPageFrame::~DriverPageFrame() = default;

DriverPageFrame *DriverPageFrame::fill(QWidget *page, const QString &title)
{
    // The page must not have a layout yet, since a widget takes only one. Adding the frame to it
    // makes the page the frame's parent.
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new DriverPageFrame(title);
    outer->addWidget(frame);
    return frame;
}

std::function<void()> DriverPageFrame::backTo(platform::Router &router, const QString &fallback)
{
    // The router is captured by reference and must outlive the returned function; the fallback
    // route is copied. The fallback is used only when pop reports that it did nothing.
    return [&router, fallback] {
        if (!router.pop())
            router.go(fallback);
    };
}

void DriverPageFrame::setLeading(QWidget *control)
{
    // Inserts in front of whatever the bar holds and removes nothing, so a second leading control
    // would stand beside the first.
    m_bar->insertWidget(0, control);
}

void DriverPageFrame::setBack(std::function<void()> back)
{
    setLeading(new DriverHubLeadingAction(std::move(back)));
}

void DriverPageFrame::setBackArrow(std::function<void()> back)
{
    auto *arrow = new QToolButton;
    arrow->setObjectName(QStringLiteral("backButton"));
    arrow->setAccessibleName(QStringLiteral("Back"));
    arrow->setIcon(MaterialIcons::icon(QStringLiteral("arrow_back"), 22, AppPalette::ink));
    arrow->setAutoRaise(true);
    // Esc clicks the button, so key and pointer run the same action.
    arrow->setShortcut(Qt::Key_Escape);
    platform::ui::markBackControl(arrow);
    connect(arrow, &QToolButton::clicked, this, std::move(back));
    setLeading(arrow);
}

// The returned column belongs to the body just made and goes with it at the next call, so a page
// asks for it at each render and does not keep it.
QVBoxLayout *DriverPageFrame::renewBody(int spacing, int bottomMargin)
{
    // A QPointer, so the first call, or a body already destroyed, skips this.
    if (m_body)
        platform::ui::retireWidget(m_body);
    m_body = new QWidget;
    auto *outer = new QVBoxLayout(m_body);
    outer->setContentsMargins(0, 0, 0, bottomMargin);
    outer->setSpacing(0);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    outer->addLayout(column);
    // Takes the spare height below the column, which would otherwise spread the lines of a short
    // page apart.
    outer->addStretch(1);
    m_content->addWidget(m_body);
    return column;
}

void DriverPageFrame::setMaxContentWidth(int width)
{
    // Column and footer change together, or their edges would no longer line up.
    m_column->setMaximumWidth(width);
    m_footerColumn->setMaximumWidth(width);
}

void DriverPageFrame::setTitleCentred(bool centred)
{
    // setAlignment replaces both directions at once, so the left case has to name the vertical
    // centring too.
    m_title->setAlignment(centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

void DriverPageFrame::hideTitle()
{
    m_title->hide();
}

void DriverPageFrame::addTrailing(QWidget *action)
{
    m_bar->addWidget(action);
}

void DriverPageFrame::setReload(std::function<QCoro::Task<>()> reload)
{
    // The hook is added only when no reload was set before; exchanging one function for another
    // leaves the existing hook, which calls whatever m_reload holds by then. The flag is read at
    // each return, so it may be changed before or after this call.
    if (!m_reload) {
        platform::ui::onShownAgain(this, [this] {
            if (m_reloadsWhenShownAgain)
                this->reload();
        });
    }
    m_reload = std::move(reload);
}

void DriverPageFrame::reload()
{
    // A QCoro task runs at once up to its first suspension, so runReload has raised m_reloading
    // before a second request can get here. That request is dropped, not queued.
    if (!m_reload || m_reloading)
        return;
    platform::runDetached(runReload(m_reload), QStringLiteral("driver page reload"));
}

// Takes the function by value: the captures of a coroutine lambda live in the function object, not
// in the task, so this copy must last until the reload ends, even if the frame is destroyed or
// setReload puts another in its place.
QCoro::Task<> DriverPageFrame::runReload(std::function<QCoro::Task<>()> reload)
{
    // The frame may be destroyed during the wait, so members are touched afterwards only once this
    // pointer is found alive.
    QPointer<DriverPageFrame> self(this);
    m_reloading = true;
    m_pullIndicator->show();
    try {
        co_await reload();
    } catch (...) {
        // A failure ends the reload as a success does, or the indicator would stay and later
        // reloads would be refused. The signal therefore says that the reload ended, not that it
        // succeeded.
        if (self) {
            self->m_reloading = false;
            self->m_pullIndicator->hide();
            emit self->reloadFinished();
        }
        // Passes the failure on to runDetached, which holds the task.
        throw;
    }
    if (!self)
        co_return;
    m_reloading = false;
    m_pullIndicator->hide();
    emit reloadFinished();
}

QLabel *driverPageLabel(const QString &text, int size, QFont::Weight weight, const QColor &color,
                        const char *name)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(color)));
    if (name != nullptr)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLabel *driverEyebrowLabel(const QString &text)
{
    QLabel *label = driverPageLabel(text, 11, AppWeight::bold, AppPalette::brandBlue);
    applyDriverEyebrow(label);
    return label;
}

namespace {

// Returns only the layout; the card functions below reach the body widget through its
// parentWidget().
template <typename Layout> Layout *driverCardBody(int spacing)
{
    auto *body = new QWidget;
    auto *layout = new Layout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

DriverTabColumn driverTabColumn(QWidget *tab, const QString &title, const QString &scrollName,
                                std::function<void()> refresh)
{
    // A child of the tab that is in no layout and stays hidden, so it takes no room.
    auto *name = new QLabel(title, tab);
    name->setObjectName(QStringLiteral("pageTitle"));
    name->hide();
    tab->setAccessibleName(title);
    // A widget fills its background from the palette only with this set; the colour for it
    // follows.
    tab->setAutoFillBackground(true);
    QPalette band = tab->palette();
    band.setColor(QPalette::Window, DriverHomeVisual::gradientEnd);
    tab->setPalette(band);
    DriverTabColumn parts;
    parts.outer = new QVBoxLayout(tab);
    parts.outer->setContentsMargins(0, 0, 0, 0);
    parts.scroll = new QScrollArea;
    parts.scroll->setObjectName(scrollName);
    parts.scroll->setWidgetResizable(true);
    parts.scroll->setFrameShape(QFrame::NoFrame);
    // Clears the scroll area and the holder inside its viewport, so the tab's own colour shows
    // through. The child selectors stop there and do not reach the column or its cards.
    parts.scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                               "{ background: transparent; }"));
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, AppSpacing::xl);
    auto *column = new QWidget;
    column->setMaximumWidth(DriverPageFrame::maxContentWidth);
    parts.column = OfficeLayouts::column(column, 0);
    centre->addWidget(column, 1, Qt::AlignTop);
    parts.scroll->setWidget(holder);
    parts.outer->addWidget(parts.scroll);
    new DriverTabRefreshKey(tab, std::move(refresh));
    return parts;
}

DriverCardColumn driverCardColumn(int spacing, QMargins padding, bool highlighted)
{
    QVBoxLayout *lines = driverCardBody<QVBoxLayout>(spacing);
    return {new DriverHomeSurfaceCard(lines->parentWidget(), padding, highlighted), lines};
}

DriverCardRow driverCardRow(int spacing, QMargins padding, bool highlighted)
{
    QHBoxLayout *row = driverCardBody<QHBoxLayout>(spacing);
    return {new DriverHomeSurfaceCard(row->parentWidget(), padding, highlighted), row};
}

// The context bounds the connection: once it is destroyed, a click no longer runs the action. The
// button comes without a parent, for the caller to place.
QToolButton *driverRefreshButton(std::function<void()> action, QObject *context)
{
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), 24, AppPalette::brandBlue));
    refresh->setToolTip(QStringLiteral("Refresh"));
    refresh->setAccessibleName(QStringLiteral("Refresh"));
    refresh->setAutoRaise(true);
    QObject::connect(refresh, &QToolButton::clicked, context, std::move(action));
    return refresh;
}

// Stores the render without calling it, so the first drawing comes with the first load. Until then
// the loader already counts as loading.
DriverPageLoader::DriverPageLoader(QWidget *page, const QString &title,
                                   std::function<void()> render)
    : QObject(page)
    , m_frame(DriverPageFrame::fill(page, title))
    , m_render(std::move(render))
    , m_failureText(driverListFailureText)
{ }

DriverPageLoader::~DriverPageLoader() = default;

void DriverPageLoader::setFailureText(std::function<QString(const std::exception_ptr &)> text)
{
    // Applied when a load ends, so a failure already shown keeps its wording.
    m_failureText = std::move(text);
}

void DriverPageLoader::setFailureText(const QString &text)
{
    m_failureText = [text](const std::exception_ptr &) { return text; };
}

platform::Generation::Ticket DriverPageLoader::beginLoad()
{
    // The new ticket makes earlier ones stale. If load A is overtaken by load B, A returns without
    // keeping its result or calling endLoad, and the page stays loading until B ends. The previous
    // failure remains set meanwhile, so a render has to test isLoading() first.
    const platform::Generation::Ticket ticket = m_loads.next();
    m_loading = true;
    m_render();
    return ticket;
}

// Reached only by the newest load on a living loader, after its result was kept, so the render
// below draws the new data.
void DriverPageLoader::endLoad(const std::exception_ptr &failure)
{
    m_loading = false;
    // Cleared first, so a success leaves no failure from an earlier load.
    m_failure.reset();
    if (failure)
        m_failure = m_failureText(failure);
    m_render();
    // Sent after the render, so listeners find the outcome already drawn.
    emit loaded();
}
