/*
 * Builds the account side of the driver's profile: a clickable tile with icon and texts, a card of
 * work links and a card of account actions. The work links follow the session and are rebuilt
 * whenever it reports a change, while the account card reads the session once, when it is
 * constructed. Tiles either push a route at once or start a detached coroutine. Those coroutines
 * can outlive the card, so they hold a guarded pointer to it and test that before showing a
 * message.
 */
#include "screens/driver/profile/driver_profile_account.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/auth_route_resolver.h"
#include "app/plimsorra_legal_links.h"
#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/ui/transient_message.h"
#include "widgets/driver_home_views.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "widgets/session_app_switch.h"

namespace {

// The least height of a tile; sizeHint() and heightForWidth() both use it as their lower limit.
constexpr int kProfileTileHeight = 68;

QFrame *profileDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    // The style sheet removes the frame's own line and fills the one-pixel height with the border
    // colour instead.
    line->setStyleSheet(QStringLiteral("border: none; background: %1;")
                            .arg(AppPalette::css(AppPalette::borderBlue)));
    return line;
}

// The role the profile takes as current: the user's, else the active membership's.
UserRole profileCurrentRole()
{
    const AppSession &session = AppSession::instance();
    if (const std::optional<AppUser> user = SessionState::instance().currentUser())
        return user->role;
    if (const std::optional<CompanyMembership> membership = session.activeMembership())
        return membership->role;
    // With neither a user nor an active membership, the profile is treated as a driver's.
    return UserRole::driver;
}

// Rows on one driver card with dividers between them.
QWidget *profileCardOf(const QList<QWidget *> &rows)
{
    auto *body = new QWidget;
    auto *layout = OfficeLayouts::column(body, 0);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // A divider goes before every row but the first, so three rows get two dividers and a
        // single row gets none.
        if (i > 0)
            layout->addWidget(profileDivider());
        layout->addWidget(rows[i]);
    }
    return new DriverHomeSurfaceCard(body, QMargins(8, 4, 8, 4));
}

} // namespace

// The tile is a button made of labels in a row, and the labels do the drawing of icon and text.
// The icon colour also decides the title's: red turns the title red as well, while with other
// colours it stays in the normal ink.
DriverProfileLinkTile::DriverProfileLinkTile(const QString &icon, const QColor &iconColor,
                                             const QString &title, const QString &subtitle,
                                             QWidget *parent)
    : QAbstractButton(parent)
    , m_title(title)
{
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The Minimum policy makes the hinted height the least one and still lets the tile grow, which
    // a wrapped subtitle may need.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::sm, 10, AppSpacing::sm, 10);
    row->setSpacing(AppSpacing::md);
    auto *square = MaterialIcons::label(icon, 22, iconColor);
    square->setFixedSize(40, 40);
    square->setAlignment(Qt::AlignCenter);
    // The style sheet names the glyph's colour too: a sheet without it paints it black.
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px; color: %2;")
                              .arg(AppPalette::css(AppPalette::statusBackground(iconColor)),
                                   AppPalette::css(iconColor)));
    // The labels cover much of the tile. Letting mouse events pass through them means a press on
    // the icon or a text reaches the button underneath; a new child label needs the same
    // attribute.
    square->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(square);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    QLabel *titleLabel = OfficeFonts::wrappedLabel(title, 15, AppWeight::semiBold,
                                                   iconColor == AppPalette::red ? AppPalette::red
                                                                                : AppPalette::ink);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    if (iconColor == AppPalette::red)
        titleLabel->setStyleSheet(
            QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::red)));
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(titleLabel);
    // Without a subtitle no label is added, so the title has no blank line below it. The sign-out
    // tile relies on this.
    if (!subtitle.isEmpty()) {
        QLabel *subtitleLabel = OfficeFonts::wrappedLabel(subtitle, AppType::label,
                                                          AppWeight::regular, AppPalette::slate);
        subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
        subtitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(subtitleLabel);
    }
    row->addLayout(texts, 1);
    QLabel *chevron = MaterialIcons::label(QStringLiteral("chevron_right"), 22, AppPalette::grey);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
}

DriverProfileLinkTile::~DriverProfileLinkTile() = default;

QSize DriverProfileLinkTile::sizeHint() const
{
    return QSize(320, std::max(kProfileTileHeight, layout()->sizeHint().height()));
}

bool DriverProfileLinkTile::hasHeightForWidth() const
{
    return true;
}

// The larger of the fixed minimum and the layout's need wins: contents needing 60 pixels still
// give 68, and contents needing 90 give 90.
int DriverProfileLinkTile::heightForWidth(int width) const
{
    // Wrapped subtitles take the lines they need at the tile's width.
    return std::max(kProfileTileHeight, layout()->totalHeightForWidth(width));
}

// At rest nothing is painted and the card behind shows through. Focus or the mouse over the tile
// gives a light tint, and pressing doubles it from 0.06 to 0.12. The labels are child widgets, so
// they are painted on top of it.
void DriverProfileLinkTile::paintEvent(QPaintEvent *)
{
    if (!hasFocus() && !underMouse() && !isDown())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Drawing one pixel inside the edge keeps the smoothed outline from being cut off at the
    // widget's border.
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    painter.fillPath(path, AppPalette::withOpacity(AppPalette::brandBlue, isDown() ? 0.12 : 0.06));
}

DriverProfileWorkLinks::DriverProfileWorkLinks(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("driverProfileWorkLinks"));
    OfficeLayouts::column(this);
    connect(&AppSession::instance(), &AppSession::changed, this, &DriverProfileWorkLinks::rebuild);
    rebuild();
}

DriverProfileWorkLinks::~DriverProfileWorkLinks() = default;

// Throws away the old card and builds a new one from the links for the user's employment type.
// With no user signed in, full-time is assumed.
void DriverProfileWorkLinks::rebuild()
{
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    const QList<DriverProfileLink> links
        = DriverProfileLinks::workLinks(user ? user->employmentType : EmploymentType::fullTime);
    // Deleting the card deletes its tiles and takes it out of the layout. The pointer is reset and
    // m_tiles emptied at once, because the early return below would otherwise leave the next
    // rebuild deleting the same card twice.
    delete m_card;
    m_card = nullptr;
    m_tiles.clear();
    if (links.isEmpty())
        return;
    QList<QWidget *> rows;
    for (const DriverProfileLink &link : links) {
        auto *tile = new DriverProfileLinkTile(link.icon, AppPalette::brandBlue, link.title,
                                               link.subtitle);
        tile->setObjectName(QStringLiteral("workLinkTile"));
        tile->setProperty("route", link.route);
        // The handler runs long after this loop and its list of links are gone, so it captures its
        // own copy of the route.
        const QString route = link.route;
        connect(tile, &QAbstractButton::clicked, this, [this, route] { m_router.push(route); });
        m_tiles.append(tile);
        rows.append(tile);
    }
    m_card = profileCardOf(rows);
    layout()->addWidget(m_card);
}

// The optional tiles depend on the session and on canSwitchWorkplace at the moment of
// construction. Nothing here adds or removes them later, so the owner has to create a new card
// when those answers change.
DriverProfileAccountCard::DriverProfileAccountCard(platform::Router &router,
                                                   bool canSwitchWorkplace, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("driverProfileAccountCard"));
    auto *layout = OfficeLayouts::column(this);
    QList<QWidget *> rows;
    // Creates a tile, connects its action and appends it to rows, so the order of the calls is the
    // order on the card. It captures the local list by reference and must not be kept beyond the
    // constructor; the action passed in is moved into the connection and lives on there.
    const auto addTile = [&](const char *name, const char *icon, const QColor &color,
                             const QString &title, const QString &subtitle,
                             std::function<void()> action) {
        auto *tile = new DriverProfileLinkTile(QString::fromLatin1(icon), color, title, subtitle);
        tile->setObjectName(QString::fromLatin1(name));
        connect(tile, &QAbstractButton::clicked, this, std::move(action));
        rows.append(tile);
    };
    addTile("settingsTile", "settings", AppPalette::brandBlue, QStringLiteral("Settings"),
            QStringLiteral("Notifications, permissions and connectivity"),
            [this] { m_router.push(AppRoutes::driverProfileSettings); });
    addTile("privacyTile", "privacy_tip", AppPalette::brandBlue, QStringLiteral("Privacy Policy"),
            QStringLiteral("How PlimSorra handles personal data"),
            [this] { platform::runDetached(openLegalLink(true), QStringLiteral("privacy link")); });
    addTile("supportTile", "support_agent", AppPalette::brandBlue, QStringLiteral("Support"),
            QStringLiteral("Help and privacy questions"), [this] {
                platform::runDetached(openLegalLink(false), QStringLiteral("support link"));
            });
    // A plain widget among the tiles: it has no action, and so no chevron or hand cursor.
    auto *information = new QWidget;
    information->setObjectName(QStringLiteral("accountInformation"));
    auto *informationRow = new QHBoxLayout(information);
    informationRow->setContentsMargins(AppSpacing::sm, AppSpacing::md, AppSpacing::sm,
                                       AppSpacing::md);
    informationRow->setSpacing(AppSpacing::md);
    QLabel *informationIcon = MaterialIcons::label(QStringLiteral("info"), 22, AppPalette::slate);
    informationIcon->setAlignment(Qt::AlignTop);
    informationRow->addWidget(informationIcon, 0, Qt::AlignTop);
    auto *informationTexts = new QVBoxLayout;
    informationTexts->setSpacing(AppSpacing::xs);
    informationTexts->addWidget(
        OfficeFonts::wrappedLabel(QStringLiteral("Account managed by your company"), 15,
                                  AppWeight::semiBold, AppPalette::ink));
    informationTexts->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral("Your office creates and manages your login. You cannot delete your account "
                       "in the app. Walkaround, attendance and defect records are kept for fleet "
                       "compliance and legal reasons. Ask your office to turn off access, or "
                       "contact support for privacy questions."),
        AppType::label, AppWeight::regular, AppPalette::slate));
    informationRow->addLayout(informationTexts, 1);
    rows.append(information);
    const AppSession &session = AppSession::instance();
    if (session.canSwitchSessionApp()) {
        const UserRole role = profileCurrentRole();
        // The icon stands for the app being switched to: a user with the office role sees the
        // badge, other roles see the desktop window.
        addTile("appSwitchTile", role == UserRole::office ? "badge" : "desktop_windows",
                AppPalette::actionBlue, DriverProfileLinks::appSwitchTitle(role),
                DriverProfileLinks::appSwitchSubtitle(role), [this] {
                    platform::runDetached(switchApp(), QStringLiteral("profile app switch"));
                });
    }
    if (canSwitchWorkplace) {
        // The subtitle names the present workplace, or invites a choice when no membership is
        // active.
        const std::optional<CompanyMembership> membership = session.activeMembership();
        addTile("switchWorkplaceTile", "swap_horiz", AppPalette::actionBlue,
                QStringLiteral("Switch workplace"),
                membership ? membership->companyName
                           : QStringLiteral("Choose another company workplace"),
                [this] { DriverProfileAccount::switchWorkplace(m_router); });
    }
    addTile("signOutTile", "logout", AppPalette::red, QStringLiteral("Sign out"), QString(),
            [this] { platform::runDetached(signOut(), QStringLiteral("profile sign out")); });
    layout->addWidget(profileCardOf(rows));
}

DriverProfileAccountCard::~DriverProfileAccountCard() = default;

// One coroutine serves both tiles: true opens the privacy policy, false the support page. It stays
// silent on success and shows a message only if opening reported false and the card still exists.
QCoro::Task<> DriverProfileAccountCard::openLegalLink(bool privacy)
{
    QPointer<DriverProfileAccountCard> self(this);
    bool opened = false;
    if (privacy)
        opened = co_await PlimSorraLegalLinks::openPrivacyPolicy();
    else
        opened = co_await PlimSorraLegalLinks::openSupport();
    if (opened || !self)
        co_return;
    platform::ui::showTransientMessage(window(),
                                       privacy
                                           ? QStringLiteral("Unable to open the Privacy Policy.")
                                           : QStringLiteral("Unable to open Support."));
}

// The flag makes a second press during a running sign-out do nothing. An exception is kept in
// failure and not handled in the catch block, so that one check of self covers both outcomes
// before any member is used.
QCoro::Task<> DriverProfileAccountCard::signOut()
{
    if (m_signingOut)
        co_return;
    m_signingOut = true;
    QPointer<DriverProfileAccountCard> self(this);
    platform::Router *router = &m_router;
    std::exception_ptr failure;
    try {
        co_await AppSession::instance().signOut();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Cleared before the outcome is looked at, so the driver can try again after a failure.
    m_signingOut = false;
    if (failure) {
        platform::ui::showTransientMessage(
            window(), UserFacingError::from(failure, QStringLiteral("Sign-out failed.")));
        co_return;
    }
    // Changing the route may remove this card, so it comes last and nothing of the card is used
    // after it.
    router->go(AuthRouteResolver::postSignOutRoute());
}

// On success there is nothing left to do here, as the switch also takes care of the navigation. A
// failure is shown only while the card exists, since the message needs its window.
QCoro::Task<> DriverProfileAccountCard::switchApp()
{
    QPointer<DriverProfileAccountCard> self(this);
    std::exception_ptr failure;
    try {
        // The context is taken from the card before the wait and moved into the call. Building it
        // inside the try block means a failure there is reported like a failed switch.
        SessionAppSwitch::ViewContext context = SessionAppSwitchContext::of(this);
        co_await SessionAppSwitch::switchAndGo(std::move(context));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self)
        platform::ui::showTransientMessage(
            window(), UserFacingError::from(failure, QStringLiteral("Unable to switch app.")));
}

void DriverProfileAccount::switchWorkplace(platform::Router &router)
{
    // The active workplace is cleared first, so the workplace route is entered with none selected.
    AppSession::instance().clearActiveWorkplace();
    router.go(AppRoutes::workplace);
}
