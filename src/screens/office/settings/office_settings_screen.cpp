/*
 * Builds the company settings page, loads the current company into it and saves the edits made
 * there. Switches, dropdowns and the custom day count change a working copy, m_working, while the
 * minute boxes keep their text until a save reads it. refresh() pushes the working copy into the
 * widgets, so a handler changes the copy first and then redraws. Loading must fill m_working
 * before the cards are built, because the switch rows read it as they are made. Loading and saving
 * are coroutines that can outlast the page, so both check that it still exists before touching it
 * again.
 */
#include "screens/office/settings/office_settings_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/app_session.h"
#include "app/plimsorra_legal_links.h"
#include "app/session_state.h"
#include "app/target_platform.h"
#include "pages/office/company_settings_validator.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/transient_message.h"
#include "rota/driver_rota_visibility_policy.h"
#include "screens/office/office_scaffold.h"
#include "screens/office/settings/office_settings_job_types_card.h"
#include "screens/office/settings/office_settings_late_reasons_card.h"
#include "screens/office/settings/office_settings_views.h"
#include "time/company_clock.h"
#include "time/company_timezone.h"
#include "widgets/async_state_card.h"
#include "widgets/office_admin_table.h"
#include "widgets/office_busy_button.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_header.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/push_permission_banner.h"
#include "workplace/office_dashboard_presentation.h"

namespace office_settings_screen_detail {

namespace V = OfficeSettingsViews;

// The leading space matters: refresh() appends this straight after a section's own subtitle, which
// ends in a full stop.
const QString kNotAvailableSuffix
    = QStringLiteral(" Hidden until the related module or setting is on.");

// Fixed text for one dashboard switch. The strings are UTF-8 and the titles and subtitles are read
// with fromUtf8, since one subtitle has a curly apostrophe that Latin-1 decoding would garble.
struct DashboardRowText
{
    OfficeDashboardSection section;
    const char *objectName;
    const char *title;
    const char *subtitle;
};

// The table order is the order of the switches on the card. m_dashboardRows stores positions in
// this table, which refresh() uses to find a row's section and subtitle again.
const DashboardRowText kDashboardRows[] = {
    {OfficeDashboardSection::onShift, "onShiftSectionRow", "On shift",
     "Who has arrived and is currently working."},
    {OfficeDashboardSection::openDefects, "openDefectsSectionRow", "Open defects",
     "Open vehicle defects needing action."},
    {OfficeDashboardSection::checks, "checksSectionRow", "Checks",
     "Plimsorras, fuel checks and tread depth checks submitted today."},
    {OfficeDashboardSection::offRoad, "offRoadSectionRow", "Vehicles off road",
     "Vehicles currently out of service."},
    {OfficeDashboardSection::todaysShifts, "todaysShiftsSectionRow", "Today's shifts",
     "Today’s roster and live ops link."},
    {OfficeDashboardSection::recentActivity, "recentActivitySectionRow", "Recent activity",
     "Recent check-ins, checks and defects."},
    {OfficeDashboardSection::dueSoon, "dueSoonSectionRow", "Calendar due soon",
     "Upcoming MOTs, maintenance and calendar work."},
};

// Maps a section to its stored flag so the dashboard rows can be refreshed in one loop. A new
// section needs a case here, otherwise its switch shows as off whatever is stored.
bool sectionFlag(const OfficeDashboardSectionPrefs &prefs, OfficeDashboardSection section)
{
    // There is no default label, so a compiler that checks enum switches can report a section left
    // out. The return after the switch covers a value outside the enum.
    switch (section) {
    case OfficeDashboardSection::onShift:
        return prefs.onShift;
    case OfficeDashboardSection::openDefects:
        return prefs.openDefects;
    case OfficeDashboardSection::checks:
        return prefs.checks;
    case OfficeDashboardSection::offRoad:
        return prefs.offRoad;
    case OfficeDashboardSection::todaysShifts:
        return prefs.todaysShifts;
    case OfficeDashboardSection::recentActivity:
        return prefs.recentActivity;
    case OfficeDashboardSection::dueSoon:
        return prefs.dueSoon;
    }
    return false;
}

// Gives the dropdown text for a preset. The longer presets are named in weeks as well, 42 giving
// "6 weeks / 42 days", and a value without its own case, such as 14, reads "14 days". One day has
// its own case for the singular.
QString rotaPresetText(int days)
{
    switch (days) {
    case 1:
        return QStringLiteral("1 day");
    case 42:
        return QStringLiteral("6 weeks / 42 days");
    case 56:
        return QStringLiteral("8 weeks / 56 days");
    case 84:
        return QStringLiteral("12 weeks / 84 days");
    default:
        return QStringLiteral("%1 days").arg(days);
    }
}

// Item data of the Custom entry in the days dropdown. It is negative so that it cannot be mistaken
// for a real number of days, and it must not be stored as the company's day count.
constexpr int kCustomDays = -1;

// The choices of the check-out dropdown in display order. The enum value travels as an int in the
// item data, so the texts can be reworded or reordered without changing what is stored.
const struct
{
    CheckOutBehaviour value;
    const char *text;
} kCheckOutBehaviours[] = {
    {CheckOutBehaviour::manualOnly, "Manual only (default)"},
    {CheckOutBehaviour::geofenceSuggestion, "Suggest end shift after leaving near finish"},
    {CheckOutBehaviour::automaticAfterShiftEnd, "Clock out at scheduled finish if forgotten"},
};

// Stacks the views in list order with the given gap. The holder starts without a parent, and the
// views become its children through the layout, so whoever places the holder takes over the whole
// group.
QWidget *settingsColumn(const QList<QWidget *> &views, int spacing)
{
    auto *holder = new QWidget;
    auto *layout = OfficeLayouts::column(holder);
    layout->setSpacing(spacing);
    for (QWidget *view : views)
        layout->addWidget(view);
    return holder;
}

// Makes an empty dropdown; the caller adds the items and connects the signal. The label becomes
// the accessible name, because the visible caption is a separate widget.
QComboBox *settingsDropdown(const char *objectName, const QString &label)
{
    auto *combo = new QComboBox;
    combo->setObjectName(QLatin1String(objectName));
    combo->setAccessibleName(label);
    // Takes the size hint from the 12 character minimum below instead of the longest item, so a
    // long choice such as "Suggest end shift after leaving near finish" does not widen the card.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    return combo;
}

QWidget *labelled(QWidget *field, const QString &label)
{
    auto *holder = new QWidget;
    auto *layout = OfficeLayouts::column(holder, 4);
    auto *title = new QLabel(label);
    OfficeFonts::apply(title, AppType::label, AppWeight::semiBold, AppPalette::slate);
    // Qt uses the buddy link to tell assistive tools which field this caption belongs to.
    title->setBuddy(field);
    layout->addWidget(title);
    layout->addWidget(field);
    return holder;
}

// The sentence a state error carries; anything else reads as the general failure.
QString saveFailureText(const std::exception &error)
{
    // The pointer form of dynamic_cast gives null for other exception types, so they fall through
    // to the general sentence and their own text is not shown to the user.
    if (const auto *state = dynamic_cast<const platform::StateError *>(&error))
        return state->message();
    return QStringLiteral("Could not save settings. Please try again.");
}

// Treats an empty or whitespace-only text as no value. The test trims but the result does not: "
// " gives none, while " Depot " comes back with its spaces.
std::optional<QString> nonBlank(const QString &text)
{
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The membership's workplace name; the loaded company's when the membership knows the workplace
// only by id (one made from its user). None for a blank name.
std::optional<QString> workplaceName(const CompanyMembership &membership,
                                     const std::optional<Company> &company)
{
    // A name equal to the id means that no real name is known, and only then is the company
    // consulted. A membership name that differs from the id but is blank gives none here, without
    // trying the company.
    if (membership.companyName != membership.companyId)
        return nonBlank(membership.companyName);
    return company ? nonBlank(company->name) : std::nullopt;
}

// Waits for a link to open and reports a failure on the page's window. It is a free function
// taking its arguments by value, so they live in the coroutine and stay valid if the page closes
// meanwhile.
QCoro::Task<> settingsOpenLink(QPointer<QWidget> page, QCoro::Task<bool> opener, QString failure)
{
    const bool opened = co_await std::move(opener);
    // The pointer clears itself when the page is destroyed, in which case there is no window to
    // show the message on and the failure is dropped.
    if (!opened && page)
        platform::ui::showTransientMessage(page->window(), failure);
}

} // namespace office_settings_screen_detail

namespace ossd = office_settings_screen_detail;

OfficeSettingsScreen::OfficeSettingsScreen(QWidget *parent)
    : OfficeSettingsScreen(Options{}, parent)
{ }

// Builds the frame that stays for the life of the page: headline, save button and a content area
// holding the loading card. The settings cards come later, from showLoaded(), once a company has
// arrived.
OfficeSettingsScreen::OfficeSettingsScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_ownDialogs(this)
{
    setObjectName(QStringLiteral("officeSettingsScreen"));
    // A caller may supply the dialogs; otherwise the page uses its own. After this line the
    // pointer is set, which showLoaded() relies on when it dereferences it for the late reasons
    // card.
    if (!m_options.dialogs)
        m_options.dialogs = &m_ownDialogs;
    // Read from the parent, as this page has only just been constructed; the headline and the save
    // button both take their look from the result.
    const bool onBrand = OfficeShellScope::useOnBrandChrome(parent);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("settingsBody"));
    auto *bodyLayout = OfficeLayouts::column(body, 0);
    auto *headline = new OfficeHubPremiumHeadline(
        QStringLiteral("Settings"),
        QStringLiteral("Timezone, vehicle logs, attendance and alerts."), onBrand);
    // Renames the shared headline's title label so that it is found under this page's own object
    // name. The lookup can come back null, hence the test.
    if (auto *title = headline->findChild<QLabel *>(QStringLiteral("headlineTitleLabel")))
        title->setObjectName(QStringLiteral("pageTitleLabel"));
    bodyLayout->addWidget(headline);
    m_saveButton = OfficeSettingsViews::saveSettingsButton(onBrand);
    // Nothing can be saved before a company is loaded. refresh() makes the button available once
    // m_working holds one, and after a failed load it stays unavailable.
    m_saveButton->setAvailable(false);
    connect(m_saveButton, &QPushButton::clicked, this, &OfficeSettingsScreen::startSave);
    auto *saveRow = new QHBoxLayout;
    saveRow->setContentsMargins(0, AppSpacing::sm, 0, 0);
    saveRow->addStretch(1);
    saveRow->addWidget(m_saveButton);
    bodyLayout->addLayout(saveRow);
    bodyLayout->addSpacing(AppSpacing::md);
    auto *content = new QWidget;
    m_contentLayout = OfficeLayouts::column(content, 0);
    bodyLayout->addWidget(content);
    m_stateCard
        = new AsyncStateCard(QStringLiteral("settings"), QStringLiteral("Loading settings…"), true);
    m_stateCard->setObjectName(QStringLiteral("settingsStateCard"));
    m_contentLayout->addWidget(m_stateCard);

    OfficeAdminTable::framePage(this, {body}, {});
    // Comes last because a QCoro task starts running at once, inside this constructor. The content
    // layout and state card it works on must therefore exist already.
    platform::runDetached(_load(), QStringLiteral("company settings load"));
}

OfficeSettingsScreen::~OfficeSettingsScreen() = default;

// Creates the service on first use and returns the same object from then on. The coroutines take a
// copy of it instead of keeping this reference, which would dangle if the page were destroyed
// while they wait.
CompanyService &OfficeSettingsScreen::companyService()
{
    if (!m_companyService)
        m_companyService.emplace();
    return *m_companyService;
}

AttendanceService &OfficeSettingsScreen::attendanceService()
{
    if (!m_attendanceService)
        m_attendanceService.emplace();
    return *m_attendanceService;
}

ShiftService &OfficeSettingsScreen::shiftService()
{
    if (!m_shiftService)
        m_shiftService.emplace();
    return *m_shiftService;
}

// Fetches the company, then either swaps the loading card for an error card or builds the settings
// cards and fills them. The constructor starts it once.
QCoro::Task<> OfficeSettingsScreen::_load()
{
    // Watches for the page being destroyed during the wait below. Past that point no member may be
    // used until this pointer has been tested.
    QPointer<OfficeSettingsScreen> self(this);
    // This copy lives in the coroutine, so the call in progress does not depend on the page's own
    // service member.
    CompanyService service = companyService();
    std::optional<Company> company;
    // A thrown error leaves company empty, so a failed request and an answer without a company end
    // in the same error card.
    try {
        company = co_await service.getCurrentCompany();
    } catch (const std::exception &) { }
    if (!self)
        co_return;
    m_loading = false;
    if (!company) {
        // The loading card is replaced, not changed. It leaves the layout at once and is deleted
        // when control returns to the event loop.
        m_contentLayout->removeWidget(m_stateCard);
        m_stateCard->deleteLater();
        m_stateCard = new AsyncStateCard(QStringLiteral("error_outline"),
                                         QStringLiteral("Unable to load company settings."));
        m_stateCard->setObjectName(QStringLiteral("settingsStateCard"));
        m_contentLayout->addWidget(m_stateCard);
        co_return;
    }
    // Must come before showLoaded(): the switch rows dereference the working copy while they are
    // being built.
    m_working = company;
    // A stored count that is not a preset opens in custom mode, because the dropdown has no item
    // for it and would otherwise show nothing selected.
    m_customDaysMode
        = !DriverRotaVisibilityPolicy::isPresetValue(company->driverRotaVisibilityDays);
    showLoaded();
    // The number boxes are filled here once and refresh() leaves them alone, so flipping a switch
    // does not wipe a value the user has typed but not yet saved.
    m_grace->setText(QString::number(company->defaultAttendanceGraceMinutes));
    m_missedShift->setText(QString::number(company->missedShiftThresholdMinutes));
    m_walkaroundGrace->setText(QString::number(company->walkaroundGraceMinutes));
    m_earlyArrival->setText(QString::number(company->earlyArrivalWindowMinutes));
    // Setting the text fires the textChanged handler. In custom mode that writes the same number
    // back into the working copy, so nothing changes.
    m_customDays->setText(QString::number(company->driverRotaVisibilityDays));
    // The dashboard and tread switches were built as off and the dropdowns without a selection;
    // this pass gives them the loaded values.
    refresh();
}

// Builds the cards and the closing rows in place of the loading card. It needs m_working and a
// live state card, and it creates the widgets that refresh() uses, so refresh() must not run
// between setting m_working and the end of this method.
void OfficeSettingsScreen::showLoaded()
{
    m_contentLayout->removeWidget(m_stateCard);
    m_stateCard->deleteLater();
    m_stateCard = nullptr;
    QWidget *company = _companyCard();
    QWidget *vehicleLogs = _vehicleLogsCard();
    QWidget *attendance = _attendanceCard();
    QWidget *dashboard = _dashboardCard();
    // This card saves its own changes at once. They are not part of the working copy and do not
    // wait for the Save button. It takes the service by value but only refers to the dialogs.
    QWidget *lateReasons
        = new OfficeLateClockOutReasonsCard(attendanceService(), *m_options.dialogs, false);
    QWidget *jobTypes = new OfficeJobTypesCard(shiftService(), false);
    QWidget *geofence = _geofenceCard();
    QWidget *rota = _driverRotaVisibilityCard();
    QWidget *alerts = _alertsCard();
    QWidget *walkaround = _walkaroundCard();
    QWidget *notifications = _notificationsSection();
    // Two columns under desktop chrome with the width for them; stacked they read in the same
    // order as the phone's one column.
    m_contentLayout->addWidget(OfficeSettingsViews::desktopColumns(
        {company, vehicleLogs, attendance, dashboard, lateReasons, jobTypes, geofence, rota},
        {alerts, walkaround, notifications}));
    m_contentLayout->addSpacing(AppSpacing::lg);
    // Starts empty and hidden. refresh() fills and shows it when a save leaves an error in
    // m_error.
    m_errorLabel
        = OfficeFonts::wrappedLabel(QString(), AppType::body, AppWeight::semiBold, AppPalette::red);
    m_errorLabel->setObjectName(QStringLiteral("settingsErrorLabel"));
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::red)));
    // The message closes the cards, with its own 12 pixels below it while it shows.
    m_errorLabel->setContentsMargins(0, 0, 0, AppSpacing::md);
    m_errorLabel->hide();
    m_contentLayout->addWidget(m_errorLabel);
    // An explicit option wins over the build target, so a caller can show or leave out the update
    // card on either kind of build.
    const bool desktopApp
        = m_options.desktopApplication.value_or(buildTargetPlatform() == TargetPlatform::desktop);
    if (desktopApp) {
        m_contentLayout->addWidget(
            new OfficeDesktopUpdateCard(false, m_options.desktopUpdateService));
        m_contentLayout->addSpacing(AppSpacing::md);
    }
    m_contentLayout->addWidget(_privacyAndAccountCard());
    m_contentLayout->addSpacing(AppSpacing::md);
    m_contentLayout->addWidget(_switchWorkplaceTile());
}

// Makes a number box in which Enter starts a save, just like the button. It accepts free text; the
// content is handed to the save plan as typed.
QLineEdit *OfficeSettingsScreen::minuteField(const char *objectName)
{
    auto *field = new QLineEdit;
    field->setObjectName(QLatin1String(objectName));
    field->setMaximumWidth(200);
    connect(field, &QLineEdit::returnPressed, this, &OfficeSettingsScreen::startSave);
    return field;
}

// Builds a switch tied to one bool of Company. The pointer to member lets a single handler serve
// all such switches. The row starts from the working copy, which must therefore be loaded.
OfficeSettingsViews::SettingsSwitchRow *
OfficeSettingsScreen::switchRow(const char *objectName, const QString &title,
                                const QString &subtitle, bool Company::*field, bool divider)
{
    auto *row = new OfficeSettingsViews::SettingsSwitchRow(
        QLatin1String(objectName), title, subtitle, (*m_working).*field,
        [this, field](bool value) {
            if (!m_working)
                return;
            // Changes a copy and puts it back, so the other fields keep their present values,
            // including edits that are not saved yet. Only the working copy changes here; nothing
            // is sent.
            Company next = *m_working;
            next.*field = value;
            m_working = next;
            refresh();
        },
        divider);
    // Records the row with its field so that refresh() can set it again. A switch that is not
    // recorded here, such as the two tread switches, needs its own line there.
    m_switches.append(std::make_pair(row, field));
    return row;
}

// Common path for edits expressed as a set of changes: apply them to the working copy, then
// redraw. It sends nothing, and it does nothing before a company is loaded.
void OfficeSettingsScreen::edit(const Company::Changes &changes)
{
    if (!m_working)
        return;
    m_working = m_working->copyWith(changes);
    refresh();
}

QWidget *OfficeSettingsScreen::_companyCard()
{
    m_timezone = ossd::settingsDropdown("timezoneComboBox", QStringLiteral("Timezone"));
    // Qt emits activated only for a choice made by the user, so the list being refilled in
    // refresh() does not come back here as an edit.
    connect(m_timezone, &QComboBox::activated, this, [this](int index) {
        // The id is copied out before edit() is called, because the refresh that follows clears
        // and refills this very list.
        const QString id = m_timezone->itemData(index).toString();
        if (id.isEmpty())
            return;
        Company::Changes changes;
        changes.timezone = id;
        edit(changes);
    });
    // Left empty here; refresh() writes the current time in the selected zone.
    m_nowLine = OfficeSettingsViews::greyText(QString());
    m_nowLine->setObjectName(QStringLiteral("timezoneNowLabel"));
    return OfficeSettingsViews::sectionCard(
        QStringLiteral("companySettingsCard"), QStringLiteral("Company"),
        QStringLiteral("Rota days, attendance, holidays, reports and driver notifications use "
                       "this timezone, not the phone's. Choose UTC only if you want times shown "
                       "as UTC. Stored times stay in UTC."),
        {ossd::settingsColumn({ossd::labelled(m_timezone, QStringLiteral("Timezone")), m_nowLine},
                              8)},
        false);
}

QWidget *OfficeSettingsScreen::_vehicleLogsCard()
{
    return OfficeSettingsViews::sectionCard(
        QStringLiteral("vehicleLogsCard"), QStringLiteral("Mileage & fuel"),
        QStringLiteral("Shown on driver Home and the Vehicle tab. Office can turn either off."),
        {switchRow("fuelChecksRow", QStringLiteral("Fuel checks"),
                   QStringLiteral("Drivers log fuel and AdBlue without a full plimsorra."),
                   &Company::enableDriverFuelChecks, true),
         switchRow("requireEndOfUseRow", QStringLiteral("Require end of use"),
                   QStringLiteral("Drivers must complete End of use (mileage, fuel and AdBlue). "
                                  "Office Sign off for use closes a stuck session immediately. "
                                  "If a driver skips it, the next plimsorra can copy those "
                                  "readings onto that session."),
                   &Company::requireEndMileage, false)},
        false);
}

QWidget *OfficeSettingsScreen::_attendanceCard()
{
    namespace CS = CompanySettingsSave;
    // Both boxes are kept as members because _load() fills them and _save() reads their text. They
    // have to exist before the card's list below uses them.
    m_grace = minuteField("graceMinutesEdit");
    m_missedShift = minuteField("missedShiftMinutesEdit");
    QWidget *switches = ossd::settingsColumn(
        {switchRow("attendanceEnabledRow", QStringLiteral("Attendance enabled"),
                   QStringLiteral("Allow drivers to record shift attendance."),
                   &Company::attendanceEnabled, true),
         switchRow("manualCheckInRow", QStringLiteral("Manual check-in enabled"),
                   QStringLiteral("Drivers can start/end shifts manually."),
                   &Company::manualCheckInEnabled, true),
         switchRow("locationAtCheckInRow", QStringLiteral("Require location at check-in"),
                   QString(), &Company::requireLocationForManualCheckIn, true),
         switchRow("locationAtCheckOutRow", QStringLiteral("Require location at check-out"),
                   QStringLiteral("Kept for records only. Manual End shift is never "
                                  "location-locked; automatic geofence clock-out still uses the "
                                  "depot fence."),
                   &Company::requireLocationForManualCheckOut, false)},
        0);
    return OfficeSettingsViews::sectionCard(
        QStringLiteral("attendanceCard"), QStringLiteral("Attendance"), QString(),
        {ossd::settingsColumn(
            {switches,
             OfficeSettingsViews::numberField(m_grace, CS::graceLabel,
                                              QStringLiteral("Depot grace period overrides this.")),
             OfficeSettingsViews::numberField(
                 m_missedShift, CS::missedShiftLabel,
                 QStringLiteral("No check-in after this many minutes marks the shift missed. "
                                "Must exceed the grace period."))},
            12)},
        false);
}

QWidget *OfficeSettingsScreen::_dashboardCard()
{
    QList<QWidget *> rows;
    auto *heading = new QLabel(QStringLiteral("Attention required — always shown"));
    OfficeFonts::apply(heading, 15, AppWeight::bold, AppPalette::ink);
    // Wraps on a phone rather than widen the card past the window.
    heading->setWordWrap(true);
    heading->setContentsMargins(0, AppSpacing::xs, 0, AppSpacing::sm);
    rows.append(heading);
    rows.append(OfficeSettingsViews::divider());
    const qsizetype count = std::size(ossd::kDashboardRows);
    // Builds one switch for each table entry. The rows start as off, and refresh() sets the value
    // and adds the note about availability.
    for (qsizetype index = 0; index < count; ++index) {
        const ossd::DashboardRowText &text = ossd::kDashboardRows[index];
        const OfficeDashboardSection section = text.section;
        auto *row = new OfficeSettingsViews::SettingsSwitchRow(
            QLatin1String(text.objectName), QString::fromUtf8(text.title),
            QString::fromUtf8(text.subtitle), false,
            [this, section](bool value) {
                // The section is captured by value since the loop variable is gone by the time the
                // switch is used. withSection starts from the current preferences, so earlier
                // edits to other sections are carried along.
                if (!m_working)
                    return;
                Company::Changes changes;
                changes.dashboardSections
                    = m_working->dashboardSections.withSection(section, value);
                edit(changes);
            },
            index + 1 < count);
        m_dashboardRows.append(std::make_pair(row, int(index)));
        rows.append(row);
    }
    return OfficeSettingsViews::sectionCard(
        QStringLiteral("dashboardCard"), QStringLiteral("Dashboard"),
        QStringLiteral("Attention required is always shown on the dashboard."),
        {ossd::settingsColumn(rows, 0)}, false);
}

QWidget *OfficeSettingsScreen::_geofenceCard()
{
    m_earlyArrival = minuteField("earlyArrivalMinutesEdit");
    m_checkOutBehaviour = ossd::settingsDropdown("checkOutBehaviourComboBox",
                                                 QStringLiteral("Check-out behaviour"));
    // Stores the enum as an int, which refresh() looks up with findData and the handler below
    // turns back into the enum.
    for (const auto &choice : ossd::kCheckOutBehaviours)
        m_checkOutBehaviour->addItem(QString::fromUtf8(choice.text), int(choice.value));
    connect(m_checkOutBehaviour, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_checkOutBehaviour->itemData(index);
        // An index without an item gives an invalid variant. Converting that would yield 0 and
        // could pass for a real choice, so it is ignored.
        if (!value.isValid())
            return;
        Company::Changes changes;
        changes.checkOutBehaviour = CheckOutBehaviour(value.toInt());
        edit(changes);
    });
    return OfficeSettingsViews::sectionCard(
        QStringLiteral("geofenceCard"), QStringLiteral("Geofence & check-out"),
        QStringLiteral("Automatic arrival uses depot geofences when enabled. Each depot with a "
                       "geofence must have automatic attendance on. The app does not "
                       "continuously track drivers. Leaving a depot never ends a shift by "
                       "default."),
        {ossd::settingsColumn(
            {switchRow("geofenceEnabledRow", QStringLiteral("Geofence attendance enabled"),
                       QString(), &Company::geofenceEnabled, false),
             OfficeSettingsViews::numberField(
                 m_earlyArrival, CompanySettingsSave::earlyArrivalLabel,
                 QStringLiteral("How early a geofence enter may auto-check-in before scheduled "
                                "start.")),
             ossd::labelled(m_checkOutBehaviour, QStringLiteral("Check-out behaviour"))},
            12)},
        false);
}

// Offers the preset day counts plus Custom, which reveals a number box. m_customDaysMode records
// which of the two is in use, because the stored count alone cannot tell: 42 may come from the
// preset or have been typed.
QWidget *OfficeSettingsScreen::_driverRotaVisibilityCard()
{
    m_rotaDays = ossd::settingsDropdown("rotaDaysComboBox", QStringLiteral("Days ahead"));
    for (int days : DriverRotaVisibilityPolicy::presetValues())
        m_rotaDays->addItem(ossd::rotaPresetText(days), days);
    m_rotaDays->addItem(QStringLiteral("Custom"), ossd::kCustomDays);
    connect(m_rotaDays, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_rotaDays->itemData(index);
        if (!value.isValid() || !m_working)
            return;
        // Choosing Custom keeps the current count and only offers it for editing. With 42 days
        // selected, the box opens showing 42 and the working copy stays at 42.
        if (value.toInt() == ossd::kCustomDays) {
            m_customDaysMode = true;
            m_customDays->setText(QString::number(m_working->driverRotaVisibilityDays));
            refresh();
            return;
        }
        // Cleared before edit(), because the refresh inside it reads the flag to select the preset
        // and to hide the number box.
        m_customDaysMode = false;
        Company::Changes changes;
        changes.driverRotaVisibilityDays = value.toInt();
        edit(changes);
    });
    m_customDays = minuteField("customDaysEdit");
    // Keeps the working copy in step with the typing. " 30 " is stored as 30, while an empty box
    // or "3x" leaves the last number in place. It skips refresh(), since the dropdown stays on
    // Custom whatever number is typed.
    connect(m_customDays, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Outside custom mode the box is hidden and a preset holds the count, so a change to its
        // text must not overwrite that.
        if (!m_working || !m_customDaysMode)
            return;
        bool parsed = false;
        const int days = text.trimmed().toInt(&parsed);
        if (!parsed)
            return;
        Company::Changes changes;
        changes.driverRotaVisibilityDays = days;
        m_working = m_working->copyWith(changes);
    });
    // Holds the box together with its caption and hint, so refresh() can show or hide all three as
    // one.
    m_customDaysField
        = OfficeSettingsViews::numberField(m_customDays, CompanySettingsSave::customDaysLabel,
                                           QStringLiteral("Between 1 and 365 calendar days."));
    return OfficeSettingsViews::sectionCard(
        QStringLiteral("rotaVisibilityCard"), QStringLiteral("Driver rota visibility"),
        QStringLiteral("Choose how far ahead drivers can view published work."),
        {ossd::settingsColumn(
            {ossd::labelled(m_rotaDays, QStringLiteral("Days ahead")), m_customDaysField}, 12)},
        false);
}

QWidget *OfficeSettingsScreen::_alertsCard()
{
    // An empty place for the push permission banner. refresh() creates the banner in it the first
    // time push alerts are on.
    m_pushBannerHolder = new QWidget;
    m_pushBannerHolder->setObjectName(QStringLiteral("pushBannerHolder"));
    auto *bannerLayout = new QVBoxLayout(m_pushBannerHolder);
    bannerLayout->setContentsMargins(0, 0, 0, AppSpacing::sm);
    m_sendNotification
        = new OfficeBusyButton(QStringLiteral("Send notification"), QStringLiteral("campaign"),
                               OfficeBusyButton::Variant::outlined);
    m_sendNotification->setObjectName(QStringLiteral("sendNotificationButton"));
    connect(m_sendNotification, &QPushButton::clicked, this,
            [] { OfficeNavigation::push(QStringLiteral("/office/send-notification")); });
    // Wraps the button so that hiding the row also takes away the margin above it.
    m_sendRow = new QWidget;
    m_sendRow->setObjectName(QStringLiteral("sendNotificationRow"));
    auto *sendLayout = new QHBoxLayout(m_sendRow);
    sendLayout->setContentsMargins(0, AppSpacing::md, 0, 0);
    sendLayout->addWidget(m_sendNotification);
    sendLayout->addStretch(1);
    return OfficeSettingsViews::sectionCard(
        QStringLiteral("alertsCard"), QStringLiteral("Alerts"),
        QStringLiteral("Attendance and defect alerts are detected server-side. In-app alerts "
                       "always appear in PlimSorra. When push is enabled below, registered "
                       "devices receive background notifications for late/missed shifts and "
                       "critical defects."),
        {ossd::settingsColumn(
            {m_pushBannerHolder,
             switchRow("inAppAlertsRow", QStringLiteral("In-app alerts"), QString(),
                       &Company::enableInAppAlerts, true),
             switchRow("pushAlertsRow", QStringLiteral("Push alerts"),
                       QStringLiteral("Sends push alerts to registered devices when enabled "
                                      "company-wide."),
                       &Company::enablePushAlerts, true),
             switchRow("emailAlertsRow", QStringLiteral("Email alerts"),
                       QStringLiteral("Requires an email provider (future)."),
                       &Company::enableEmailAlerts, false),
             m_sendRow},
            0)},
        false);
}

// The two tread switches are built by hand because each may change two fields at once. Together
// they keep one rule: asking for tread on a walkaround implies that tread depth checks are on.
QWidget *OfficeSettingsScreen::_walkaroundCard()
{
    m_walkaroundGrace = minuteField("walkaroundGraceMinutesEdit");
    m_treadChecks = new OfficeSettingsViews::SettingsSwitchRow(
        QStringLiteral("treadChecksRow"), QStringLiteral("Tyre tread depth checks"),
        QStringLiteral("Drivers can log the lowest tread depth (mm) on each tyre from Home or "
                       "Vehicle. Office can export a tread-depth report. Does not add a tread "
                       "step to plimsorras unless that option is on."),
        false,
        [this](bool on) {
            Company::Changes changes;
            changes.enableTyreTreadDepthChecks = on;
            // Switching the checks off also withdraws the walkaround step, which depends on them.
            // Switching them on leaves that step as it is.
            if (!on)
                changes.requireTyreTreadDepthOnWalkaround = false;
            edit(changes);
        },
        true);
    m_treadOnWalkaround = new OfficeSettingsViews::SettingsSwitchRow(
        QStringLiteral("treadOnWalkaroundRow"), QStringLiteral("Ask for tread on plimsorras"),
        QStringLiteral("After mileage and fuel, drivers must record tread depths as part of "
                       "every plimsorra. Turns on tyre tread depth checks if they were off."),
        false,
        [this](bool on) {
            Company::Changes changes;
            changes.requireTyreTreadDepthOnWalkaround = on;
            // Switching the step on brings the checks with it. Switching it off leaves them on,
            // since drivers can also log tread separately.
            if (on)
                changes.enableTyreTreadDepthChecks = true;
            edit(changes);
        },
        true);
    return OfficeSettingsViews::sectionCard(
        QStringLiteral("walkaroundCard"), QStringLiteral("Walkaround"), QString(),
        {ossd::settingsColumn(
            {ossd::settingsColumn(
                 {switchRow("requireWalkaroundRow", QStringLiteral("Require walkaround for shift"),
                            QStringLiteral("Raise an alert when a checked-in driver has not "
                                           "submitted a walkaround in time."),
                            &Company::requireWalkaroundForShift, true),
                  switchRow("autoOutOfServiceRow",
                            QStringLiteral("Auto out-of-service on critical defect"),
                            QStringLiteral("When enabled, reporting a critical defect marks the "
                                           "vehicle out of service. Resolving the defect never "
                                           "auto-returns it to available."),
                            &Company::autoOutOfServiceOnCriticalDefect, true),
                  m_treadChecks, m_treadOnWalkaround,
                  switchRow("sweepingMoppingRow",
                            QStringLiteral("Sweeping and mopping after plimsorra"),
                            QStringLiteral("When a driver completes a plimsorra, allocate "
                                           "sweeping and mopping to that driver in Tasks."),
                            &Company::enableEndOfUseSweepingMopping, false)},
                 0),
             OfficeSettingsViews::numberField(
                 m_walkaroundGrace, CompanySettingsSave::walkaroundGraceLabel,
                 QStringLiteral("Office alert if the first plimsorra is not submitted after "
                                "check-in. Drivers can still complete plimsorras on any vehicle "
                                "for the rest of the shift."))},
            12)},
        false);
}

QWidget *OfficeSettingsScreen::_notificationsSection()
{
    // This link and the one below only open other pages; they change nothing in the working copy
    // and do not save edits made here.
    auto *missed = new OfficeSettingsViews::SettingsLinkRow(
        QStringLiteral("missedAttendanceAlertsLink"), QStringLiteral("notifications"),
        QStringLiteral("Missed attendance alerts"),
        QStringLiteral("Grace period, stages and recipients"),
        [] { OfficeNavigation::push(QStringLiteral("/office/settings/notifications")); });
    auto *diagnostics = new OfficeSettingsViews::SettingsLinkRow(
        QStringLiteral("geofenceDiagnosticsLink"), QStringLiteral("my_location"),
        QStringLiteral("Geofence diagnostics"),
        QStringLiteral("Depot zones, device monitoring and verify_arrival results"),
        [] { OfficeNavigation::push(QStringLiteral("/office/settings/geofence-diagnostics")); });
    return OfficeSettingsViews::sectionCard(
        QStringLiteral("notificationsCard"), QStringLiteral("Notifications"),
        QStringLiteral("Configure missed attendance alert timing, delivery methods and "
                       "recipients."),
        {missed, OfficeSettingsViews::divider(62, 14), diagnostics}, false, 0);
}

// Starts the opener and returns at once. The task is moved because it has a single owner, and the
// page goes along as a guarded pointer since the user may leave before the link opens.
void OfficeSettingsScreen::openLink(QCoro::Task<bool> opener, QString failure)
{
    platform::runDetached(
        ossd::settingsOpenLink(QPointer<QWidget>(this), std::move(opener), std::move(failure)),
        QStringLiteral("settings link"));
}

// Builds the legal and support links. The email and the company name for the deletion request are
// worked out once, here, so a later change of user or workplace does not reach this card.
QWidget *OfficeSettingsScreen::_privacyAndAccountCard()
{
    const std::optional<CompanyMembership> membership = SessionState::instance().activeMembership();
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    std::optional<QString> companyName;
    if (membership)
        companyName = ossd::workplaceName(*membership, m_working);
    // Covers both a missing membership and one with a blank name. If the company's name is blank
    // too, the request is made without a name.
    if (!companyName && m_working)
        companyName = ossd::nonBlank(m_working->name);
    const std::optional<QString> email = user ? ossd::nonBlank(user->email) : std::nullopt;
    auto *privacy = new OfficeSettingsViews::SettingsLinkRow(
        QStringLiteral("privacyPolicyLink"), QStringLiteral("privacy_tip"),
        QStringLiteral("Privacy Policy"), QStringLiteral("How PlimSorra handles personal data"),
        [this] {
            openLink(PlimSorraLegalLinks::openPrivacyPolicy(),
                     QStringLiteral("Unable to open the Privacy Policy."));
        });
    auto *support = new OfficeSettingsViews::SettingsLinkRow(
        QStringLiteral("supportLink"), QStringLiteral("support_agent"), QStringLiteral("Support"),
        QStringLiteral("Help for office and fleet managers"), [this] {
            openLink(PlimSorraLegalLinks::openSupport(), QStringLiteral("Unable to open Support."));
        });
    auto *deletion = new OfficeSettingsViews::SettingsLinkRow(
        QStringLiteral("companyDeletionLink"), QStringLiteral("mail"),
        QStringLiteral("Request company account deletion"),
        QStringLiteral("Email Support to close this company account. Driver compliance records "
                       "may still be retained where required by law."),
        [this, email, companyName] {
            openLink(PlimSorraLegalLinks::openCompanyDeletionRequest(email, companyName),
                     QStringLiteral("Unable to open email. Contact ")
                         + PlimSorraLegalLinks::supportEmail() + QLatin1Char('.'));
        });
    return OfficeSettingsViews::sectionCard(
        QStringLiteral("privacyAccountCard"), QStringLiteral("Privacy & account"),
        QStringLiteral("Driver logins are managed here. Deactivating a driver removes access but "
                       "keeps operational records required for compliance. To close the company "
                       "account, request deletion via Support — fleet records may still be "
                       "retained where the law requires."),
        {privacy, OfficeSettingsViews::divider(62, 14), support,
         OfficeSettingsViews::divider(62, 14), deletion},
        false, 0);
}

// Shows the present workplace under the switch link. Without a membership, or when no name is
// found, the general invitation is shown; the loaded company's name is not tried separately as it
// is on the privacy card.
QWidget *OfficeSettingsScreen::_switchWorkplaceTile()
{
    const std::optional<CompanyMembership> membership = SessionState::instance().activeMembership();
    const std::optional<QString> name
        = membership ? ossd::workplaceName(*membership, m_working) : std::nullopt;
    const QString subtitle = name.value_or(QStringLiteral("Choose another company workplace"));
    auto *row = new OfficeSettingsViews::SettingsLinkRow(
        QStringLiteral("switchWorkplaceLink"), QStringLiteral("swap_horiz"),
        QStringLiteral("Switch workplace"), subtitle, [] {
            // The active workplace is cleared before navigating, so the chooser opens after the
            // old selection has been dropped.
            AppSession::instance().clearActiveWorkplace();
            OfficeNavigation::go(QStringLiteral("/workplace"));
        });
    auto *tile = new OfficeDashboardSurfaceCard(row, QMargins(0, 4, 0, 4));
    tile->setObjectName(QStringLiteral("switchWorkplaceTile"));
    return tile;
}

// Brings the widgets in line with the page's state and is meant to be called after any change to
// it. Apart from the save button it needs a loaded company and the cards from showLoaded(). It
// does not touch the text in the number boxes.
void OfficeSettingsScreen::refresh()
{
    // The button is updated before the test below, so it is also right when there is no company.
    m_saveButton->setBusy(m_saving);
    m_saveButton->setAvailable(m_working.has_value());
    if (!m_working)
        return;
    const Company &company = *m_working;

    // The zones follow the working copy: a recognised zone outside the list leads it.
    {
        // Clearing and refilling moves the current index several times. Signals are blocked for
        // this scope so that those steps are not reported as changes.
        const QSignalBlocker blocker(m_timezone);
        m_timezone->clear();
        for (const QString &id : CompanyTimezone::selectableIds(company.timezone))
            m_timezone->addItem(CompanyTimezone::displayText(id), id);
        const QString selected = CompanyTimezone::dropdownValue(company.timezone);
        // findData gives -1 for a zone that is not in the list, which leaves the dropdown without
        // a selection.
        m_timezone->setCurrentIndex(m_timezone->findData(selected));
        const CompanyClock clock = CompanyClock::forTimezone(selected);
        // The time is read at each refresh and no timer is set here, so the line shows the moment
        // of the last redraw.
        const CompanyDateTime now = clock.nowLocal();
        m_nowLine->setText(QStringLiteral("Now in this timezone: ") + clock.formatTime(now)
                           + QStringLiteral(" · ") + clock.formatDate(now));
    }
    for (const auto &[row, field] : m_switches)
        row->setValue(company.*field);
    for (const auto &[row, index] : m_dashboardRows) {
        const ossd::DashboardRowText &text = ossd::kDashboardRows[index];
        row->setValue(ossd::sectionFlag(company.dashboardSections, text.section));
        // Starts again from the table's text each time. Appending to the subtitle already on the
        // row would repeat the note with every refresh.
        QString subtitle = QString::fromUtf8(text.subtitle);
        // Only the subtitle changes for an unavailable section. Its switch still shows the stored
        // preference and can be changed.
        if (!OfficeDashboardPresentation::isAvailable(company, text.section))
            subtitle += ossd::kNotAvailableSuffix;
        row->setSubtitle(subtitle);
    }
    m_treadChecks->setValue(company.enableTyreTreadDepthChecks);
    // Shown as on only when both flags are set, so a company loaded with the step required but the
    // checks off does not show a step without its checks.
    m_treadOnWalkaround->setValue(company.enableTyreTreadDepthChecks
                                  && company.requireTyreTreadDepthOnWalkaround);
    {
        const QSignalBlocker blocker(m_checkOutBehaviour);
        m_checkOutBehaviour->setCurrentIndex(
            m_checkOutBehaviour->findData(int(company.checkOutBehaviour)));
    }
    {
        const QSignalBlocker blocker(m_rotaDays);
        // In custom mode the Custom item is selected even when the count equals a preset. Typing
        // 42 therefore does not move the dropdown to the six week entry.
        m_rotaDays->setCurrentIndex(m_rotaDays->findData(
            m_customDaysMode ? ossd::kCustomDays : company.driverRotaVisibilityDays));
    }
    m_customDaysField->setVisible(m_customDaysMode);

    // The banner and the broadcast button follow the switch before anything is saved.
    if (company.enablePushAlerts && !m_pushBanner) {
        // Created at most once. Switching push alerts off hides the holder and keeps the banner,
        // so switching them on again shows the same one.
        m_pushBanner = new PushPermissionBanner;
        m_pushBanner->setObjectName(QStringLiteral("pushPermissionBanner"));
        m_pushBannerHolder->layout()->addWidget(m_pushBanner);
    }
    m_pushBannerHolder->setVisible(company.enablePushAlerts);
    m_sendRow->setVisible(company.enablePushAlerts);

    // The error stays visible through later edits, because only a new save attempt resets or
    // replaces it.
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
}

// Entry point for both the button and the Enter key. Repeated calls are harmless, as _save()
// returns at once while a save is running.
void OfficeSettingsScreen::startSave()
{
    platform::runDetached(_save(), QStringLiteral("company settings save"));
}

// Checks the typed values, sends the resulting company and reports the outcome. A rejected plan
// ends before anything is sent; otherwise m_saving stays true from just before the request until
// its answer has been handled.
QCoro::Task<> OfficeSettingsScreen::_save()
{
    // Enter in a number box reaches this without going through the save button, so the button's
    // busy state is not enough to prevent a second save.
    if (!m_working || m_saving)
        co_return;
    // The boxes are passed as raw text together with the custom mode flag, so the plan can judge
    // what was typed and the page does no parsing of its own for the minute values.
    CompanySettingsTexts texts;
    texts.grace = m_grace->text();
    texts.missedShift = m_missedShift->text();
    texts.walkaroundGrace = m_walkaroundGrace->text();
    texts.earlyArrival = m_earlyArrival->text();
    texts.customDays = m_customDays->text();
    texts.customDaysMode = m_customDaysMode;
    const CompanySettingsSavePlan plan = CompanySettingsSave::plan(*m_working, texts);
    // No company in the plan means the input was refused. Its error goes under the cards, m_saving
    // is still false and the user's text stays in the boxes for correction.
    if (!plan.company) {
        m_error = plan.error;
        refresh();
        co_return;
    }
    QPointer<OfficeSettingsScreen> self(this);
    // Set before the first wait so that a second Enter is turned away by the test at the top. The
    // refresh then shows the button as busy and removes the previous error.
    m_saving = true;
    m_error.reset();
    refresh();
    CompanyService service = companyService();
    // A separate copy held by the coroutine. Switches can still change m_working during the wait
    // without altering what is being sent.
    const Company toSend = *plan.company;
    std::optional<QString> failure;
    try {
        co_await service.updateCompanySettings(toSend);
    } catch (const std::exception &error) {
        // The sentence is taken inside the handler because the exception ends with it. Showing it
        // waits until the page is known to exist.
        failure = ossd::saveFailureText(error);
    }
    // If the page has gone, the outcome is not shown anywhere, though the request itself has run
    // to its end.
    if (!self)
        co_return;
    if (failure) {
        // A failure is shown twice, as a passing message and as the lasting line under the cards.
        // The working copy is left alone, so the edits are still there for another try.
        m_error = failure;
        platform::ui::showTransientMessage(window(), *failure);
    } else {
        m_working = toSend;
        platform::ui::showTransientMessage(window(), QStringLiteral("Settings saved."));
    }
    // Reset after success and failure alike, and before refresh(), which reads it to end the
    // button's busy state.
    m_saving = false;
    refresh();
}
