/*
 * Shows one driver's profile to the office and carries out the edits made there. A load reads
 * everything in one coroutine, derives a single value from it and, if its ticket is still current,
 * stores that in m_data, from which the header, toolbar and chosen section are drawn. Edits run
 * the other way: a control starts a detached coroutine that may ask through a dialog, sends the
 * change through a service and then reloads. The page can be destroyed while such a coroutine is
 * suspended, so the edits hold the page by QPointer and check it before touching a member again.
 */
#include "screens/office/drivers/profile/office_driver_profile_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/session_state.h"
#include "attendance/attendance_exception.h"
#include "attendance/attendance_service.h"
#include "backend/user_facing_error.h"
#include "checks/check_service.h"
#include "checks/defect_service.h"
#include "documents/driver_note_service.h"
#include "fleet/shift_vehicle_usage_service.h"
#include "incidents/incident_service.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "rota/shift_formatters.h"
#include "rota/shift_service.h"
#include "screens/office/drivers/office_drivers_screen.h"
#include "screens/office/drivers/profile/office_driver_profile_dialogs.h"
#include "screens/office/drivers/profile/office_driver_profile_sections.h"
#include "screens/office/office_scaffold.h"
#include "sites/depot_service.h"
#include "widgets/async_state_card.h"
#include "widgets/attendance_status_badge.h"
#include "widgets/flow_layout.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_header.h"
#include "widgets/office_page_load.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"
#include "workplace/company_service.h"
#include "workplace/user_service.h"

Q_LOGGING_CATEGORY(lcOfficeDriverProfile, "plimsorra.office.driverprofile")

struct OfficeDriverProfileServices
{
    // The services are held by shared pointer so that a coroutine can copy one of them, or the
    // pointer to the whole struct, and keep using it across an await after the page has been
    // destroyed.
    std::shared_ptr<UserService> users = std::make_shared<UserService>();
    std::shared_ptr<AttendanceService> attendance = std::make_shared<AttendanceService>();
    std::shared_ptr<CheckService> checks = std::make_shared<CheckService>();
    std::shared_ptr<DefectService> defects = std::make_shared<DefectService>();
    std::shared_ptr<ShiftVehicleUsageService> usages = std::make_shared<ShiftVehicleUsageService>();
    std::shared_ptr<CompanyService> companies = std::make_shared<CompanyService>();
    std::shared_ptr<DepotService> depots = std::make_shared<DepotService>();
    std::shared_ptr<IncidentService> incidents = std::make_shared<IncidentService>();
    std::shared_ptr<DriverNoteService> notes = std::make_shared<DriverNoteService>();
};

namespace {

namespace ProfileScreenRules = OfficeDriverProfilePresentation;

// Wraps by default. A caller whose text has to stay on one line, such as a pill or the account
// badge, turns wrapping off on the label it gets back.
QLabel *driverProfileText(const QString &text, int size = 14,
                          AppWeight::Weight weight = AppWeight::regular,
                          const QColor &colour = AppPalette::ink)
{
    return OfficeFonts::wrappedLabel(text, size, weight, colour);
}

// Awaits one of the load's requests, keeping the first failure for when all have finished, so
// that no request is left running past the load.
template <typename T>
QCoro::Task<T> driverProfileSettle(QCoro::Task<T> task, std::shared_ptr<std::exception_ptr> failure)
{
    // The failure slot is shared by several tasks running at once, which is why it is a shared
    // pointer to an exception pointer. Whichever task fails first fills it and later failures are
    // dropped, so the caller rethrows one error for the whole group.
    try {
        T value = co_await std::move(task);
        co_return value;
    } catch (...) {
        if (!*failure)
            *failure = std::current_exception();
    }
    // A failed read comes back as a default value, so a failed list looks the same as a truly
    // empty one. Callers have to look at the failure slot before they rely on the result, and T
    // has to be default constructible.
    co_return T{};
}

QWidget *driverProfilePill(const QString &icon, const QString &text)
{
    auto *pill = new QFrame;
    pill->setObjectName(QStringLiteral("infoPill"));
    pill->setAccessibleName(text);
    // The rule names the object as well as the type because QLabel is itself a QFrame: a plain
    // QFrame rule would also draw the border and background around the icon and the text inside
    // the pill.
    pill->setStyleSheet(
        QStringLiteral("QFrame#infoPill { background: %1; border: 1px solid %2; border-radius: "
                       "14px; }")
            .arg(AppPalette::css(AppPalette::paleBlue), AppPalette::css(AppPalette::borderBlue)));
    auto *line = new QHBoxLayout(pill);
    line->setContentsMargins(10, AppSpacing::xs, AppSpacing::md, AppSpacing::xs);
    line->setSpacing(6);
    line->addWidget(MaterialIcons::label(icon, 16, AppPalette::brandBlue));
    auto *label = driverProfileText(text, AppType::label, AppWeight::semiBold);
    label->setWordWrap(false);
    label->setObjectName(QStringLiteral("infoPillText"));
    line->addWidget(label);
    return pill;
}

// The object name goes to the label with the value, not to the surrounding widget, so a lookup by
// that name finds the text itself.
QWidget *driverProfileContactFact(const QString &icon, const QString &label, const QString &value,
                                  const QString &objectName)
{
    auto *fact = new QWidget;
    auto *column = OfficeLayouts::column(fact, 2);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(MaterialIcons::label(icon, 16, AppPalette::slate));
    heading->addWidget(
        driverProfileText(label, AppType::caption, AppWeight::regular, AppPalette::slate), 1);
    column->addLayout(heading);
    auto *text = driverProfileText(value, AppType::body, AppWeight::semiBold);
    text->setObjectName(objectName);
    column->addWidget(text);
    return fact;
}

} // namespace

OfficeDriverProfileScreen::OfficeDriverProfileScreen(QString driverId, QWidget *parent)
    : OfficeDriverProfileScreen(std::move(driverId), Options{}, parent)
{ }

OfficeDriverProfileScreen::OfficeDriverProfileScreen(QString driverId, Options options,
                                                     QWidget *parent)
    : QWidget(parent)
    , m_driverId(std::move(driverId))
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("officeDriverProfileScreen"));
    // The page makes its own dialogs only when none were passed in. A passed pointer is merely
    // borrowed and has to outlive the page; dialogs() picks between the two.
    if (!m_options.dialogs)
        m_ownDialogs = std::make_unique<platform::ui::WidgetDialogs>(this);
    auto *body = new QWidget;
    m_body = OfficeLayouts::column(body, 16);
    OfficeScaffold::Options scaffold;
    scaffold.children = {body};
    OfficeLayouts::column(this)->addWidget(new OfficeScaffold(std::move(scaffold)));
    officeReloadOnF5(this, [this] { reload(); });
    // Drawn before the first read starts, so that a state card stands in the page while m_data is
    // still empty. This call also creates the section holder that later draws reuse.
    render();
    reload();
}

OfficeDriverProfileScreen::~OfficeDriverProfileScreen() = default;

// Without an override each call reads the clock afresh. A header redrawn some time after a load
// therefore picks the current shift by the moment of drawing, while the date windows still come
// from the moment the load began.
platform::DateTime OfficeDriverProfileScreen::now() const
{
    return m_options.now ? m_options.now() : platform::DateTime::nowUtc();
}

platform::ui::Dialogs *OfficeDriverProfileScreen::dialogs()
{
    return m_options.dialogs ? m_options.dialogs : m_ownDialogs.get();
}

// Created on first use and then shared by all later loads and edits of this page.
std::shared_ptr<OfficeDriverProfileServices> OfficeDriverProfileScreen::services()
{
    if (!m_services)
        m_services = std::make_shared<OfficeDriverProfileServices>();
    return m_services;
}

std::shared_ptr<UserService> OfficeDriverProfileScreen::userService()
{
    return services()->users;
}

// Returns true only if the change went through and the page still exists, so a caller may use its
// members straight after a true. A false can also mean that the page is gone, so a caller with
// something to undo has to check its own pointer first. The failure message has been shown by
// then. The function is taken by value, which keeps it and its captured user alive in this
// coroutine's frame until the await ends.
QCoro::Task<bool>
OfficeDriverProfileScreen::sendUserChange(std::function<QCoro::Task<>(UserService &)> change)
{
    QPointer<OfficeDriverProfileScreen> self(this);
    // Held here, so a page closed meanwhile does not take the facade with it.
    const std::shared_ptr<UserService> users = userService();
    try {
        co_await change(*users);
    } catch (...) {
        if (self)
            self->message(UserFacingError::from(std::current_exception()));
        co_return false;
    }
    co_return !self.isNull();
}

void OfficeDriverProfileScreen::message(const QString &text)
{
    platform::ui::showTransientMessage(window(), text);
}

// A QCoro task starts running when it is called, so everything before its first suspension has
// happened by the time it arrives here as an argument. setOfficeAccess, for example, has already
// replaced m_data. The context names the task for the runner, which also receives any exception
// the task lets out.
void OfficeDriverProfileScreen::start(const char *context, QCoro::Task<> task)
{
    platform::runDetached(std::move(task), QString::fromLatin1(context));
}

// Takes a new ticket each time, which is how load() can tell that its result has been overtaken by
// a later reload. The range is passed by value, so changing the period during a load does not
// alter what that load reads.
void OfficeDriverProfileScreen::reload()
{
    start("driver profile load", load(m_loads.next(), m_range));
}

// Unlike setSection, this has no check for an unchanged value: choosing the same period again
// reads everything afresh. The data already on the page stays until the new load lands.
void OfficeDriverProfileScreen::setRange(OfficeDriverProfileRange range)
{
    m_range = range;
    reload();
}

// Needs no read, as the sections draw from m_data or load their own lists. Before the first data
// arrives the choice is only remembered: renderSection returns early, and the first render with
// data uses it.
void OfficeDriverProfileScreen::setSection(OfficeDriverProfileSection section)
{
    if (section == m_section)
        return;
    m_section = section;
    renderSection();
    Q_EMIT stateShown();
}

QCoro::Task<OfficeDriverProfileData>
OfficeDriverProfileScreen::readAll(OfficeDriverProfileRange range)
{
    // Held by the load itself, so a page closed mid-load does not take them with it.
    const std::shared_ptr<OfficeDriverProfileServices> held = services();
    // The page's members are read only up to this point, before anything can suspend. From here on
    // the coroutine works on locals, so it can run to its end without the page. The single time
    // taken here serves both the windows and the search for the driver, so the two cannot disagree
    // around midnight.
    const QString driverId = m_driverId;
    const platform::DateTime at = now();

    // The driver's incidents and notes need nothing of the rest: they start with the company's
    // read, and are awaited whatever it did.
    const auto laterFailure = std::make_shared<std::exception_ptr>();
    QCoro::Task<QList<Incident>> incidentsRead
        = driverProfileSettle(held->incidents->listIncidents(driverId), laterFailure);
    QCoro::Task<QList<DriverNote>> notesRead
        = driverProfileSettle(held->notes->listDriverTimeline(driverId), laterFailure);
    OfficeDriverProfileFetched fetched;
    // The company goes first because its time zone gives the clock, and the clock gives the
    // windows that bound the shift and vehicle usage reads.
    QCoro::Task<Company> companyRead
        = driverProfileSettle(held->companies->getCurrentCompany(), laterFailure);
    fetched.company = co_await std::move(companyRead);
    // The slot is shared with the incidents and notes reads, so if either of those has already
    // failed the load ends here too, before the six further reads start. After a failed company
    // read, fetched.company is only a default value and its time zone must not be used.
    if (*laterFailure) {
        co_await std::move(incidentsRead);
        co_await std::move(notesRead);
        std::rethrow_exception(*laterFailure);
    }
    fetched.clock = CompanyClock::forTimezone(fetched.company.timezone);
    const OfficeDriverProfileWindows windows
        = ProfileScreenRules::windowsFor(fetched.clock, range, at);
    ShiftServiceOptions shiftOptions;
    shiftOptions.clock = fetched.clock;
    const auto shifts = std::make_shared<ShiftService>(std::move(shiftOptions));
    // The windows are in company time, while the services take instants. Shifts and vehicle usages
    // get the same two bounds, so both lists cover the same stretch.
    const platform::DateTime fetchStart = windows.fetchStart.instant();
    const platform::DateTime fetchEnd = windows.fetchEnd.instant();

    // The six reads run together; each is awaited before the load goes on or fails.
    const auto failure = std::make_shared<std::exception_ptr>();
    // Each request starts when its function is called, not when it is awaited. The order of the
    // awaits below only decides the order in which results are collected. Moving a call down into
    // its co_await would make the reads run one after another.
    QCoro::Task<QList<AppUser>> usersRead = driverProfileSettle(held->users->getUsers(), failure);
    QCoro::Task<QList<Shift>> shiftsRead
        = driverProfileSettle(shifts->getShiftsForDriver(driverId, fetchStart, fetchEnd), failure);
    QCoro::Task<QList<WalkaroundCheck>> checksRead
        = driverProfileSettle(held->checks->getSubmittedChecks(driverId), failure);
    QCoro::Task<QList<Defect>> defectsRead
        = driverProfileSettle(held->defects->getDefects(std::nullopt, driverId), failure);
    QCoro::Task<QList<ShiftVehicleUsage>> usagesRead = driverProfileSettle(
        held->usages->getUsagesForDriver(driverId, fetchStart, fetchEnd), failure);
    QCoro::Task<QList<Depot>> depotsRead = driverProfileSettle(held->depots->getDepots(), failure);

    const QList<AppUser> allUsers = co_await std::move(usersRead);
    fetched.shifts = co_await std::move(shiftsRead);
    // Attendance is looked up by shift id, so it has to wait for the shifts. It is skipped when a
    // read has already failed, as the load will throw anyway, and when there are no shifts, which
    // leaves the attendance list empty. The other reads carry on meanwhile.
    if (!*failure && !fetched.shifts.isEmpty()) {
        QStringList shiftIds;
        for (const Shift &shift : std::as_const(fetched.shifts))
            shiftIds.append(shift.id);
        QCoro::Task<QList<AttendanceRecord>> attendanceRead
            = driverProfileSettle(held->attendance->getAttendanceForShiftIds(shiftIds), failure);
        fetched.attendance = co_await std::move(attendanceRead);
    }
    fetched.checks = co_await std::move(checksRead);
    fetched.defects = co_await std::move(defectsRead);
    fetched.usages = co_await std::move(usagesRead);
    fetched.depots = co_await std::move(depotsRead);
    fetched.incidents = co_await std::move(incidentsRead);
    fetched.notes = co_await std::move(notesRead);
    // Thrown only now, when no task is left unfinished. If both slots are filled, the error from
    // this group wins over one from incidents or notes.
    if (*failure)
        std::rethrow_exception(*failure);
    if (*laterFailure)
        std::rethrow_exception(*laterFailure);
    // Past both checks, no list in fetched is a default left by a failed read, so an empty one
    // here means there was nothing to find. derive() can rely on that.
    fetched.driver = ProfileScreenRules::driverAmong(allUsers, driverId, fetched.company.id, at);
    co_return ProfileScreenRules::derive(fetched, windows, range);
}

QCoro::Task<> OfficeDriverProfileScreen::load(platform::Generation::Ticket ticket,
                                              OfficeDriverProfileRange range)
{
    OfficePageLoaded<OfficeDriverProfileData> loaded = co_await officePageLoad(
        this, ticket, readAll(range), lcOfficeDriverProfile(), "Driver profile not loaded:");
    // A newer reload has taken over or the result no longer applies, so nothing on the page is
    // touched, neither the data nor the state.
    if (!loaded.current)
        co_return;
    if (loaded.data) {
        // Counts loads that brought data. setOfficeAccess compares it across its await to learn
        // whether the page's data was replaced in the meantime.
        ++m_landed;
        m_state = State::loaded;
        showData(std::move(loaded.data));
    } else if (!m_data) {
        // Data already shown stays; only a first load that fails shows the error.
        m_state = State::failed;
        render();
    }
}

// Replaces the data and redraws in one step. setOfficeAccess also uses it to put earlier data
// back, so it does not count as a landed load.
void OfficeDriverProfileScreen::showData(std::optional<OfficeDriverProfileData> data)
{
    m_data = std::move(data);
    render();
}

// Rebuilds the top part from scratch on each call, so its widgets need no updating in place: a
// switch or button takes its state from m_data when it is built. That is also how a switch returns
// to its stored position after a failed change.
void OfficeDriverProfileScreen::render()
{
    platform::ui::retireWidget(m_top);
    QWidget *top = nullptr;
    if (!m_data) {
        top = m_state == State::failed
            ? new AsyncStateCard(QStringLiteral("error_outline"),
                                 QStringLiteral("Unable to load this driver profile."))
            : new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                 QStringLiteral("Loading driver profile…"), true);
        top->setObjectName(QStringLiteral("profileStateCard"));
    } else {
        top = new QWidget;
        top->setObjectName(QStringLiteral("profileTop"));
        auto *column = OfficeLayouts::column(top, 16);
        column->addWidget(buildHeader());
        // The profile can belong to someone whose role is not driver. The access card is then left
        // out, as are the edit and account buttons in the header.
        if (m_data->driver.role == UserRole::driver)
            column->addWidget(buildAccessCard());
        auto *note = driverProfileText(
            QStringLiteral("Operational attendance records — not payroll calculations."),
            AppType::caption, AppWeight::regular, AppPalette::slate);
        note->setObjectName(QStringLiteral("operationalNoteLabel"));
        column->addWidget(note);
        column->addWidget(buildToolbar());
    }
    m_top = top;
    // Position 0 keeps the top above the section holder, which is added once and stays in the
    // layout along with the stretch after it.
    m_body->insertWidget(0, top);
    top->show();
    // Made on the first draw and kept through all later ones. If it were rebuilt with the top, a
    // section that loads its own list would be lost on each reload.
    if (!m_sectionHolder) {
        m_sectionHolder = new QWidget;
        m_sectionHolder->setObjectName(QStringLiteral("profileSectionHolder"));
        OfficeLayouts::column(m_sectionHolder);
        m_body->addWidget(m_sectionHolder);
        m_body->addStretch(1);
    }
    m_sectionHolder->setVisible(m_data.has_value());
    if (m_data)
        renderSection();
    // Sent after both the top and the section are in place. renderSection does not send it itself,
    // so one redraw gives one signal; setSection sends its own.
    Q_EMIT stateShown();
}

void OfficeDriverProfileScreen::renderSection()
{
    if (!m_data || !m_sectionHolder)
        return;
    using S = OfficeDriverProfileSection;
    // The sections that load their own lists keep their state while they stay selected.
    const bool keeps
        = m_section == S::incidents || m_section == S::notes || m_section == S::compliance;
    // With notes selected, a reload comes through here and leaves the notes view as it is. On a
    // change from notes to incidents m_section already says incidents while m_sectionViewKind
    // still says notes, so the view is replaced. The other sections are rebuilt each time, since
    // they draw from the data that has just changed.
    if (keeps && m_sectionView && m_sectionViewKind == m_section)
        return;
    const OfficeDriverProfileData &data = *m_data;
    QPointer<OfficeDriverProfileScreen> self(this);
    // The views know nothing of the page: these callbacks are their way back to its edits. Each
    // one checks the pointer, as a view may hold its copy longer than the page exists.
    OfficeDriverProfileActions actions;
    actions.editEmployment = [self] {
        if (self)
            self->start("employment edit", self->editEmployment());
    };
    actions.setSkipLateNotifications = [self](bool value) {
        if (self)
            self->start("late notification exception", self->setSkipLateNotifications(value));
    };
    actions.adjust = [self](const Shift &shift) {
        if (self)
            self->start("attendance adjustment", self->adjust(shift));
    };
    QWidget *view = nullptr;
    // There is no default case, and the view is used unconditionally below, so a new section needs
    // its own case here. One that loads its own list and is built from the driver's id alone also
    // belongs in the condition above.
    switch (m_section) {
    case S::overview:
        view = OfficeDriverProfileViews::overview(data, actions);
        break;
    case S::hours:
        view = OfficeDriverProfileViews::hours(data, actions);
        break;
    case S::rota:
        view = OfficeDriverProfileViews::rota(data, actions);
        break;
    case S::vehicles:
        view = OfficeDriverProfileViews::vehicles(data);
        break;
    case S::walkarounds:
        view = OfficeDriverProfileViews::walkarounds(data);
        break;
    case S::defects:
        view = OfficeDriverProfileViews::defects(data);
        break;
    case S::compliance:
        view = OfficeDriverProfileViews::compliance(m_driverId);
        break;
    case S::incidents:
        view = new OfficeDriverIncidentsSection(m_driverId);
        break;
    case S::notes:
        view = new OfficeDriverNotesSection(m_driverId);
        break;
    case S::timeline:
        view = OfficeDriverProfileViews::timeline(data);
        break;
    }
    platform::ui::retireWidget(m_sectionView);
    m_sectionView = view;
    m_sectionViewKind = m_section;
    m_sectionHolder->layout()->addWidget(view);
    view->show();
}

// Needs m_data to be set, as do buildAccessCard and buildToolbar's place in render(): the data is
// dereferenced without a check, and render() calls this only in the branch where it exists.
QWidget *OfficeDriverProfileScreen::buildHeader()
{
    const OfficeDriverProfileData &data = *m_data;
    const AppUser &driver = data.driver;
    const bool isDriver = driver.role == UserRole::driver;
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("profileHeader"));
    auto *column = OfficeLayouts::column(header, 12);

    auto *back = new QPushButton(QStringLiteral("All drivers"));
    back->setObjectName(QStringLiteral("allDriversButton"));
    back->setAccessibleName(QStringLiteral("All drivers"));
    back->setProperty("variant", QStringLiteral("outlined"));
    back->setIcon(MaterialIcons::icon(QStringLiteral("arrow_back"), 18, AppPalette::brandBlue));
    connect(back, &QPushButton::clicked, this,
            [] { OfficeNavigation::go(AppRoutes::officeDriversList); });
    OfficePageHeader::Options headerOptions;
    headerOptions.title = driver.displayName;
    headerOptions.subtitle = driver.email.isEmpty()
        ? QStringLiteral("Operational attendance, hours and activity for one driver.")
        : driver.email;
    headerOptions.actions = {back};
    auto *premium = new OfficePageHeader(std::move(headerOptions));
    premium->setObjectName(QStringLiteral("profilePageHeader"));
    column->addWidget(premium);

    // Avatar, account badge, today's status and the account action.
    auto *badges = new QHBoxLayout;
    badges->setSpacing(10);
    auto *avatar = new QLabel(ProfileScreenRules::initialOf(driver.displayName));
    // QLabel guesses by default whether its text is rich. Plain text is fixed here because the
    // initial comes from a stored name.
    avatar->setTextFormat(Qt::PlainText);
    avatar->setObjectName(QStringLiteral("avatarLabel"));
    avatar->setAlignment(Qt::AlignCenter);
    // The fixed size and the radius belong together: half of 44 is the 22 in the style below,
    // which makes the square a circle. Change one and the other has to follow.
    avatar->setFixedSize(44, 44);
    avatar->setFont(OfficeFonts::font(18, AppWeight::bold));
    avatar->setStyleSheet(QStringLiteral("QLabel#avatarLabel { background: %1; color: white; "
                                         "border-radius: 22px; }")
                              .arg(AppPalette::css(AppPalette::brandBlue)));
    badges->addWidget(avatar);
    const QColor accountColour = driver.isActive ? AppPalette::green : AppPalette::slate;
    auto *account = new QFrame;
    account->setObjectName(QStringLiteral("accountBadge"));
    account->setStyleSheet(QStringLiteral("QFrame#accountBadge { background: %1; border: 1px "
                                          "solid %2; border-radius: 12px; }")
                               .arg(AppPalette::css(AppPalette::statusBackground(accountColour)),
                                    AppPalette::css(AppPalette::statusBorder(accountColour))));
    auto *accountLine = new QHBoxLayout(account);
    accountLine->setContentsMargins(AppSpacing::sm, 3, 10, 3);
    accountLine->setSpacing(AppSpacing::xs);
    accountLine->addWidget(MaterialIcons::label(driver.isActive ? QStringLiteral("check_circle")
                                                                : QStringLiteral("block"),
                                                14, accountColour));
    auto *accountText
        = driverProfileText(driver.isActive ? QStringLiteral("Active") : QStringLiteral("Inactive"),
                            AppType::caption, AppWeight::semiBold, accountColour);
    accountText->setObjectName(QStringLiteral("accountBadgeText"));
    accountText->setWordWrap(false);
    accountLine->addWidget(accountText);
    badges->addWidget(account);
    if (data.currentStatus)
        badges->addWidget(new AttendanceStatusBadge(*data.currentStatus, data.currentShift));
    if (isDriver) {
        auto *access = new QPushButton(driver.isActive ? QStringLiteral("Set inactive")
                                                       : QStringLiteral("Restore access"));
        access->setObjectName(driver.isActive ? QStringLiteral("setInactiveButton")
                                              : QStringLiteral("restoreAccessButton"));
        access->setAccessibleName(access->text());
        access->setProperty("variant", QStringLiteral("text"));
        access->setIcon(MaterialIcons::icon(
            driver.isActive ? QStringLiteral("person_off") : QStringLiteral("person_add"), 18,
            driver.isActive ? AppPalette::red : AppPalette::brandBlue));
        if (driver.isActive)
            access->setStyleSheet(
                QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::red)));
        // Fixed when the button is built: for an active driver it is false, so a click asks to set
        // them inactive. setDriverAccess compares it with m_data again and does nothing if the
        // driver is already in that state.
        const bool wanted = !driver.isActive;
        connect(access, &QPushButton::clicked, this,
                [this, wanted] { start("driver access", setDriverAccess(wanted)); });
        badges->addWidget(access);
    }
    badges->addStretch(1);
    column->addLayout(badges);

    const QStringList pills = ProfileScreenRules::pills(data, now());
    if (!pills.isEmpty()) {
        auto *pillRow = new QWidget;
        pillRow->setObjectName(QStringLiteral("infoPills"));
        auto *flow = new FlowLayout(pillRow, 8, 8);
        const std::optional<Shift> current = OfficeDriversListData::currentShiftAmong(
            data.todayShifts, data.attendanceByShiftId, now());
        for (const QString &text : pills) {
            // The icon is chosen by how the text begins, trailing space included, so these
            // prefixes must match the wording that pills() produces. Text starting "Today " gets
            // the hourglass if the current shift is a standby and the clock face otherwise, also
            // when there is no current shift. Anything unmatched keeps the car.
            QString icon = QStringLiteral("directions_car");
            if (text.startsWith(QLatin1String("Today ")))
                icon = current && current->kind == ShiftKind::standby
                    ? QStringLiteral("hourglass_empty")
                    : QStringLiteral("schedule");
            else if (text.startsWith(QLatin1String("Arrived ")))
                icon = QStringLiteral("login");
            flow->addWidget(driverProfilePill(icon, text));
        }
        column->addWidget(pillRow);
    }

    // Driver details.
    QWidget *trailing = nullptr;
    // For someone who is not a driver, trailing stays null and the panel gets no edit button.
    if (isDriver) {
        auto *edit = new QPushButton(QStringLiteral("Edit"));
        edit->setObjectName(QStringLiteral("editDetailsButton"));
        edit->setAccessibleName(QStringLiteral("Edit driver details"));
        edit->setProperty("variant", QStringLiteral("text"));
        edit->setIcon(MaterialIcons::icon(QStringLiteral("edit"), 18, AppPalette::brandBlue));
        connect(edit, &QPushButton::clicked, this,
                [this] { start("driver details", editDetails()); });
        trailing = edit;
    }
    // Worked out again because the one used for the pills exists only inside their block, which is
    // skipped when there are none. Here it is needed for the depot label.
    const std::optional<Shift> current = OfficeDriversListData::currentShiftAmong(
        data.todayShifts, data.attendanceByShiftId, now());
    auto *facts = new QWidget;
    auto *factRow = OfficeLayouts::row(facts, 16);
    factRow->addWidget(driverProfileContactFact(QStringLiteral("phone"), QStringLiteral("Phone"),
                                                ProfileScreenRules::phoneLabel(driver),
                                                QStringLiteral("phoneValue")),
                       1);
    factRow->addWidget(
        driverProfileContactFact(QStringLiteral("badge"), QStringLiteral("Licence"),
                                 ProfileScreenRules::licenceLabel(driver, data.clock),
                                 QStringLiteral("licenceValue")),
        1);
    factRow->addWidget(driverProfileContactFact(QStringLiteral("contact_phone"),
                                                QStringLiteral("Emergency"),
                                                ProfileScreenRules::emergencyLabel(driver),
                                                QStringLiteral("emergencyValue")),
                       1);
    factRow->addWidget(driverProfileContactFact(QStringLiteral("warehouse"),
                                                QStringLiteral("Depot"),
                                                ProfileScreenRules::depotLabel(data, current),
                                                QStringLiteral("depotValue")),
                       1);
    column->addWidget(OfficeDriverProfileViews::panel(
        QStringLiteral("driverDetailsCard"), QStringLiteral("Driver details"), facts, trailing));
    return header;
}

QWidget *OfficeDriverProfileScreen::buildAccessCard()
{
    auto *row = new QWidget;
    auto *line = OfficeLayouts::row(row);
    line->addWidget(driverProfileText(QStringLiteral("The same login opens the office on a tablet "
                                                     "or desktop. A phone still opens the driver "
                                                     "app."),
                                      AppType::label, AppWeight::regular, AppPalette::slate),
                    1);
    auto *toggle = new QCheckBox;
    toggle->setObjectName(QStringLiteral("officeAccessSwitch"));
    toggle->setAccessibleName(QStringLiteral("Office access"));
    // Set before the signal is connected, so building the card does not look like a click. The
    // other way round, a driver with office access would start a setOfficeAccess call on each
    // redraw, though one that returns at once because the value already matches.
    toggle->setChecked(m_data->driver.officeAccess);
    connect(toggle, &QCheckBox::toggled, this,
            [this](bool on) { start("office access", setOfficeAccess(on)); });
    line->addWidget(toggle);
    return OfficeDriverProfileViews::panel(QStringLiteral("officeAccessCard"),
                                           QStringLiteral("Office access"), row);
}

QWidget *OfficeDriverProfileScreen::buildToolbar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("profileToolbar"));
    auto *line = OfficeLayouts::row(bar, 16);
    const auto labelled = [](const QString &label, QComboBox *combo) {
        auto *holder = new QWidget;
        auto *column = OfficeLayouts::column(holder, 4);
        column->addWidget(
            driverProfileText(label, AppType::caption, AppWeight::semiBold, AppPalette::slate));
        column->addWidget(combo);
        combo->setAccessibleName(label);
        return holder;
    };
    auto *period = new QComboBox;
    period->setObjectName(QStringLiteral("periodCombo"));
    for (OfficeDriverProfileRange range : ProfileScreenRules::ranges())
        period->addItem(ProfileScreenRules::rangeLabel(range), int(range));
    // The enum value is used as the row, here and when a choice comes back, and the item data is
    // not read. ranges() therefore has to list the values in enum order from 0 without gaps: the
    // range with value 2 must be the third entry.
    period->setCurrentIndex(int(m_range));
    // activated is sent only when the user picks an entry, so setting the index above starts no
    // load. It is also sent when the same entry is picked again.
    connect(period, &QComboBox::activated, this,
            [this](int index) { setRange(OfficeDriverProfileRange(index)); });
    auto *section = new QComboBox;
    section->setObjectName(QStringLiteral("sectionCombo"));
    for (OfficeDriverProfileSection each : ProfileScreenRules::sections())
        section->addItem(ProfileScreenRules::sectionLabel(each), int(each));
    // The same rule as for the period: sections() has to follow the enum's order from 0, or the
    // box would show one section and open another.
    section->setCurrentIndex(int(m_section));
    connect(section, &QComboBox::activated, this,
            [this](int index) { setSection(OfficeDriverProfileSection(index)); });
    line->addWidget(labelled(QStringLiteral("Period"), period), 1);
    line->addWidget(labelled(QStringLiteral("Section"), section), 1);
    return bar;
}

// The dialog gets copies of the driver and the depots. A load that lands while it is open replaces
// m_data but does not change what is being edited.
QCoro::Task<> OfficeDriverProfileScreen::editDetails()
{
    if (!m_data)
        co_return;
    QPointer<OfficeDriverProfileScreen> self(this);
    const std::optional<AppUser> edited
        = co_await showOfficeDriverDetailsDialog(this, m_data->driver, m_data->depots, dialogs());
    // Three ways out end here: the page was destroyed, the dialog was cancelled, or it was
    // dismissed. Nothing has been sent yet, so there is nothing to undo.
    if (!self || !edited)
        co_return;
    auto change = [user = *edited](UserService &users) { return users.updateDriverDetails(user); };
    if (!(co_await sendUserChange(std::move(change))))
        co_return;
    message(QStringLiteral("Driver details saved."));
    reload();
}

// Works like editDetails but saves through updateDriverEmployment. The edited user is not put into
// m_data; the page shows the new values once the reload lands.
QCoro::Task<> OfficeDriverProfileScreen::editEmployment()
{
    if (!m_data)
        co_return;
    QPointer<OfficeDriverProfileScreen> self(this);
    const std::optional<AppUser> edited
        = co_await showOfficeDriverEmploymentDialog(this, m_data->driver);
    if (!self || !edited)
        co_return;
    auto change
        = [user = *edited](UserService &users) { return users.updateDriverEmployment(user); };
    if (!(co_await sendUserChange(std::move(change))))
        co_return;
    message(QStringLiteral("Employment details saved."));
    reload();
}

// m_data keeps the old value until the reload, so it can serve as the stored value to go back to.
// With false stored and true asked for, a changed copy is sent, and if that fails a redraw from
// the untouched data turns the switch back.
QCoro::Task<> OfficeDriverProfileScreen::setSkipLateNotifications(bool value)
{
    if (!m_data || m_data->driver.skipLateNotifications == value)
        co_return;
    QPointer<OfficeDriverProfileScreen> self(this);
    AppUser changed = m_data->driver;
    const QString name = changed.displayName;
    changed.skipLateNotifications = value;
    auto change = [changed](UserService &users) {
        return users.updateDriverLateNotificationException(changed);
    };
    if (!(co_await sendUserChange(std::move(change)))) {
        // The switch shows the stored value again.
        if (self)
            self->render();
        co_return;
    }
    message((value ? QStringLiteral("Late notifications turned off for ")
                   : QStringLiteral("Late notifications turned on for "))
            + name + QLatin1Char('.'));
    reload();
}

// Unlike the other user changes, this one alters m_data before the request is sent. It therefore
// handles its own failure instead of using sendUserChange, as the data has to be put right before
// the message is shown.
QCoro::Task<> OfficeDriverProfileScreen::setOfficeAccess(bool value)
{
    if (!m_data || m_data->driver.officeAccess == value)
        co_return;
    QPointer<OfficeDriverProfileScreen> self(this);
    const AppUser driver = m_data->driver;
    const std::optional<OfficeDriverProfileData> previous = m_data;
    // The switch shows the new position at once; after the await the page is rebuilt from
    // this data.
    AppUser shown = driver;
    shown.officeAccess = value;
    // No redraw is needed here, as the checkbox has already moved with the click. Any redraw
    // during the request would show the new position too, and a second call with the same value
    // returns at the top.
    m_data = m_data->withDriver(shown);
    // Say this is 4. If the request fails and m_landed is still 4, the earlier data goes back in.
    // If a reload has landed meanwhile it is 5, and putting the copy back would overwrite newer
    // data with older, so the page is only redrawn.
    const quint64 landed = m_landed;
    const std::shared_ptr<UserService> users = userService();
    try {
        co_await users->setMemberOfficeAccess(value, driver);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self)
            co_return;
        // Put the switch back, unless newer data has landed since, which is then the truth.
        if (m_landed == landed && m_data && m_data->driver.id == driver.id)
            showData(previous);
        else
            render();
        message(UserFacingError::from(failure));
        co_return;
    }
    if (!self)
        co_return;
    message(driver.displayName
            + (value ? QStringLiteral(" can use the office on a tablet or desktop.")
                     : QStringLiteral(" is driver-only again.")));
    reload();
}

// Asks for confirmation both ways, with active choosing the question: true asks about restoring,
// false about removing. Nothing is sent or changed on the page before the answer.
QCoro::Task<> OfficeDriverProfileScreen::setDriverAccess(bool active)
{
    if (!m_data || m_data->driver.isActive == active)
        co_return;
    QPointer<OfficeDriverProfileScreen> self(this);
    // Copied before the question because two awaits follow, and a load landing during either
    // replaces m_data. The change and the closing message then still concern the driver whose name
    // was confirmed.
    const AppUser driver = m_data->driver;
    platform::ui::Dialogs *questions = dialogs();
    bool confirmed = false;
    if (active)
        confirmed
            = co_await OfficeDriverAccountDialog::confirmRestore(questions, driver.displayName);
    else
        confirmed
            = co_await OfficeDriverAccountDialog::confirmRemove(questions, driver.displayName);
    if (!self || !confirmed)
        co_return;
    auto change = [driver, active](UserService &users) {
        return users.setDriverMembershipActive(driver, active);
    };
    if (!(co_await sendUserChange(std::move(change))))
        co_return;
    message(driver.displayName
            + (active ? QStringLiteral(" restored.") : QStringLiteral(" set inactive.")));
    reload();
}

// The shift is taken by value: the view that passed it by reference may be rebuilt while the
// dialog is open, and this coroutine still needs it for the adjustment.
QCoro::Task<> OfficeDriverProfileScreen::adjust(Shift shift)
{
    if (!m_data)
        co_return;
    QPointer<OfficeDriverProfileScreen> self(this);
    const CompanyClock clock = m_data->clock;
    const std::optional<AttendanceRecord> record = m_data->recordFor(shift.id);
    const std::optional<OfficeAttendanceAdjustment> result
        = co_await showOfficeAttendanceAdjustDialog(this, clock, shift, record);
    if (!self || !result)
        co_return;
    // A shift with attendance sends its existing record. One without any, where recordFor gave
    // nothing, sends a record made from the shift, so the service gets a record in both cases.
    const AttendanceRecord sent = record.value_or(ProfileScreenRules::recordForAdjustment(shift));
    const std::shared_ptr<AttendanceService> attendance = services()->attendance;
    try {
        const AppUser acting = SessionState::instance().currentUser().value_or(AppUser{});
        // The dialog returns times in the company's zone, and they are turned into instants only
        // here. The service pointer is a local copy, so the request can finish after the page has
        // closed.
        co_await attendance->officeAdjust(sent, result->actualStart.instant(),
                                          result->actualEnd.instant(), acting, result->reason);
    } catch (const AttendanceException &error) {
        if (self)
            self->message(error.message());
        co_return;
    }
    // Any other failure leaves through the detached-task runner, which shows its sentence.
    if (!self)
        co_return;
    message(QStringLiteral("Attendance adjusted."));
    reload();
}
