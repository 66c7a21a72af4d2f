/*
 * Builds the office page of grouped links to further sections, followed by a row that switches
 * this device between the driver and office apps. The links come from a fixed list and are built
 * once in the constructor. The switch row depends on the session, so it lives in its own holder
 * and is rebuilt whenever the session reports a change. Pressing it starts a detached coroutine
 * that asks for the switch and logs a refusal.
 */
#include "screens/office/more/office_more_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>
#include <exception>

#include "app/app_session.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/office_scaffold.h"
#include "widgets/office_layouts.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_tinted_row.h"
#include "widgets/session_app_switch.h"
#include "widgets/surface_cards.h"

Q_LOGGING_CATEGORY(lcOfficeMore, "plimsorra.office.more")

namespace office_more_screen_detail {

// Converts the literals of one link to the strings the hub section takes. The four arguments share
// a type, so a swapped pair would still compile: title, subtitle, route, icon.
OfficeHubEntry moreEntry(const char *title, const char *subtitle, const char *route,
                         const char *icon)
{
    return {QString::fromUtf8(title), QString::fromUtf8(subtitle), QString::fromUtf8(route),
            QString::fromUtf8(icon)};
}

// A refused switch leaves the session and the page as they were, without a message.
QCoro::Task<> moreSwitchApp(SessionAppSwitch::ViewContext context)
{
    try {
        // The context was taken by value, so it lives in the coroutine and does not depend on the
        // caller's copy during the wait.
        co_await SessionAppSwitch::switchAndGo(std::move(context));
    } catch (const std::exception &error) {
        // Catching here ends the task normally, so a refusal does not reach the detached runner as
        // an exception. Only a summary of the error is logged.
        qCInfo(lcOfficeMore).noquote() << "App switch refused:" << platform::logSummaryOf(error);
    }
}

// Builds the heading and the row for the app this session can switch to. The target is read once,
// so the icon, title and subtitle agree; a change of session needs a new section, which
// refreshAppSwitch() makes.
QWidget *moreSwitchSection(bool onBrand)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("sessionAppSwitchSection"));
    auto *column = OfficeLayouts::column(section, 10);
    auto *heading = new QLabel(QStringLiteral("This device"));
    heading->setObjectName(QStringLiteral("sectionTitleLabel"));
    OfficeDashboardVisual::applySectionTitle(heading, onBrand);
    column->addWidget(heading);

    // Any target other than the driver role gets the office wording and icon.
    const bool toDriver = SessionAppSwitch::targetRole(AppSession::instance()) == UserRole::driver;
    auto *row = new OfficeTintedTapRow;
    row->setObjectName(QStringLiteral("sessionAppSwitchRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(14, AppSpacing::md, 14, AppSpacing::md);
    line->setSpacing(AppSpacing::md);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("switchIconBox"));
    // Has this plain widget paint its background through the style sheet, which is what draws the
    // rounded tile behind the icon.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setFixedSize(40, 40);
    box->setStyleSheet(
        QStringLiteral("#switchIconBox { background: #F3F8FC; border-radius: 12px; }"));
    auto *boxLayout = OfficeLayouts::row(box);
    boxLayout->addWidget(
        MaterialIcons::label(toDriver ? QStringLiteral("badge") : QStringLiteral("desktop_windows"),
                             22, AppPalette::brandBlue),
        0, Qt::AlignCenter);
    line->addWidget(box);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    QLabel *title = OfficeFonts::wrappedLabel(toDriver ? QStringLiteral("Driver app")
                                                       : QStringLiteral("Office app"),
                                              15, AppWeight::bold, AppPalette::ink);
    title->setObjectName(QStringLiteral("switchTitle"));
    title->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                             .arg(AppPalette::css(AppPalette::ink)));
    texts->addWidget(title);
    QLabel *subtitle = OfficeFonts::wrappedLabel(
        toDriver ? QStringLiteral("Open your shifts, checks and driver home.")
                 : QStringLiteral("Open rota, fleet and office tools."),
        AppType::caption, AppWeight::regular, AppPalette::slate);
    subtitle->setObjectName(QStringLiteral("switchSubtitle"));
    subtitle->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                .arg(AppPalette::css(AppPalette::slate)));
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    line->addWidget(MaterialIcons::label(QStringLiteral("chevron_right"), 22, AppPalette::slate));
    // The icon, texts and chevron cover most of the row, so they let the mouse through and the
    // whole row acts as one target. Children added after this loop would not be covered.
    for (QWidget *child : row->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The row is also the connection's context object, so the handler goes away with it. The
    // switch context is taken at the press, when the row is in its place on the page, not while
    // the section is being built.
    QObject::connect(row, &OfficeTintedTapRow::clicked, row, [row] {
        platform::runDetached(moreSwitchApp(SessionAppSwitchContext::of(row)),
                              QStringLiteral("office more app switch"));
    });
    column->addWidget(new OfficeHubSurfaceCard(row, QMargins(0, 0, 0, 0), false, 16));
    return section;
}

} // namespace office_more_screen_detail

namespace omsd = office_more_screen_detail;

// The list is built on the first call and shared afterwards, so the returned reference stays valid
// between calls. Groups and entries appear on the page in the order written here.
const QList<OfficeMoreScreen::Group> &OfficeMoreScreen::groups()
{
    static const QList<Group> all{
        {QStringLiteral("Planning"),
         {omsd::moreEntry("Drivers", "Driver list, compliance and availability.", "/office/drivers",
                          "badge"),
          omsd::moreEntry("Checklist templates", "Vehicle plimsorra templates and assignment.",
                          "/office/checklist-templates", "checklist"),
          omsd::moreEntry("Rota", "Shift planning and published weeks.", "/office/rota",
                          "edit_calendar")}},
        {QStringLiteral("Communications"),
         {omsd::moreEntry("Announcements", "Broadcast messages to drivers.",
                          "/office/announcements", "campaign"),
          omsd::moreEntry("Send notification", "Push alerts to drivers.",
                          "/office/send-notification", "send")}},
        {QStringLiteral("Compliance & reporting"),
         {omsd::moreEntry("Fleet compliance", "Company-wide compliance dashboard.",
                          "/office/compliance", "dashboard_customize"),
          omsd::moreEntry("Reports", "Attendance, checks, defects and mileage.", "/office/reports",
                          "assessment"),
          omsd::moreEntry("Alerts", "Operational alert inbox.", "/office/alerts",
                          "notifications_active")}},
        {QStringLiteral("Administration"),
         {omsd::moreEntry("Devices", "Shared depot devices.", "/office/devices", "devices"),
          omsd::moreEntry("Settings", "Company, modules and notifications.", "/office/settings",
                          "settings")}},
    };
    return all;
}

OfficeMoreScreen::OfficeMoreScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeMoreScreen"));
    // Read once from the parent, as this screen is still being built. The link sections keep this
    // look, while the switch section asks again each time it is rebuilt.
    const bool onBrand = OfficeShellScope::useOnBrandChrome(parent);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("officeMoreBody"));
    auto *column = OfficeLayouts::column(body, 20);
    for (const Group &group : groups())
        column->addWidget(
            new OfficeHubPremiumLinkSection(group.title, group.entries, onBrand, body));
    // The holder keeps the switch's place between the links and the final stretch, so a rebuilt
    // section returns to the same spot and an absent one leaves the links alone.
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("appSwitchHolder"));
    m_switchHolder = new QVBoxLayout(holder);
    m_switchHolder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(holder);
    column->addStretch(1);
    OfficeScaffold::Options scaffold;
    scaffold.children = {body};
    OfficeLayouts::column(this)->addWidget(new OfficeScaffold(std::move(scaffold)));
    connect(&AppSession::instance(), &AppSession::changed, this,
            &OfficeMoreScreen::refreshAppSwitch);
    // The signal reports only later changes, so the first state has to be drawn by hand. This must
    // follow the creation of m_switchHolder, which the call adds to.
    refreshAppSwitch();
}

OfficeMoreScreen::~OfficeMoreScreen() = default;

// Replaces the whole switch section instead of updating it, since a session change can alter its
// wording or remove the right to switch.
void OfficeMoreScreen::refreshAppSwitch()
{
    platform::ui::retireWidget(m_switchSection);
    // Cleared before the early return below, so a session that cannot switch does not leave the
    // pointer on a retired widget for the next refresh to retire again.
    m_switchSection = nullptr;
    if (!AppSession::instance().canSwitchSessionApp())
        return;
    // By now the screen itself can be asked about its surroundings, so a heading rebuilt later
    // follows the chrome the page has at that moment.
    m_switchSection = omsd::moreSwitchSection(OfficeShellScope::useOnBrandChrome(this));
    m_switchHolder->addWidget(m_switchSection);
}
