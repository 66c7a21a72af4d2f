/*
 * Frames the routed office page with company name, navigation and account controls, in a desktop
 * or a compact form chosen from the window's width. The router hands in a path and a page; the
 * path drives the highlighted destination, the header label and the back button, while the page
 * sits in a content host that either form places. When the width crosses the limit, build() throws
 * the whole frame away and makes the other one, carrying over the page, the path, the sidebar's
 * open state and its scroll offset. The name label and the account controls follow AppSession on
 * their own, and failures they report come up in a passing message over the frame.
 */
#include "screens/office/office_app_shell.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <exception>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/auth_route_resolver.h"
#include "app/office_dashboard_layout.h"
#include "backend/company_scope.h"
#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/time/timer.h"
#include "platform/ui/router_view.h"
#include "widgets/office_layouts.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/session_app_switch.h"
#include "workplace/company_service.h"

namespace {
// Both the fixed width of the sidebar's content and the open width of the panel that clips it, so
// the two must stay one value.
constexpr int sidebarWidth = 248;
// Shared by the sidebar's brand strip and the desktop header, so that their bottom borders meet in
// one line.
constexpr int officeBarHeight = 52;
constexpr int sidebarSlideMs = 220;

// Makes the button without a parent: the caller has to put it in a layout, which then gives it an
// owner. With no text on the button, the tooltip doubles as its accessible name.
QToolButton *iconButton(const QString &icon, const QString &tooltip, const QString &objectName,
                        const QColor &color = AppPalette::ink)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(MaterialIcons::icon(icon, 22, color));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setFixedSize(36, 36);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A loaded company settles the answer even if its name trims to nothing; the membership is asked
// only when the session holds no company.
QString trimmedCompanyName(const AppSession &session)
{
    if (const auto company = session.company())
        return company->name.trimmed();
    if (const auto membership = session.activeMembership())
        return membership->companyName.trimmed();
    return {};
}
} // namespace

// sessionName() is static, so it can supply the base class with its first text before this object
// exists.
OfficeCompanyNameText::OfficeCompanyNameText(QWidget *parent)
    : ElidedLabel(sessionName(), 1, parent)
{
    setObjectName(QStringLiteral("companyNameLabel"));
    // An ignored width hint lets the layout make the label narrower than its text, so a long name
    // is cut instead of widening the frame.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Signing in or changing workplace can change the name, so the load runs again on each session
    // change.
    connect(&AppSession::instance(), &AppSession::changed, this,
            [this] { platform::runDetached(load(), QStringLiteral("office company name")); });
    platform::runDetached(load(), QStringLiteral("office company name"));
}

OfficeCompanyNameText::~OfficeCompanyNameText() = default;

QString OfficeCompanyNameText::sessionName()
{
    return trimmedCompanyName(AppSession::instance());
}

// Sets the name from the session without suspending when it can; otherwise asks the company
// service and falls back to the session again if that throws. It runs detached, so nobody waits
// for it or owns its result.
QCoro::Task<> OfficeCompanyNameText::load()
{
    // A change of frame deletes this label, possibly while the request is under way. The guard
    // turns null then, and it has to be tested after the co_await before any member is touched.
    QPointer<OfficeCompanyNameText> self(this);
    // The membership carries the company's name, read with it at sign-in: the row itself is
    // read only when it did not, rather than a second time beside the page that reads it now.
    const QString known = sessionName();
    if (!known.isEmpty()) {
        setFullText(known);
        co_return;
    }
    // Lives in the coroutine's own frame, so it lasts across the co_await even if the label does
    // not.
    CompanyService service{CompanyScope(AppSession::instance())};
    QString name;
    try {
        const Company company = co_await service.getCurrentCompany();
        name = company.name.trimmed();
    } catch (const std::exception &) {
        // The session's own name stands in; a missing company is not worth a message here.
        name = sessionName();
    }
    if (self)
        self->setFullText(name);
}

// The app switch goes into the row before the first rebuild(), which counts on finding it at index
// 0.
OfficeAccountActions::OfficeAccountActions(bool allowAppSwitch, QWidget *parent)
    : QWidget(parent)
    , m_allowAppSwitch(allowAppSwitch)
{
    setObjectName(QStringLiteral("officeAccountActions"));
    auto *layout = OfficeLayouts::row(this, 4);
    if (m_allowAppSwitch) {
        m_appSwitch = new SessionAppSwitchButton(AppPalette::white);
        connect(m_appSwitch, &SessionAppSwitchButton::failed, this, &OfficeAccountActions::failed);
        layout->addWidget(m_appSwitch);
    }
    connect(&AppSession::instance(), &AppSession::changed, this, &OfficeAccountActions::rebuild);
    rebuild();
}

OfficeAccountActions::~OfficeAccountActions() = default;

// Empties the row behind the app switch and fills it again from the session as it is now. It can
// run inside a click on one of the buttons it replaces.
void OfficeAccountActions::rebuild()
{
    auto *row = layout();
    // Index of the first item to remove. Taking an item moves the later ones down, so the same
    // index is taken until nothing is left: with the app switch and two buttons, takeAt(1) gives
    // the first button, then the second, then null.
    const int kept = m_appSwitch ? 1 : 0;
    // The session changes from these buttons' own click handlers (switching workplace, signing
    // out), so the old buttons go once the click has finished with them, not under it.
    while (QLayoutItem *item = row->takeAt(kept)) {
        if (QWidget *old = item->widget()) {
            // The old button lives until the event loop deletes it, so it is hidden now to keep it
            // from showing beside its replacement.
            old->hide();
            old->deleteLater();
        }
        // Frees the layout's item; the widget is separate and goes by deleteLater() above.
        delete item;
    }
    const AppSession &session = AppSession::instance();
    // The app switch is allowed on the compact bar alone, so the flag also tells the ground: white
    // icons for the blue bar, dark ones for the white desktop header.
    const QColor color = m_allowAppSwitch ? AppPalette::white : AppPalette::ink;
    // The app switch (first, when allowed) shows itself only where the session can switch: on
    // the desktop build the driver app is refused, so it never does.
    if (session.availableMemberships().size() > 1) {
        auto *switchWorkplace
            = iconButton(QStringLiteral("swap_horiz"), QStringLiteral("Switch workplace"),
                         QStringLiteral("switchWorkplaceButton"), color);
        // The active workplace is cleared before navigating, so the workplace page opens on a
        // session that has none chosen.
        connect(switchWorkplace, &QToolButton::clicked, this, [] {
            AppSession::instance().clearActiveWorkplace();
            OfficeNavigation::go(AppRoutes::workplace);
        });
        row->addWidget(switchWorkplace);
    }
    auto *signOutButton = iconButton(QStringLiteral("logout"), QStringLiteral("Sign out"),
                                     QStringLiteral("signOutButton"), color);
    connect(signOutButton, &QToolButton::clicked, this,
            [this] { platform::runDetached(signOut(), QStringLiteral("office sign-out")); });
    row->addWidget(signOutButton);
}

// Waits for the session to sign out, then either reports the failure or moves to the route for a
// signed-out user. The exception is kept and handled after the try block, so one check of the
// guard covers both outcomes.
QCoro::Task<> OfficeAccountActions::signOut()
{
    QPointer<OfficeAccountActions> self(this);
    std::exception_ptr failure;
    try {
        co_await AppSession::instance().signOut();
    } catch (...) {
        failure = std::current_exception();
    }
    // The controls may have been destroyed during the wait, by a rebuilt frame for instance; then
    // nothing is emitted or navigated from here.
    if (!self)
        co_return;
    // A failed sign-out stays on the current page, with the message shown by whoever listens to
    // failed().
    if (failure) {
        Q_EMIT self->failed(UserFacingError::from(failure, QStringLiteral("Sign-out failed.")));
        co_return;
    }
    OfficeNavigation::go(AuthRouteResolver::postSignOutRoute());
}

OfficeAppShell::OfficeAppShell(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeAppShell"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, AppPalette::workspace);
    setPalette(background);
    // build() adds the frame to this layout, so it has to exist first.
    OfficeLayouts::column(this, 0);
    // The width before the first layout is just a starting guess; resizeEvent() builds again if
    // the real width calls for the other form.
    m_desktop = OfficeDashboardLayout::useDesktopChrome(width());
    build();
}

OfficeAppShell::~OfficeAppShell() = default;

// An exact match in the table wins over the destination: "/office/checks/fuel" gives "Fuel checks"
// whatever index is passed. A longer path such as "/office/checks/fuel/7" matches no entry and
// takes the label of the selected destination.
QString OfficeAppShell::officeSectionLabel(const QList<OfficePrimaryNavDestination> &destinations,
                                           const QString &path, int selectedIndex)
{
    static const QList<std::pair<QString, QString>> named{
        {QStringLiteral("/office/checks/plimsorra"), QStringLiteral("Plimsorras")},
        {QStringLiteral("/office/checks/fuel"), QStringLiteral("Fuel checks")},
        {QStringLiteral("/office/checks/tread"), QStringLiteral("Tread depth checks")},
        {QStringLiteral("/office/defects"), QStringLiteral("Defects")},
        {QStringLiteral("/office/checklist-templates"), QStringLiteral("Checklist Templates")},
    };
    for (const auto &[namedPath, label] : named) {
        if (path == namedPath)
            return label;
    }
    // An index outside the list gives an empty label instead of reading past its end.
    if (selectedIndex < 0 || selectedIndex >= destinations.size())
        return {};
    return destinations.at(selectedIndex).label;
}

// Compares whole paths, so pages below these lists do not count. "/office/checklist-templates" has
// a label of its own above but gets no back button.
bool OfficeAppShell::checksListShowsBack(const QString &path)
{
    return path == QLatin1String("/office/checks/plimsorra")
        || path == QLatin1String("/office/checks/fuel")
        || path == QLatin1String("/office/checks/tread")
        || path == QLatin1String("/office/defects");
}

// The compact form has no section label, so this is empty there.
QString OfficeAppShell::sectionLabel() const
{
    return m_sectionLabel ? m_sectionLabel->fullText() : QString();
}

// The path is kept as well as applied, because build() needs it to set the selection on a new
// frame.
void OfficeAppShell::setCurrentPath(const QString &path)
{
    m_path = path;
    refreshSelection();
}

// Takes ownership of the page and puts it on the ground for the current form; null just clears the
// old one. The same page again is a no-op, which keeps it from being deleted as its own
// predecessor.
void OfficeAppShell::setPage(QWidget *page)
{
    if (m_page == page)
        return;
    if (m_page) {
        m_contentLayout->removeWidget(m_page);
        // Deleted later rather than at once, since the navigation that replaces a page may have
        // started in one of that page's own handlers.
        m_page->deleteLater();
    }
    m_page = page;
    if (m_page) {
        m_pageDesktop = m_desktop;
        m_scope->layOnGroundFor(m_pageDesktop);
        m_contentLayout->addWidget(m_page);
        m_contentLayout->setCurrentWidget(m_page);
    }
}

// Needed where the page widget stays the same and its content is replaced: setPage() returns early
// for the same pointer and would leave the old ground in place.
void OfficeAppShell::showsNewPage()
{
    if (m_pageDesktop == m_desktop)
        return;
    m_pageDesktop = m_desktop;
    m_scope->layOnGroundFor(m_pageDesktop);
}

// Rebuilds only when the width crosses the limit between the forms; any other resize is left to
// the layouts. The width comes from the event, and m_desktop is set before build() because build()
// reads it.
void OfficeAppShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool desktop = OfficeDashboardLayout::useDesktopChrome(event->size().width());
    if (desktop == m_desktop)
        return;
    m_desktop = desktop;
    build();
}

bool OfficeAppShell::eventFilter(QObject *watched, QEvent *event)
{
    // The side groups change width as the back button and the account controls come and go:
    // the label keeps an equal margin on both sides, as wide as the wider group, so that it
    // stays centred on the bar.
    if (event->type() == QEvent::Resize && m_sectionLabel
        && (watched == m_headerLeft || watched == m_headerActions)) {
        // A hidden group counts as 0. With the left group 76 wide and the actions 36, side is 76 +
        // 8 = 84, and the label gets 84 on both sides, so its middle stays the middle of the bar.
        const int side = std::max(m_headerLeft->isVisible() ? m_headerLeft->width() : 0,
                                  m_headerActions->isVisible() ? m_headerActions->width() : 0)
            + 8;
        m_sectionLabel->setContentsMargins(side, 0, side, 0);
    }
    // The compact bar's name is centred on the whole bar, so it keeps clear of the account
    // controls on both sides: a long name ran under them.
    if (event->type() == QEvent::Resize && m_compactName && watched == m_compactActions) {
        // The controls stand on the right alone, but the same margin goes on the left too, or the
        // name would shift off centre.
        const int side = m_compactActions->width() + 8;
        m_compactName->setContentsMargins(side, 0, side, 0);
    }
    // The resize is watched, not consumed: the base class decides, so the groups still lay out
    // their own children.
    return QWidget::eventFilter(watched, event);
}

// Replaces the frame with one for the current m_desktop. The order matters: the page is taken out
// before the old frame is deleted, the content host and scope exist before the frame and page that
// use them, and the selection comes last, once there are buttons and labels to set.
void OfficeAppShell::build()
{
    // The routed page outlives a change of frame.
    QWidget *page = m_page;
    // Without a parent the page is no longer part of the old frame and survives its deletion.
    if (page)
        page->setParent(nullptr);
    // Cleared so that setPage() below sees a new page; with the old pointer it would return early
    // and the page would never enter the new content host.
    m_page = nullptr;
    // Takes with it all the widgets built inside it, and the sidebar animation. The pointers to
    // them are reset below, which also tells the other methods which parts the new form lacks.
    if (m_frame)
        delete m_frame;
    m_destinationButtons.clear();
    m_sidebarPanel = nullptr;
    m_sidebarScrollArea = nullptr;
    m_sidebarAnimation = nullptr;
    m_sidebarToggle = nullptr;
    m_backButton = nullptr;
    m_sectionLabel = nullptr;
    m_headerLeft = nullptr;
    m_headerActions = nullptr;
    m_compactName = nullptr;
    m_compactActions = nullptr;
    m_transientLabel = nullptr;

    m_contentHost = new QWidget;
    m_contentHost->setObjectName(QStringLiteral("officeContentHost"));
    m_contentLayout = new QStackedLayout(m_contentHost);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    // setPage() calls the scope before it adds a page, so it is made along with the host.
    m_scope = new OfficeShellScope(m_desktop, m_contentHost);

    m_frame = m_desktop ? buildDesktop() : buildCompact();
    layout()->addWidget(m_frame);
    // A child of the frame but in no layout, so it floats above the content and showTransient()
    // places it by hand. Plain text keeps any markup in a message from being interpreted.
    m_transientLabel = new QLabel(m_frame);
    m_transientLabel->setTextFormat(Qt::PlainText);
    m_transientLabel->setObjectName(QStringLiteral("transientMessageLabel"));
    m_transientLabel->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: white; border-radius: 8px;"
                       " padding: 10px 16px; }")
            .arg(AppPalette::css(AppPalette::ink)));
    m_transientLabel->hide();
    // A page carried into the other form keeps the ground it was drawn for (white headings on
    // the band, dark ones on the workspace) until the next page is made for the new form.
    const bool pageDesktop = m_pageDesktop;
    setPage(page);
    if (page) {
        m_pageDesktop = pageDesktop;
        m_scope->layOnGroundFor(pageDesktop);
    }
    // The new buttons start unchecked and the labels empty, so the stored path is applied again.
    refreshSelection();
}

QWidget *OfficeAppShell::buildDesktop()
{
    auto *frame = new QWidget;
    auto *row = OfficeLayouts::row(frame, 0);
    m_sidebarPanel = buildSidebar();
    m_sidebarPanel->setProperty("key", QStringLiteral("office_sidebar_panel"));
    // A sidebar closed earlier starts at width 0, with no slide.
    m_sidebarPanel->setFixedWidth(m_sidebarOpen ? sidebarWidth : 0);
    row->addWidget(m_sidebarPanel);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(buildDesktopHeader());
    column->addWidget(m_contentHost, 1);
    row->addLayout(column, 1);
    // Owned by the frame, so it is gone, along with its connection, when the frame is replaced.
    m_sidebarAnimation = new QVariantAnimation(frame);
    m_sidebarAnimation->setDuration(sidebarSlideMs);
    m_sidebarAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_sidebarAnimation, &QVariantAnimation::valueChanged, frame,
            [this](const QVariant &value) {
                if (m_sidebarPanel)
                    m_sidebarPanel->setFixedWidth(value.toInt());
            });
    return frame;
}

// Builds two layers: an outer panel whose width is animated, and inside it the sidebar at its full
// fixed width. While the panel slides, the content is clipped instead of being squeezed and laid
// out anew at each step.
QWidget *OfficeAppShell::buildSidebar()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("officeSidebarPanel"));
    auto *clip = OfficeLayouts::column(panel, 0);

    auto *sidebar = new QWidget;
    sidebar->setObjectName(QStringLiteral("officeSidebar"));
    sidebar->setFixedWidth(sidebarWidth);
    sidebar->setAttribute(Qt::WA_StyledBackground);
    sidebar->setStyleSheet(
        QStringLiteral("#officeSidebar { background: white; border-right: 1px solid %1; }")
            .arg(AppPalette::css(AppPalette::borderBlue)));
    auto *column = new QVBoxLayout(sidebar);
    // The one pixel on the right leaves the border line uncovered by the children.
    column->setContentsMargins(0, 0, 1, 0);
    column->setSpacing(0);

    auto *brand = new QWidget;
    brand->setObjectName(QStringLiteral("officeRailBrand"));
    brand->setFixedHeight(officeBarHeight);
    brand->setAttribute(Qt::WA_StyledBackground);
    brand->setStyleSheet(QStringLiteral("#officeRailBrand { border-bottom: 1px solid %1; }")
                             .arg(AppPalette::css(AppPalette::borderBlue)));
    auto *brandRow = new QHBoxLayout(brand);
    brandRow->setContentsMargins(AppSpacing::lg, 0, AppSpacing::lg, 0);
    brandRow->setSpacing(10);
    auto *badge = new QLabel(QStringLiteral("local_shipping"));
    badge->setFixedSize(30, 30);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFont(MaterialIcons::font(18));
    badge->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: %1; border-radius: 8px; }")
            .arg(AppPalette::css(AppPalette::brandBlue)));
    brandRow->addWidget(badge);
    auto *name = new OfficeCompanyNameText;
    OfficeFonts::apply(name, 15, AppWeight::bold, AppPalette::ink);
    brandRow->addWidget(name, 1);
    column->addWidget(brand);

    auto *rail = new QWidget;
    rail->setObjectName(QStringLiteral("officeRail"));
    rail->setAttribute(Qt::WA_StyledBackground);
    rail->setStyleSheet(QStringLiteral("#officeRail { background: white; }"));
    auto *railColumn = new QVBoxLayout(rail);
    railColumn->setContentsMargins(AppSpacing::md, AppSpacing::md, AppSpacing::md, AppSpacing::md);
    railColumn->setSpacing(AppSpacing::xs);
    const auto &destinations = OfficePrimaryNavigation::desktopDestinations();
    for (const OfficePrimaryNavDestination &destination : destinations) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("officeDestinationButton"));
        button->setProperty("path", destination.path);
        button->setText(destination.label);
        button->setIcon(MaterialIcons::icon(destination.icon, 22, AppPalette::slate));
        button->setIconSize(QSize(22, 22));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFixedHeight(44);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(
            QStringLiteral("QToolButton { text-align: left; padding-left: 12px; border: none;"
                           " border-radius: 22px; color: %1; font-size: 14px; }"
                           "QToolButton:checked { background: %2; color: %3; font-weight: 600; }"
                           "QToolButton:hover:!checked { background: %4; }")
                .arg(AppPalette::css(AppPalette::ink),
                     AppPalette::css(AppPalette::statusBackground(AppPalette::brandBlue)),
                     AppPalette::css(AppPalette::brandBlue),
                     AppPalette::css(AppPalette::paleBlue)));
        // A checkable button has already flipped itself when clicked arrives, so a click on the
        // current destination would switch its highlight off. refreshSelection() restores it from
        // m_path, and the new destination lights up when the router calls setCurrentPath(). The
        // path is copied into the lambda because the loop's reference ends with the loop.
        connect(button, &QToolButton::clicked, this, [this, button, path = destination.path] {
            // The highlight follows the location, not the click.
            button->setChecked(false);
            refreshSelection();
            OfficeNavigation::go(path);
        });
        railColumn->addWidget(button);
        m_destinationButtons.append(button);
    }
    // Takes up the spare height, so the buttons stay together at the top.
    railColumn->addStretch(1);

    m_sidebarScrollArea = new QScrollArea;
    m_sidebarScrollArea->setObjectName(QStringLiteral("officeSidebarScroll"));
    m_sidebarScrollArea->setFrameShape(QFrame::NoFrame);
    m_sidebarScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sidebarScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sidebarScrollArea->setWidgetResizable(true);
    m_sidebarScrollArea->viewport()->setStyleSheet(QStringLiteral("background: white;"));
    m_sidebarScrollArea->setWidget(rail);
    m_sidebarScrollArea->setProperty("key", QStringLiteral("office-sidebar-scroll"));
    // The offset is stored whenever the rail moves and given back once the rail has room for
    // it again: a new rail has no range until it is laid out, and a window that shrinks and
    // grows again must not lose the place.
    QScrollBar *bar = m_sidebarScrollArea->verticalScrollBar();
    // Stores offsets that come from scrolling, not those set by the restore below.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (!m_restoringSidebarScroll && value <= bar->maximum())
            m_sidebarScroll = value;
    });
    // With 120 stored and a range that shrinks to 50, the bar goes to 50 but 120 stays stored;
    // when the range grows to 200, the bar returns to 120.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        // setValue() emits valueChanged before it returns, so without this flag the limited value,
        // 50 in that case, would overwrite the stored one.
        m_restoringSidebarScroll = true;
        bar->setValue(std::min(m_sidebarScroll, maximum));
        m_restoringSidebarScroll = false;
    });
    column->addWidget(m_sidebarScrollArea, 1);
    // Left alignment keeps the left edge fixed as the panel narrows, so the content is cut from
    // the right.
    clip->addWidget(sidebar, 1, Qt::AlignLeft);
    return panel;
}

QWidget *OfficeAppShell::buildDesktopHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("officeDesktopHeader"));
    header->setFixedHeight(officeBarHeight);
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(
        QStringLiteral("#officeDesktopHeader { background: white; border-bottom: 1px solid %1; }")
            .arg(AppPalette::css(AppPalette::borderBlue)));
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(AppSpacing::sm, 0, AppSpacing::md, 1);

    auto *left = new QWidget;
    auto *leftRow = OfficeLayouts::row(left, 4);
    m_sidebarToggle = iconButton(QStringLiteral("menu_open"), QStringLiteral("Hide sidebar"),
                                 QStringLiteral("officeSidebarToggle"));
    m_sidebarToggle->setProperty("key", QStringLiteral("office_sidebar_toggle"));
    // A frame rebuilt after the sidebar was closed (a window that went compact and came back)
    // starts with it closed: the toggle says so.
    showSidebarToggleState();
    connect(m_sidebarToggle, &QToolButton::clicked, this, &OfficeAppShell::toggleSidebar);
    leftRow->addWidget(m_sidebarToggle);
    m_backButton = iconButton(QStringLiteral("arrow_back"), QStringLiteral("Back to checks"),
                              QStringLiteral("checksBackButton"));
    platform::ui::markBackControl(m_backButton);
    connect(m_backButton, &QToolButton::clicked, this,
            [] { OfficeNavigation::go(AppRoutes::officeChecks); });
    leftRow->addWidget(m_backButton);

    m_sectionLabel = new ElidedLabel;
    m_sectionLabel->setObjectName(QStringLiteral("officeSectionLabel"));
    m_sectionLabel->setAlignment(Qt::AlignCenter);
    // The label spans the whole bar, cells of the buttons included, so mouse events are let
    // through to what it overlaps.
    m_sectionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_sectionLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    OfficeFonts::apply(m_sectionLabel, AppType::bodyLarge, AppWeight::semiBold, AppPalette::ink);

    // False leaves out the app switch and picks the dark icons.
    auto *actions = new OfficeAccountActions(false);
    connect(actions, &OfficeAccountActions::failed, this, &OfficeAppShell::showTransient);

    // The label is centred on the whole bar, independent of the controls at its sides, and is
    // cut before it would run under them.
    grid->addWidget(m_sectionLabel, 0, 0, 1, 3);
    grid->addWidget(left, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(actions, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    // The empty middle column takes the spare width and pushes the two groups to the ends.
    grid->setColumnStretch(1, 1);
    m_headerLeft = left;
    m_headerActions = actions;
    // The filters go on once the label and both group pointers are set, because a resize of either
    // group makes eventFilter() read all three.
    left->installEventFilter(this);
    actions->installEventFilter(this);
    return header;
}

// Stacks the top bar, the content and a row of destination buttons. It makes no sidebar, section
// label or back button, so those pointers stay null and the shared methods have to test them.
QWidget *OfficeAppShell::buildCompact()
{
    auto *frame = new QWidget;
    auto *column = OfficeLayouts::column(frame, 0);

    auto *top = new QWidget;
    top->setObjectName(QStringLiteral("officeCompactTopBar"));
    top->setFixedHeight(56);
    top->setAttribute(Qt::WA_StyledBackground);
    top->setStyleSheet(QStringLiteral("#officeCompactTopBar { background: %1; }")
                           .arg(AppPalette::css(AppPalette::lightBrandBlue)));
    auto *grid = new QGridLayout(top);
    grid->setContentsMargins(AppSpacing::md, 0, AppSpacing::sm, 0);
    auto *name = new OfficeCompanyNameText;
    name->setAlignment(Qt::AlignCenter);
    OfficeFonts::apply(name, 18, AppWeight::semiBold, AppPalette::white);
    auto *actions = new OfficeAccountActions(true);
    connect(actions, &OfficeAccountActions::failed, this, &OfficeAppShell::showTransient);
    // The name spans both columns and the controls lie over its right end, so it is centred on the
    // bar and not on the space left beside them.
    grid->addWidget(name, 0, 0, 1, 2);
    grid->addWidget(actions, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    m_compactName = name;
    m_compactActions = actions;
    // Set after m_compactName and m_compactActions, which eventFilter() compares and uses.
    actions->installEventFilter(this);
    grid->setColumnStretch(0, 1);
    column->addWidget(top);
    column->addWidget(m_contentHost, 1);

    auto *bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("officeBottomBar"));
    bottom->setAttribute(Qt::WA_StyledBackground);
    bottom->setStyleSheet(QStringLiteral("#officeBottomBar { background: %1; }")
                              .arg(AppPalette::css(AppPalette::lightBrandBlue)));
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(AppSpacing::xs, AppSpacing::xs, AppSpacing::xs, AppSpacing::xs);
    for (const OfficePrimaryNavDestination &destination :
         OfficePrimaryNavigation::compactDestinations()) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("officeDestinationButton"));
        button->setProperty("path", destination.path);
        button->setText(destination.label);
        button->setIcon(MaterialIcons::icon(destination.icon, 22, AppPalette::white));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setStyleSheet(QStringLiteral(
            "QToolButton { color: rgba(255, 255, 255, 199); border: none; border-radius: 12px; }"
            "QToolButton:checked { color: white; background: rgba(255, 255, 255, 51);"
            " font-weight: 600; }"));
        // As in the sidebar, the click's own toggle is undone and the highlight waits for the new
        // path.
        connect(button, &QToolButton::clicked, this, [this, button, path = destination.path] {
            button->setChecked(false);
            refreshSelection();
            OfficeNavigation::go(path);
        });
        row->addWidget(button);
        m_destinationButtons.append(button);
    }
    column->addWidget(bottom);
    return frame;
}

// Brings the buttons, header label and back button in line with m_path. The list has to be the one
// the current frame made its buttons from, since the index is a position in both.
void OfficeAppShell::refreshSelection()
{
    const auto &destinations = m_desktop ? OfficePrimaryNavigation::desktopDestinations()
                                         : OfficePrimaryNavigation::compactDestinations();
    // An index of -1 would become 0, so some destination is always highlighted. The list must not
    // be empty, as the upper bound would then fall below the lower one.
    m_selectedIndex = std::clamp(OfficePrimaryNavigation::selectedIndexForPath(m_path, m_desktop),
                                 0, static_cast<int>(destinations.size()) - 1);
    for (qsizetype i = 0; i < m_destinationButtons.size(); ++i)
        m_destinationButtons.at(i)->setChecked(i == m_selectedIndex);
    if (m_sectionLabel)
        m_sectionLabel->setFullText(officeSectionLabel(destinations, m_path, m_selectedIndex));
    // Showing or hiding the button can resize the left group, and eventFilter() then works out the
    // label's margins again.
    if (m_backButton)
        m_backButton->setVisible(checksListShowsBack(m_path));
}

// Called when the header is built and after each toggle. Icon and tooltip name what a click will
// do, so an open sidebar offers "Hide sidebar".
void OfficeAppShell::showSidebarToggleState()
{
    if (!m_sidebarToggle)
        return;
    m_sidebarToggle->setIcon(MaterialIcons::icon(
        m_sidebarOpen ? QStringLiteral("menu_open") : QStringLiteral("menu"), 22, AppPalette::ink));
    const QString tooltip
        = m_sidebarOpen ? QStringLiteral("Hide sidebar") : QStringLiteral("Show sidebar");
    m_sidebarToggle->setToolTip(tooltip);
    m_sidebarToggle->setAccessibleName(tooltip);
}

void OfficeAppShell::toggleSidebar()
{
    m_sidebarOpen = !m_sidebarOpen;
    showSidebarToggleState();
    if (m_sidebarAnimation && m_sidebarPanel) {
        m_sidebarAnimation->stop();
        // Starts from the present width, not from a fixed end: a second click while the panel is
        // closing at width 100 slides it from 100 back to 248 without a jump.
        m_sidebarAnimation->setStartValue(m_sidebarPanel->width());
        m_sidebarAnimation->setEndValue(m_sidebarOpen ? sidebarWidth : 0);
        m_sidebarAnimation->start();
    }
}

void OfficeAppShell::showTransient(const QString &message)
{
    if (!m_transientLabel)
        return;
    m_transientLabel->setText(message);
    // The size has to fit the new text before the position is worked out from it.
    m_transientLabel->adjustSize();
    // Centred, 24 above the bottom edge: in a frame of 1000 by 700, a label of 300 by 40 goes to x
    // = 350, y = 636.
    m_transientLabel->move((m_frame->width() - m_transientLabel->width()) / 2,
                           m_frame->height() - m_transientLabel->height() - 24);
    m_transientLabel->raise();
    m_transientLabel->show();
    // The lambda holds this very label, since a rebuild within the four seconds would point
    // m_transientLabel at another one.
    QLabel *label = m_transientLabel;
    platform::Timer::singleShot(std::chrono::seconds(4), label, [label] { label->hide(); });
}
