/*
 * Loads a driver's day from several services at once, draws it as one column of cards and runs the
 * flows behind its buttons: check-in, check-out, arrival confirmation, end of vehicle use and
 * permission fixes. Route changes, app resumes, pulls, notifications and timer polls can lead to
 * refresh(), whose load replaces m_data and then calls render(), which rebuilds the column from
 * the members. Loads and their follow-up reads carry generation tickets, so an overtaken answer is
 * dropped. The flows are coroutines that may outlive the screen, which is why they keep a QPointer
 * to it and test it after waiting.
 */
#include "screens/driver/home/driver_home_screen.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <qcoro/qcorosignal.h>

#include "app/app_routes.h"
#include "app/driver_geofence_controller.h"
#include "app/session_state.h"
#include "attendance/arrival_fallback_policy.h"
#include "attendance/arrival_verification_service.h"
#include "attendance/attendance_calculator.h"
#include "attendance/attendance_exception.h"
#include "attendance/geofence_monitoring_planner.h"
#include "attendance/hours_calculator.h"
#include "attendance/location_permission_coordinator.h"
#include "attendance/location_service.h"
#include "backend/connectivity_status_service.h"
#include "backend/user_facing_error.h"
#include "checks/check_service.h"
#include "checks/defect_service.h"
#include "checks/pending_operations_store.h"
#include "checks/walkaround_draft.h"
#include "comms/driver_notification_service.h"
#include "fleet/driver_vehicle_job_service.h"
#include "fleet/shift_vehicle_usage_exception.h"
#include "fleet/shift_vehicle_usage_service.h"
#include "fleet/vehicle_service.h"
#include "pages/driver/driver_vehicle_presentation.h"
#include "pages/driver/end_mileage_flow.h"
#include "platform/async/detached.h"
#include "platform/async/time_limit.h"
#include "platform/errors/errors.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/time/timer.h"
#include "platform/ui/dialog_shell.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "rota/shift_formatters.h"
#include "rota/shift_service.h"
#include "screens/driver/home/driver_home_cards.h"
#include "screens/driver/home/late_reason_dialog.h"
#include "sites/depot_service.h"
#include "sites/depot_verification_zone_service.h"
#include "sites/verification_zone_support.h"
#include "tasks/driver_task_badge_store.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_greeting_header.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/end_mileage_dialog.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "widgets/pull_to_refresh.h"

namespace driverhomescreen {

// Both the load and the reminder poll filter through here, so the two build their fingerprints
// from the same set of shifts. Filtering in only one of them would make a cancelled shift look
// like a change at every poll.
QList<Shift> withoutCancelled(const QList<Shift> &shifts)
{
    QList<Shift> kept;
    for (const Shift &shift : shifts) {
        if (shift.status != ShiftStatus::cancelled)
            kept.append(shift);
    }
    return kept;
}

// Lists each id once, today's first: today [a, b] and upcoming [b, c] give [a, b, c].
// attendanceOf() uses the result only to test membership, so the order does not affect which
// records it keeps.
QStringList todayThenUpcomingIds(const QList<Shift> &today, const QList<Shift> &upcoming)
{
    QStringList ids;
    for (const QList<Shift> *list : {&today, &upcoming}) {
        for (const Shift &shift : *list) {
            if (!ids.contains(shift.id))
                ids.append(shift.id);
        }
    }
    return ids;
}

// The records of the given shifts among those the outlook brought, in the order it brought them.
QList<AttendanceRecord> attendanceOf(const QList<AttendanceRecord> &records,
                                     const QStringList &shiftIds)
{
    QList<AttendanceRecord> kept;
    for (const AttendanceRecord &record : records) {
        if (shiftIds.contains(record.shiftId))
            kept.append(record);
    }
    return kept;
}

// Gives a missing time a text of its own, so a check-in or check-out that appears later changes
// the string fingerprintToday() builds.
QString isoOrNull(const std::optional<platform::DateTime> &value)
{
    return value ? value->toUtcIsoString() : QStringLiteral("null");
}

// The process's connectivity, or none where the platform registered no monitor (a host or test
// that runs without one): the home then reads as online.
ConnectivityStatusService *connectivityOrNone()
{
    try {
        return &ConnectivityStatusService::instance();
    } catch (const std::exception &) {
        return nullptr;
    }
}

// The path of the router's current page; empty on the not-found page.
QString routePathOf(const platform::Router &router)
{
    const std::optional<platform::RouteMatch> &match = router.current().match;
    return match ? match->path : QString();
}

// The first of today's shifts decides; the signed-in user counts only when the list is empty. With
// neither, the result is an empty string, which callers read as no driver. Passing {} therefore
// asks for the session's user alone, as _load() does before the shifts are in.
QString driverIdFor(const QList<Shift> &today)
{
    if (!today.isEmpty())
        return today.first().driverId;
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    return user ? user->id : QString();
}

// One of the home's reads started beside others: its answer, or the failure it kept instead of
// raising it, so that the load awaits every read before it gives up.
template <typename T> struct HomeRead
{
    // After settledRead() one of the two is set and the other is not: the value on success, the
    // failure after an exception. Callers may therefore test either one.
    std::optional<T> value;
    std::exception_ptr failure;
};

// The task is taken by value, so this coroutine's frame owns it while it runs. Catching everything
// here keeps one failing read from unwinding _load() while other reads are still using the
// services that live in its frame.
template <typename T> QCoro::Task<HomeRead<T>> settledRead(QCoro::Task<T> read)
{
    HomeRead<T> outcome;
    try {
        T value = co_await std::move(read);
        outcome.value.emplace(std::move(value));
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

// A step that answers nothing, as a read of its completion.
QCoro::Task<bool> completionOf(QCoro::Task<> step)
{
    co_await std::move(step);
    // The value itself says nothing. HomeRead keeps its answer in an optional, which cannot hold
    // void, so a step without an answer needs some type to stand for having finished.
    co_return true;
}

// The shift and check-out reminders are evaluated apart on the server: both are asked for at
// once, each awaited whatever the other answers, and a failure of either is left to the next
// poll.
QCoro::Task<> evaluateReminders(QList<Shift> upcoming,
                                QHash<QString, AttendanceRecord> attendanceByShiftId,
                                QList<Shift> today, QString driverId)
{
    // Both calls below are made on this object, so it has to stay in the frame until both have
    // been awaited.
    DriverNotificationService notifications;
    // Both tasks are created before the first co_await, so the second request does not wait for
    // the first. settledRead() holds back any exception, and the outcomes are dropped at the
    // awaits, so this coroutine ends normally even when an evaluation fails.
    QCoro::Task<HomeRead<bool>> shiftReminders
        = settledRead(completionOf(notifications.evaluateShiftReminders(upcoming, driverId)));
    QCoro::Task<HomeRead<bool>> checkOutReminders = settledRead(completionOf(
        notifications.evaluateCheckOutReminders(attendanceByShiftId, today, driverId)));
    co_await std::move(shiftReminders);
    co_await std::move(checkOutReminders);
}

// The service lives as long as the call it makes.
QCoro::Task<> markNotificationRead(QString notificationId)
{
    DriverNotificationService service;
    co_await service.markRead(notificationId);
}

// The progress dialog of a flow: it cannot be dismissed, only closed by the flow.
class HomeProgressDialog final : public QDialog
{
public:
    HomeProgressDialog(const QString &text, QWidget *parent)
        : QDialog(parent)
    {
        setObjectName(QStringLiteral("homeProgressDialog"));
        setWindowFlag(Qt::WindowCloseButtonHint, false);
        auto *row = new QHBoxLayout(this);
        row->addWidget(new ProgressSpinner(20, 3, AppPalette::brandBlue));
        auto *label = new QLabel(text);
        label->setTextFormat(Qt::PlainText);
        label->setObjectName(QStringLiteral("dialogText"));
        row->addWidget(label, 1);
    }

    // The flag goes up before done(): closing may pass through closeEvent(), which refuses as long
    // as m_finishing is false.
    void finish()
    {
        m_finishing = true;
        done(QDialog::Accepted);
    }

    // Escape reaches a dialog through reject(). Swallowing it keeps the progress on screen while
    // the flow behind it still runs.
    void reject() override
    {
        if (m_finishing)
            QDialog::reject();
    }

protected:
    // A close event is accepted unless told otherwise, and an accepted one would take the dialog
    // away. Ignoring it leaves the window up until finish() has been called.
    void closeEvent(QCloseEvent *event) override
    {
        if (!m_finishing)
            event->ignore();
    }

private:
    bool m_finishing = false;
};

} // namespace driverhomescreen

// Worked out from the stored reads at each call rather than kept. A flow that holds a copy of the
// data therefore gets the context of that copy, even after a later load has replaced m_data.
std::optional<DriverHomeShiftContext> DriverHomeData::context() const
{
    return DriverHomePresentation::primaryShiftContext(
        attendanceByShiftId, clock, company, depotsById, depotsLoaded, geofenceReadiness,
        todayShifts, upcomingShifts, zonesByDepotId, zonesLoaded);
}

DriverHomeScreen::DriverHomeScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_dialogs(this)
    , m_locationService(createDefaultLocationService())
    , m_checkArrival([] { return BackgroundArrivalPermissionService::check(); })
    , m_geofence(&DriverGeofenceController::instance())
{
    setObjectName(QStringLiteral("driverHomeScreen"));
    // The greeting stands where a title bar would.
    const DriverTabColumn tab = driverTabColumn(
        this, QStringLiteral("Home"), QStringLiteral("homeScrollArea"), [this] { refresh(); });
    m_column = tab.column;
    QScrollArea *scroll = tab.scroll;
    m_pullIndicator = new QLabel(QStringLiteral("Refreshing…"));
    m_pullIndicator->setObjectName(QStringLiteral("refreshIndicatorLabel"));
    m_pullIndicator->setAlignment(Qt::AlignCenter);
    m_pullIndicator->hide();
    tab.outer->insertWidget(0, m_pullIndicator);
    connect(new PullToRefreshGesture(scroll), &PullToRefreshGesture::pulled, this, [this] {
        // One pull at a time: the indicator of the first stays until its load ends.
        if (m_pulling)
            return;
        platform::runDetached(_runPull(), QStringLiteral("driver home pull"));
    });

    if (ConnectivityStatusService *connectivity = driverhomescreen::connectivityOrNone()) {
        m_online = connectivity->isOnline();
        connect(connectivity, &ConnectivityStatusService::onlineChanged, this, [this](bool online) {
            m_online = online;
            render();
        });
    }
    // Taken before the signal is connected. onRouteChanged() refreshes on a move from another page
    // to the home, and the page the screen opens on must not count as such a move while the first
    // load is already starting.
    m_lastRoutePath = driverhomescreen::routePathOf(m_router);
    connect(&m_router, &platform::Router::changed, this, &DriverHomeScreen::onRouteChanged);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &DriverHomeScreen::onApplicationStateChanged);

    // The first load asks for a late clock-in reason once its data is in. refresh() passes false
    // here, so ordinary reloads do not raise that prompt.
    startLoad(true);
    startNotificationListener();
    m_reminderTimer = new platform::Timer(this);
    m_reminderTimer->setInterval(reminderPollInterval);
    connect(m_reminderTimer, &platform::Timer::timeout, this, [this] {
        // While this flag is up, the load that settles next sees to the first poll itself. A tick
        // that comes earlier polls here and clears the flag, so _runLoad() does not add a second
        // poll.
        m_firstPollPending = false;
        platform::runDetached(_pollShiftReminders(), QStringLiteral("driver home reminders"));
        // The time left and the hero follow the clock.
        render();
    });
    m_reminderTimer->start();
}

DriverHomeScreen::~DriverHomeScreen()
{
    // A flow still waiting when the screen goes finds its QPointer null and will not close the
    // progress dialog, so it is closed here.
    _hideLoadingDialog();
}

// Joins id, type, message and creation time of each notification in list order, so an added,
// removed, reworded or moved entry gives another string. An empty list gives an empty string,
// which cannot be told from having had no list yet; onNotifications() keeps a separate flag for
// that.
QString DriverHomeScreen::fingerprintNotifications(const QList<DriverNotification> &notifications)
{
    QStringList entries;
    for (const DriverNotification &notification : notifications) {
        entries.append(QStringList{notification.id, driverNotificationTypeName(notification.type),
                                   notification.message, notification.createdAt.toUtcIsoString()}
                           .join(u':'));
    }
    return entries.join(u'|');
}

void DriverHomeScreen::startNotificationListener()
{
    // The stream is opened by company and user, so both ids are needed. Without them no stream is
    // made, and the home simply works without notifications.
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    if (!user || user->id.isEmpty() || user->companyId.isEmpty())
        return;
    DriverNotificationService service;
    m_notificationStream = service.streamNotifications(user->companyId, user->id);
    // Connected before listen() is started, so a list that is delivered straight away still
    // reaches the screen.
    connect(m_notificationStream.get(), &DriverNotificationStream::notificationsLoaded, this,
            &DriverHomeScreen::onNotifications);
    platform::runDetached(m_notificationStream->listen(),
                          QStringLiteral("driver home notifications"));
}

void DriverHomeScreen::onNotifications(const QList<DriverNotification> &notifications)
{
    const QString fingerprint = fingerprintNotifications(notifications);
    // The old state is copied out before the members are overwritten. For example, a first list
    // [n1] only sets the snapshot, the same list again matches and reloads nothing, and [n1, n2]
    // differs and reloads the home. Dismissals go through showNotifications() and leave the
    // fingerprint alone, so the stream's next list without the dismissed entry counts as a change
    // too.
    const bool hadSnapshot = m_hasNotificationSnapshot;
    const QString previous = m_notificationFingerprint;
    m_notificationFingerprint = fingerprint;
    m_hasNotificationSnapshot = true;
    showNotifications(notifications);
    // The first list after the screen starts never reloads: the first load is under way.
    if (hadSnapshot && previous != fingerprint)
        refresh();
}

// Reduces a day to one string so that the load and the poll can compare their reads. Both must
// pass the same kind of input: today's shifts without the cancelled ones, and the attendance of
// today's and the upcoming shifts. Even a day without shifts gives "::", so an empty
// m_todayFingerprint is left to mean that no load has succeeded yet.
QString DriverHomeScreen::fingerprintToday(const QList<Shift> &todayShifts,
                                           const QList<AttendanceRecord> &records)
{
    QStringList shifts;
    for (const Shift &shift : todayShifts) {
        shifts.append(
            QStringList{shift.id, shift.scheduledStart.toUtcIsoString(),
                        shift.scheduledEnd.toUtcIsoString(), shiftStatusWireValue(shift.status),
                        shift.assignedVehicleIds.join(u','), shift.depotId.value_or(QString())}
                .join(u':'));
    }
    // A record for shift a reads "a:null:null" before check-in. The check-in replaces the first
    // null with a time and the check-out the second, and each of these makes the day count as
    // changed.
    QStringList attendance;
    for (const AttendanceRecord &record : records) {
        attendance.append(QStringList{record.shiftId,
                                      driverhomescreen::isoOrNull(record.actualStart),
                                      driverhomescreen::isoOrNull(record.actualEnd)}
                              .join(u':'));
    }
    return shifts.join(u'|') + QStringLiteral("::") + attendance.join(u'|');
}

// Location captures begun later use the new service. One already under way in _captureLocation()
// holds its own shared pointer and finishes with the former service.
void DriverHomeScreen::setLocationService(std::shared_ptr<LocationService> service)
{
    m_locationService = std::move(service);
}

// Starts the reload and the controller's reconciliation side by side; neither waits for the other,
// and a failure of one does not stop the other. It returns before the new data is in, so callers
// that need the data have to wait as pullToRefresh() does.
void DriverHomeScreen::refresh()
{
    startLoad(false);
    if (m_geofence)
        platform::runDetached(m_geofence->reconcile(QStringLiteral("refresh")),
                              QStringLiteral("driver home reconcile"));
}

// Waits for the signal rather than for the load it started. A load overtaken by a newer one does
// not emit loadSettled(), so a pull ends when the newest load has settled, not when its own has
// been dropped.
QCoro::Task<> DriverHomeScreen::pullToRefresh()
{
    refresh();
    // The load may already have settled by the time refresh() returns. Waiting for the signal then
    // would hold the pull until some later load.
    if (m_loading)
        co_await qCoro(this, &DriverHomeScreen::loadSettled);
}

QCoro::Task<> DriverHomeScreen::_runPull()
{
    QPointer<DriverHomeScreen> self(this);
    m_pulling = true;
    m_pullIndicator->show();
    // The guard lowers the flag and hides the indicator however the coroutine ends, also by an
    // exception; otherwise m_pulling would stay up and block every later pull. It goes through the
    // QPointer because the screen may have gone during the wait.
    const auto lower = qScopeGuard([self] {
        if (self) {
            self->m_pulling = false;
            self->m_pullIndicator->hide();
        }
    });
    co_await pullToRefresh();
}

// Taking a new ticket makes any load still running stale. With two quick refreshes the second
// one's data is shown, whichever answers first. The stale reads are not cancelled; _runLoad()
// drops their result when they end.
void DriverHomeScreen::startLoad(bool askLateReasonAfter, bool reconcileAfter)
{
    ++m_loadsStarted;
    m_loading = true;
    const platform::Generation::Ticket ticket = m_loads.next();
    // Drawn before the reads are started, so the loading state shows at once and the action
    // buttons are disabled.
    render();
    platform::runDetached(_runLoad(ticket, askLateReasonAfter, reconcileAfter),
                          QStringLiteral("driver home"));
}

QCoro::Task<> DriverHomeScreen::_runLoad(platform::Generation::Ticket ticket,
                                         bool askLateReasonAfter, bool reconcileAfter)
{
    QPointer<DriverHomeScreen> self(this);
    std::optional<DriverHomeData> loaded;
    try {
        // The check and the controller are handed over as copies, because the load may still be
        // waiting after the screen has gone. _load() and the steps it runs must go on using their
        // arguments instead of the screen's members.
        loaded = co_await _load(m_checkArrival, m_geofence);
    } catch (const std::exception &) {
        loaded.reset();
    }
    // A newer load owns m_loading and loadSettled() by now. Clearing the flag from here would end
    // the loading state while that load still runs.
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    // Directly connected receivers run at this point, before m_data and m_state are updated below,
    // so they still see the previous day on the screen.
    emit loadSettled();
    if (loaded) {
        m_todayFingerprint = loaded->todayFingerprint;
        // The last counts stand until the read below answers, so the line does not flicker.
        if (m_data)
            loaded->openDefectsByVehicleId = m_data->openDefectsByVehicleId;
        m_data = loaded;
        m_state = LoadState::loaded;
        // Unlike the defect counts, the old summaries are not carried over: until the new read
        // answers, and after a failed one, the card gets none.
        m_outstandingSummaries.reset();
        m_summariesPending = true;
        // The page is drawn once below with whatever of these answers at once (a readiness
        // check the platform answers without waiting), not once per answer and again after.
        m_renderHeld = true;
        platform::runDetached(_loadOutstandingSummaries(m_summaryLoads.next()),
                              QStringLiteral("driver home outstanding actions"));
        platform::runDetached(_loadOpenDefects(m_defectLoads.next()),
                              QStringLiteral("driver home open defects"));
        // The check is repeated only when the permission state differs from the one it last ran
        // for. With backgroundAllowed in two loads in a row, the first load starts it and the
        // second keeps its answer.
        if (m_backgroundCheckedFor != loaded->geofenceReadiness.permissionState)
            startBackgroundCheck();
        m_renderHeld = false;
    } else {
        // m_data keeps the last good day. render() shows the error card in its place until another
        // load starts, and from then on draws from the kept data again.
        m_state = LoadState::failed;
    }
    render();
    if (m_firstPollPending) {
        // The shifts and attendance the poll at start would read are those just read; when
        // the load failed, or read no upcoming shifts, the poll reads for itself.
        m_firstPollPending = false;
        if (loaded && loaded->upcomingLoaded)
            platform::runDetached(_evaluateRemindersOf(*loaded),
                                  QStringLiteral("driver home reminders"));
        else
            platform::runDetached(_pollShiftReminders(), QStringLiteral("driver home reminders"));
    }
    if (!m_settledOnce) {
        m_settledOnce = true;
        // A frame opened on the home leaves the tasks' recount to the first load, which makes it
        // as it loads; a failed one still makes it.
        if (!loaded)
            platform::runDetached(DriverTaskBadgeStore::instance().refresh(),
                                  QStringLiteral("driver task badge"));
    }
    // Only loads started with the flag ask, and the prompt works on the copy of the data passed
    // here.
    if (loaded && askLateReasonAfter)
        platform::runDetached(_maybeAskLateClockInReason(*loaded),
                              QStringLiteral("late clock-in prompt"));
    // Runs once m_data is stored, since it takes the company and sites from there. If it verifies
    // an arrival it starts a further load with reconcileAfter false, which keeps the two from
    // starting each other without end.
    if (loaded && reconcileAfter)
        platform::runDetached(_reconcileForegroundArrival(), QStringLiteral("foreground arrival"));
}

QCoro::Task<> DriverHomeScreen::_reconcileForegroundArrival()
{
    QPointer<DriverHomeScreen> self(this);
    const QString reason = QStringLiteral("home_open");
    const QPointer<DriverGeofenceController> geofence = m_geofence;
    // The company and its sites are those the home has just read: not read again.
    std::optional<GeofenceSites> sites;
    // The sites are passed on only when both lists were really read. After a failed depot or zone
    // read the maps are empty, and handing them over would look like a company without sites.
    if (m_data && m_data->depotsLoaded && m_data->zonesLoaded)
        sites = GeofenceSites{m_data->company, m_data->depotsById, m_data->zonesByDepotId};
    int verified = 0;
    try {
        if (geofence)
            verified = co_await geofence->reconcileForegroundAttendance(reason, std::move(sites));
    } catch (const std::exception &) {
        // The controller reports its own failures; the home shows what it loaded.
        co_return;
    }
    // An arrival the controller verified just now may be late without a reason: ask once more.
    if (self && verified != 0)
        startLoad(true, false);
}

// Works in stages. The company and the reads that do not depend on it start together; the shifts
// and the day's checks and usages start once the company's clock is known; the geofence step
// starts once shifts and sites are in. Company, vehicles, shifts, the driver's active usage and
// the geofence step are required. Failed depots, zones, open jobs or day checks only leave gaps in
// the result.
QCoro::Task<DriverHomeData> DriverHomeScreen::_load(ArrivalReadinessCheck checkArrival,
                                                    QPointer<DriverGeofenceController> geofence)
{
    using driverhomescreen::HomeRead;
    using driverhomescreen::settledRead;
    // The facades live in this frame, and every read started is awaited before the load ends
    // or fails: none runs on over facades that are gone. The first failure of a required read
    // is kept and raised once the others are in.
    CompanyService companies;
    VehicleService vehicles;
    DepotService depots;
    DepotVerificationZoneService zones;
    ShiftVehicleUsageService usages;
    DriverVehicleJobService jobs;
    CheckService checks;
    std::exception_ptr failure;
    // Keeps the first failure in the order in which the reads are awaited below, which need not be
    // the order in which they failed. If company and vehicles both fail, the company's failure is
    // the one raised.
    const auto keep = [&failure](const std::exception_ptr &readFailure) {
        if (readFailure && !failure)
            failure = readFailure;
    };

    // What needs no company is asked for with it. The driver is the signed-in one, whose
    // today's shifts these are; should the first of them name another, that one's usage is
    // read once they are in.
    QCoro::Task<HomeRead<Company>> companyRead = settledRead(companies.getCurrentCompany());
    QCoro::Task<HomeRead<QList<Vehicle>>> vehiclesRead = settledRead(vehicles.getVehicles());
    QCoro::Task<HomeRead<QList<Depot>>> depotsRead = settledRead(depots.getDepots());
    QCoro::Task<HomeRead<QList<DepotVerificationZone>>> zonesRead
        = settledRead(zones.getActiveZonesForCompany());
    QCoro::Task<HomeRead<QList<DriverVehicleJob>>> jobsRead = settledRead(jobs.listMyOpenJobs());
    const QString sessionDriverId = driverhomescreen::driverIdFor({});
    std::optional<QCoro::Task<HomeRead<std::optional<ShiftVehicleUsage>>>> usageRead;
    if (!sessionDriverId.isEmpty())
        usageRead.emplace(settledRead(usages.getActiveUsageForDriver(sessionDriverId)));

    DriverHomeData data;
    HomeRead<Company> company = co_await std::move(companyRead);
    keep(company.failure);
    // The day's reads need the company's clock and horizon.
    std::optional<ShiftService> shifts;
    std::optional<QCoro::Task<HomeRead<DriverShiftOutlook>>> outlookRead;
    std::optional<QCoro::Task<HomeRead<QList<WalkaroundCheck>>>> dayChecksRead;
    std::optional<QCoro::Task<HomeRead<QList<ShiftVehicleUsage>>>> dayUsagesRead;
    platform::DateTime dayStart;
    platform::DateTime dayEnd;
    if (company.value) {
        data.company = std::move(*company.value);
        // Can only be made once the company is known, yet has to live as long as the outlook read
        // that is started on it. The optional outside this block gives it the lifetime of the
        // whole load.
        shifts.emplace(ShiftService::forDriver(data.company));
        data.clock = shifts->clock();
        outlookRead.emplace(settledRead(shifts->getTodayAndUpcomingShiftsForCurrentDriver()));
        // The range is taken on the company's clock: the start of its current day, and that
        // instant moved on by one calendar day. Both bounds stay in the frame because the fallback
        // reads further down use them again.
        dayStart = data.clock.startOfDay(data.clock.nowLocal()).instant();
        dayEnd = data.clock.addCalendarDays(dayStart, 1).instant();
        // Without a signed-in user these reads are put off. If today's shifts then name a driver,
        // they are made further down, where dayChecks is found empty.
        if (!sessionDriverId.isEmpty()) {
            dayChecksRead.emplace(settledRead(checks.getChecksInRange(dayStart, dayEnd)));
            dayUsagesRead.emplace(settledRead(usages.getUsagesInRange(dayStart, dayEnd)));
        }
    }

    HomeRead<QList<Vehicle>> fleet = co_await std::move(vehiclesRead);
    keep(fleet.failure);
    if (fleet.value) {
        for (const Vehicle &vehicle : std::as_const(*fleet.value))
            data.vehiclesById.insert(vehicle.id, vehicle);
    }
    // A failed depot or zone read does not fail the load. The error is stored and the loaded flag
    // keeps its value, and context() passes that flag on, so an unread list can be told from an
    // empty one.
    HomeRead<QList<Depot>> depotList = co_await std::move(depotsRead);
    if (depotList.value) {
        for (const Depot &depot : std::as_const(*depotList.value))
            data.depotsById.insert(depot.id, depot);
        data.depotsLoaded = true;
    } else {
        data.depotsError = UserFacingError::from(depotList.failure);
    }
    HomeRead<QList<DepotVerificationZone>> zoneList = co_await std::move(zonesRead);
    if (zoneList.value) {
        for (const DepotVerificationZone &zone : std::as_const(*zoneList.value))
            data.zonesByDepotId[zone.depotId].append(zone);
        data.zonesLoaded = true;
    } else {
        data.zonesError = UserFacingError::from(zoneList.failure);
    }

    std::optional<QCoro::Task<HomeRead<bool>>> geofenceStep;
    if (outlookRead) {
        // The shifts come with their attendance and their weeks' publication, asked for together.
        HomeRead<DriverShiftOutlook> outlook = co_await std::move(*outlookRead);
        keep(outlook.failure);
        if (outlook.value) {
            data.todayShifts = driverhomescreen::withoutCancelled(outlook.value->today);
            // An upcoming list that could not be read becomes an empty one here. upcomingLoaded
            // keeps the difference: only when it is true does _runLoad() let the reminders work
            // from this data; otherwise the poll reads for itself.
            data.upcomingShifts = outlook.value->upcoming
                ? driverhomescreen::withoutCancelled(*outlook.value->upcoming)
                : QList<Shift>();
            data.upcomingLoaded = outlook.value->upcoming.has_value();
            // Only records of the shifts kept above go on, so a cancelled shift's attendance
            // reaches neither the map nor the fingerprint.
            const QList<AttendanceRecord> records = driverhomescreen::attendanceOf(
                outlook.value->attendance,
                driverhomescreen::todayThenUpcomingIds(data.todayShifts, data.upcomingShifts));
            for (const AttendanceRecord &record : records)
                data.attendanceByShiftId.insert(record.shiftId, record);
            data.todayFingerprint = fingerprintToday(data.todayShifts, records);
        }
    }
    // _loadGeofence() holds a reference to data and runs while this function goes on. It writes
    // the two readiness fields and reads the company, the sites and today's shifts. Between here
    // and the await of geofenceStep only activeUsage is written, so the two do not meet. Code
    // added in between must leave those fields alone, and the step must be awaited before this
    // frame ends.
    if (!failure) {
        // The geofence's readiness and monitoring need the day's shifts and the sites; the
        // remaining reads run on beside it.
        geofenceStep.emplace(settledRead(driverhomescreen::completionOf(
            _loadGeofence(data, std::move(checkArrival), geofence))));
    }

    const QString driverId = driverhomescreen::driverIdFor(data.todayShifts);
    if (usageRead) {
        // Awaited even when its answer will not be used, because the task runs on a service in
        // this frame. Its value and its failure count only if the shifts belong to the signed-in
        // driver; otherwise the usage is read again below for the right one.
        HomeRead<std::optional<ShiftVehicleUsage>> usage = co_await std::move(*usageRead);
        if (driverId == sessionDriverId) {
            keep(usage.failure);
            if (usage.value)
                data.activeUsage = std::move(*usage.value);
        }
    }
    std::optional<HomeRead<QList<WalkaroundCheck>>> dayChecks;
    std::optional<HomeRead<QList<ShiftVehicleUsage>>> dayUsages;
    if (dayChecksRead) {
        HomeRead<QList<WalkaroundCheck>> read = co_await std::move(*dayChecksRead);
        dayChecks = std::move(read);
    }
    if (dayUsagesRead) {
        HomeRead<QList<ShiftVehicleUsage>> read = co_await std::move(*dayUsagesRead);
        dayUsages = std::move(read);
    }
    // A missing controller or a failed readiness read arrives here as a failure and fails the
    // whole load. Failures of the monitoring itself are dealt with inside the step.
    if (geofenceStep) {
        const HomeRead<bool> geofenceDone = co_await std::move(*geofenceStep);
        keep(geofenceDone.failure);
    }
    // The failure of this read is not kept. open.value is then empty, no run-out job is listed,
    // and the task recount is not given any known jobs.
    HomeRead<QList<DriverVehicleJob>> open = co_await std::move(jobsRead);
    // Each task started above has been awaited by now, so leaving the frame with an exception no
    // longer takes a service away from a read that is still running.
    if (failure)
        std::rethrow_exception(failure);

    if (!driverId.isEmpty()) {
        if (driverId != sessionDriverId) {
            // Today's shifts name a driver other than the session's, or the session has none.
            data.activeUsage = co_await usages.getActiveUsageForDriver(driverId);
        }
        // The day's checks and usages serve only the carried vehicles. If either is missing, the
        // set is emptied and the home still loads.
        try {
            // No answer here means that no user was signed in when the day's reads would have
            // started. Both are settled reads, so the second is awaited too before a failure of
            // the first is raised.
            if (!dayChecks) {
                QCoro::Task<HomeRead<QList<WalkaroundCheck>>> checksRead
                    = settledRead(checks.getChecksInRange(dayStart, dayEnd));
                QCoro::Task<HomeRead<QList<ShiftVehicleUsage>>> usagesRead
                    = settledRead(usages.getUsagesInRange(dayStart, dayEnd));
                HomeRead<QList<WalkaroundCheck>> checksAnswer = co_await std::move(checksRead);
                HomeRead<QList<ShiftVehicleUsage>> usagesAnswer = co_await std::move(usagesRead);
                dayChecks = std::move(checksAnswer);
                dayUsages = std::move(usagesAnswer);
            }
            if (dayChecks->failure)
                std::rethrow_exception(dayChecks->failure);
            if (dayUsages->failure)
                std::rethrow_exception(dayUsages->failure);
            data.carriedVehicleIds = DriverHomePresentation::vehicleIdsWithValidPlimsorraCarry(
                *dayChecks->value, data.clock, driverId, *dayUsages->value);
        } catch (const std::exception &) {
            data.carriedVehicleIds.clear();
        }
    } else {
        data.activeUsage.reset();
    }
    if (open.value) {
        // The service returns the driver's open jobs of any kind. The home's button handles
        // run-outs, so the others are left out here, while the recount below gets the whole list.
        for (const DriverVehicleJob &job : std::as_const(*open.value)) {
            if (job.status == DriverVehicleJobStatus::open
                && job.kind == DriverVehicleJobKind::runOut)
                data.openRunOutJobs.append(job);
        }
    }
    // The tasks' recount takes the day and the open jobs just read instead of reading them again.
    DriverTaskKnownReads known;
    // The day is passed on only if its shifts belong to the signed-in driver. Otherwise known.day
    // stays unset, so the recount is not given another driver's day as the user's own.
    if (!sessionDriverId.isEmpty() && driverId == sessionDriverId) {
        known.day = DriverTaskKnownReads::Day{.company = data.company,
                                              .today = data.todayShifts,
                                              .attendance = data.attendanceByShiftId.values(),
                                              .activeUsage = data.activeUsage};
    }
    if (open.value)
        known.openJobs = *open.value;
    platform::runDetached(DriverTaskBadgeStore::instance().refresh(std::move(known)),
                          QStringLiteral("driver task badge"));
    co_return data;
}

// Goes from the controller's readiness to monitoring of today's sites and then to the arrival
// readiness, filling data as it goes. A missing controller or a failing readiness() throws, which
// fails the load. Failures inside the two try blocks only leave the readiness known so far. The
// caller's data must outlive this coroutine, since it is held by reference across the waits.
QCoro::Task<> DriverHomeScreen::_loadGeofence(DriverHomeData &data,
                                              ArrivalReadinessCheck checkArrival,
                                              QPointer<DriverGeofenceController> geofence)
{
    if (!geofence)
        throw platform::StateError(QStringLiteral("Automatic arrival is unavailable."));
    data.geofenceReadiness = co_await geofence->readiness();
    const QString driverId = driverhomescreen::driverIdFor(data.todayShifts);
    // Without a driver there is nothing to plan. An empty list also skips the permission prompt
    // below, so a driver with no site to monitor today is not asked for it by this load.
    const QList<MonitoredDepotPlan> plans = driverId.isEmpty()
        ? QList<MonitoredDepotPlan>()
        : GeofenceMonitoringPlanner::plan(data.company, data.depotsById, driverId,
                                          platform::Clock::nowUtc(), data.todayShifts,
                                          data.zonesByDepotId);
    const bool signedIn = SessionState::instance().currentUser().has_value();
    if (!plans.isEmpty() && signedIn && geofence) {
        // Monitoring is the controller's own work: its failures leave the home as loaded, with
        // the readiness it had, rather than turning the driver's shift into a load error.
        try {
            // The controller is tested again before each call, as the QPointer may have been
            // cleared during the wait before.
            if (geofence
                && data.geofenceReadiness.permissionState
                    != GeofencePermissionState::backgroundAllowed)
                data.geofenceReadiness = co_await geofence->promptForLocationPermissionIfNeeded();
            // A second test instead of an else: if the prompt above turned the state into
            // backgroundAllowed, monitoring starts in this same load rather than in the next one.
            if (geofence
                && data.geofenceReadiness.permissionState
                    == GeofencePermissionState::backgroundAllowed)
                co_await geofence->reconcile(QStringLiteral("home_open"));
        } catch (const std::exception &) {
            // The readiness read before stands.
        }
    }
    std::optional<BackgroundArrivalReadiness> arrival;
    try {
        // Limited in time so that a platform slow to answer cannot hold up the whole home. A check
        // that fails or runs out of time leaves arrival empty, and the permission state is used in
        // its place below.
        arrival = co_await platform::withTimeLimit(checkArrival(), arrivalReadinessLimit);
    } catch (const std::exception &) {
        arrival.reset();
    }
    data.arrivalReadiness = arrival ? *arrival : arrivalReadinessFrom(data.geofenceReadiness);
    data.arrivalReadiness.preciseLocationEnabled = true;
}

// The fallback when the platform's own check gave no answer. Only the permission state is known
// then, so alwaysAllowed follows from it, while battery and precise location are set true so that
// neither is reported as a cause without evidence.
BackgroundArrivalReadiness
DriverHomeScreen::arrivalReadinessFrom(const GeofenceReadiness &readiness)
{
    BackgroundArrivalReadiness derived;
    derived.alwaysAllowed = readiness.permissionState == GeofencePermissionState::backgroundAllowed;
    derived.batteryUnrestricted = true;
    derived.permissionState = readiness.permissionState;
    derived.preciseLocationEnabled = true;
    return derived;
}

void DriverHomeScreen::setGeofenceController(DriverGeofenceController &controller)
{
    m_geofence = &controller;
}

// The next load and the next background check use the new function. One already running works on
// its own copy.
void DriverHomeScreen::setArrivalReadinessCheck(ArrivalReadinessCheck check)
{
    m_checkArrival = std::move(check);
}

// Builds the column anew each time; no card is updated in place. Whatever a card has to carry from
// one drawing to the next must therefore live in a member, as m_bannerPosition does for the banner
// and m_cardShowedSkeleton for the fade of the shift card.
void DriverHomeScreen::render()
{
    // Requests that come while the hold is up are dropped, not queued. Whoever raises m_renderHeld
    // has to lower it and then call render(), as _runLoad() does.
    if (m_renderHeld)
        return;
    // The button just pressed has the focus. Hidden with the old content, it would hand the
    // focus on to the next control, and the scroll area would scroll that one into view: the
    // page would jump as a dialog opens. The page itself keeps the focus meanwhile.
    if (QWidget *focused = QApplication::focusWidget(); focused != nullptr
        && m_column->parentWidget() != nullptr && m_column->parentWidget()->isAncestorOf(focused))
        setFocus(Qt::OtherFocusReason);
    // The old content leaves the page at once, so nothing finds it while it waits to be
    // deleted (a press may still be running in one of its buttons).
    while (QLayoutItem *item = m_column->takeAt(0)) {
        platform::ui::retireWidget(item->widget());
        // takeAt() hands the layout item over, so it is deleted here. The widget is not part of
        // the item and is retired separately.
        delete item;
    }
    if (!m_online) {
        auto *offline = new AsyncStateCard(QStringLiteral("cloud_off"),
                                           QStringLiteral("Offline\nShowing recently loaded data. "
                                                          "Check-in and submissions wait for "
                                                          "server confirmation."));
        offline->setObjectName(QStringLiteral("offlineCard"));
        m_column->addWidget(new DriverHomeSection(offline));
    }
    // The notifications come from their own stream: a home that failed to load still shows them.
    if (QWidget *banner = buildNotificationBanner())
        m_column->addWidget(new DriverHomeSection(banner));
    // A reload hides the error: while m_loading is set the column is drawn in full with the
    // loading card. Once the load has failed, only the offline card, the notifications and this
    // message are shown.
    if (m_state == LoadState::failed && !m_loading) {
        auto *error = new AsyncStateCard(QStringLiteral("error_outline"),
                                         QStringLiteral("Unable to load your shift."));
        error->setObjectName(QStringLiteral("homeErrorCard"));
        m_column->addSpacing(AppSpacing::lg);
        m_column->addWidget(new DriverHomeSection(error));
        m_column->addStretch(1);
        return;
    }
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    // A name made only of blanks counts as missing and gives "Driver". Any other name is passed on
    // as it is, without trimming.
    const QString name = user && !user->displayName.trimmed().isEmpty() ? user->displayName
                                                                        : QStringLiteral("Driver");
    auto *header = new DriverHomeGreetingHeader([this] { refresh(); });
    // Before the first load there is no company clock, so the greeting follows the device's local
    // time. From then on it follows the company's, also while a reload runs.
    header->setValues(
        m_data ? DriverHomePresentation::greetingFor(m_data->clock.nowLocal())
               : DriverHomePresentation::greetingFor(platform::Clock::nowUtc().toLocal()),
        name, m_loading);
    m_column->addWidget(header);

    DriverHomeTodayShiftCard::Values values;
    values.loading = m_loading;
    std::optional<DriverHomeShiftContext> context;
    if (m_data) {
        const DriverHomeData &data = *m_data;
        context = data.context();
        values.hero = DriverHomePresentation::resolveHeroLabel(
            data.activeUsage, data.attendanceByShiftId, data.clock, data.company, context,
            data.todayShifts);
        if (context) {
            const Shift &shift = context->shift;
            values.shift = shift;
            values.scheduleLabel
                = ShiftFormatters::scheduleLabel(shift, data.clock, QStringLiteral(" – "));
            // The name stored with the shift comes before the depot's present name. With an empty
            // or missing snapshot the depot of the context is used, and with neither the name
            // stays unset.
            values.depotName = shift.depotNameSnapshot && !shift.depotNameSnapshot->isEmpty()
                ? shift.depotNameSnapshot
                : (context->depot ? std::optional<QString>(context->depot->name) : std::nullopt);
            if (context->attendance && context->attendance->actualStart)
                values.checkInText = QStringLiteral("Checked in at ")
                    + data.clock.formatTime(*context->attendance->actualStart);
            values.remaining = DriverHomePresentation::remainingShiftTime(context->attendance,
                                                                          data.clock, shift);
            const DriverShiftAttendanceState &state = context->attendanceState;
            // Any of three signs makes the state count as broken, and the notice then shows a
            // general text in place of the state's own message. The notice needs a message in
            // either case, so a broken state without one shows nothing. Retry is tied to
            // configurationError alone, not to the two phases.
            const bool broken = state.configurationError
                || state.automaticPhase == DriverShiftAttendancePhase::configurationError
                || state.automaticPhase == DriverShiftAttendancePhase::error;
            if (state.message && !state.message->isEmpty())
                values.attendanceNotice
                    = broken ? QStringLiteral("Attendance status unavailable") : *state.message;
            values.retryAllowed = state.configurationError;
            values.eyebrow = DriverHomePresentation::shiftCardEyebrow(data.clock, shift);
        }
    }
    values.showEmptyState = !m_loading && !values.shift;
    QWidget *actions = m_data ? buildActions(*m_data, context) : nullptr;
    if (m_data && !m_loading) {
        const DriverHomeVehicleSnapshotCard::Inputs snapshot{
            context ? std::optional(context->shift) : std::nullopt, m_data->vehiclesById,
            m_data->activeUsage, m_data->carriedVehicleIds, m_data->openDefectsByVehicleId};
        if (DriverHomeVehicleSnapshotCard::shouldShow(snapshot)) {
            // The shift card takes a single actions widget, so the vehicle card and the buttons
            // are put into one holder, vehicle first. Without buttons the holder carries the
            // vehicle card alone.
            auto *holder = new QWidget;
            auto *stack = OfficeLayouts::column(holder, 12);
            stack->addWidget(new DriverHomeVehicleSnapshotCard(snapshot));
            if (actions)
                stack->addWidget(actions);
            actions = holder;
        }
    }
    auto *card = new DriverHomeTodayShiftCard(values, actions, [this] { refresh(); });
    // The first card has none before it and does not fade. Later ones are told what the last card
    // showed, and the member is updated only after that; updating it first would make each card
    // fade from its own page.
    if (m_cardShowedSkeleton)
        card->crossFadeFrom(*m_cardShowedSkeleton);
    m_cardShowedSkeleton = card->showsSkeleton();
    m_column->addWidget(new DriverHomeSection(card));
    if (m_data) {
        if (QWidget *notice = buildArrivalFallbackNotice(*m_data))
            m_column->addWidget(new DriverHomeSection(notice));
    }

    if (m_data && !m_loading) {
        const DriverHomeData &data = *m_data;
        auto *progress = new DriverHomeProgressCard(DriverHomePresentation::progressSteps(
            data.activeUsage, data.clock, data.company, context, data.todayShifts));
        // Which steps apply is known only once the card has been built. An empty card has not been
        // given a parent, so nothing else would delete it.
        if (!progress->shownSteps().isEmpty())
            m_column->addWidget(new DriverHomeSection(progress));
        else
            delete progress;
        buildHomeSections(data, context);
    }
    if (m_data) {
        if (QWidget *notice = buildGeofenceActionNotice(*m_data))
            m_column->addWidget(new DriverHomeSection(notice));
    }
    m_column->addStretch(1);
}

void DriverHomeScreen::buildHomeSections(const DriverHomeData &data,
                                         const std::optional<DriverHomeShiftContext> &context)
{
    const auto open = [this](const QString &route) { m_router.push(route); };
    // A shortcut that comes back null gets no section, so no empty gap is left in the column.
    for (QWidget *card :
         {DriverHomeShortcutCards::fuelCheck(data.company, open),
          DriverHomeShortcutCards::treadCheck(data.company, open),
          DriverHomeShortcutCards::reportDefect(data.activeUsage, data.vehiclesById, open)}) {
        if (card)
            m_column->addWidget(new DriverHomeSection(card));
    }
    // Worked out with the same arguments as in buildActions(), so the outstanding card knows
    // whether the main button already offers startPlimSorra. The two calls have to change
    // together.
    const DriverHomePrimaryAction primary = DriverHomePresentation::resolvePrimaryAction(
        data.activeUsage, data.attendanceByShiftId, data.clock, data.company, data.openRunOutJobs,
        context, data.todayShifts, data.carriedVehicleIds);
    const DriverHomeOutstandingActionsCard::Inputs inputs{
        data.company,      data.todayShifts,
        data.vehiclesById, data.attendanceByShiftId,
        data.activeUsage,  primary.kind == DriverHomePrimaryActionKind::startPlimSorra};
    m_column->addWidget(new DriverHomeSection(
        new DriverHomeOutstandingActionsCard(inputs, m_outstandingSummaries, open)));
    m_column->addWidget(new DriverHomeSection(new DriverHomeRecentActivity(
        data.clock, data.todayShifts, data.attendanceByShiftId, data.activeUsage)));
}

// Adds the summary rows after the home has been drawn, at the cost of one more drawing. It has a
// ticket series of its own, so the summaries of a newer load replace these without disturbing the
// tickets of the load itself.
QCoro::Task<> DriverHomeScreen::_loadOutstandingSummaries(platform::Generation::Ticket ticket)
{
    QPointer<DriverHomeScreen> self(this);
    const std::optional<DriverHomeOutstandingActionsCard::Summaries> summaries
        = co_await DriverHomeOutstandingActionsCard::fetchSummaries();
    if (!self || !ticket.isCurrent())
        co_return;
    m_summariesPending = false;
    // A failure shows neither summary row, and is not asked again until the next load.
    if (!summaries)
        co_return;
    m_outstandingSummaries = summaries;
    render();
}

QCoro::Task<> DriverHomeScreen::_loadOpenDefects(platform::Generation::Ticket ticket)
{
    QPointer<DriverHomeScreen> self(this);
    // Read after the home is drawn, beside its other follow-up reads, so that the first drawing
    // waits for no more round trips than before.
    std::optional<QList<Defect>> defects;
    try {
        DefectService service;
        defects = co_await service.getOpenDefects();
    } catch (const std::exception &) {
        defects.reset();
    }
    // m_data is tested too, since the counts are written into it and not into a copy.
    if (!self || !ticket.isCurrent() || !m_data)
        co_return;
    // A failure keeps the counts of the last read.
    if (!defects)
        co_return;
    // operator[] starts a missing key at 0, so open defects on v1, v1 and v2 give v1: 2 and v2: 1.
    // A vehicle without any has no entry at all.
    QHash<QString, int> counts;
    for (const Defect &defect : std::as_const(*defects)) {
        if (DriverVehiclePresentation::isOpenDefect(defect))
            ++counts[defect.vehicleId];
    }
    // A reload starts with the old counts, carried over by _runLoad(). Equal counts mean that the
    // page already shows them and need not be rebuilt.
    if (counts == m_data->openDefectsByVehicleId)
        co_return;
    m_data->openDefectsByVehicleId = std::move(counts);
    render();
}

// The stream's lists and the dismissals both come in here, so the list and the position change
// together. keptPosition() compares the old list with the new one and must therefore run before
// either member is replaced.
void DriverHomeScreen::showNotifications(const QList<DriverNotification> &notifications)
{
    const int position
        = DriverNotificationBanner::keptPosition(m_notifications, m_bannerPosition, notifications);
    // The stream hands over its list again each time it asks; the same list at the same place
    // would only rebuild the page as it stands.
    if (notifications == m_notifications && position == m_bannerPosition)
        return;
    m_bannerPosition = position;
    m_notifications = notifications;
    render();
}

QWidget *DriverHomeScreen::buildNotificationBanner()
{
    if (m_notifications.isEmpty())
        return nullptr;
    DriverNotificationBanner::Callbacks callbacks;
    callbacks.onDismiss = [this](const DriverNotification &notification) {
        platform::runDetached(_dismissNotification(notification),
                              QStringLiteral("driver notification dismissal"));
    };
    callbacks.onDismissAll = [this] {
        platform::runDetached(_dismissAllNotifications(),
                              QStringLiteral("driver notifications dismissal"));
    };
    // The notification is marked read on the side; the page opens without waiting for it, and a
    // failure there does not stop the driver. One without a shift id is neither marked nor opened.
    callbacks.onOpenShift = [this](const DriverNotification &notification) {
        const QString shiftId = notification.shiftId.value_or(QString());
        if (shiftId.isEmpty())
            return;
        platform::runDetached(driverhomescreen::markNotificationRead(notification.id),
                              QStringLiteral("driver notification read"));
        m_router.push(AppRoutes::driverShift(shiftId));
    };
    // Until a day has been loaded there are no shifts or depots to verify an arrival against, so
    // the banner is not given this callback.
    if (m_data) {
        // The flag goes up with the tap, before the notification is marked read: a second tap
        // meanwhile would start a second fix and a second verification.
        callbacks.onConfirmArrival = [this](const DriverNotification &notification) {
            if (m_confirmingArrival)
                return;
            runFlagged(
                &DriverHomeScreen::m_confirmingArrival,
                [this, notification] { return _confirmArrivalFromNotification(notification); },
                QStringLiteral("arrival confirmation"));
        };
        callbacks.confirmingArrival = m_confirmingArrival;
    }
    // Only stored, not redrawn: the value is for the next banner, which render() builds from
    // scratch.
    callbacks.onPositionChanged = [this](int position) { m_bannerPosition = position; };
    return new DriverNotificationBanner(m_notifications, m_bannerPosition, std::move(callbacks));
}

QCoro::Task<> DriverHomeScreen::_dismissNotification(DriverNotification notification)
{
    QPointer<DriverHomeScreen> self(this);
    try {
        DriverNotificationService service;
        co_await service.markRead(notification.id);
    } catch (const std::exception &) {
        // The banner stays as it was.
        co_return;
    }
    if (!self)
        co_return;
    // The server comes first: the entry leaves the list only after markRead() has succeeded. The
    // list is taken as it stands after the wait, so entries the stream brought meanwhile are kept.
    QList<DriverNotification> remaining = m_notifications;
    remaining.removeIf(
        [&notification](const DriverNotification &n) { return n.id == notification.id; });
    showNotifications(remaining);
}

QCoro::Task<> DriverHomeScreen::_dismissAllNotifications()
{
    QPointer<DriverHomeScreen> self(this);
    // The call below marks everything of this user, so it needs the user's id. If it fails, the
    // banner stays as it was.
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    if (!user || user->id.isEmpty())
        co_return;
    try {
        DriverNotificationService service;
        co_await service.markAllRead(user->id);
    } catch (const std::exception &) {
        co_return;
    }
    if (self)
        showNotifications({});
}

QCoro::Task<> DriverHomeScreen::_confirmArrivalFromNotification(DriverNotification notification)
{
    QPointer<DriverHomeScreen> self(this);
    if (!m_data)
        co_return;
    // A copy, because a load that settles during the waits below replaces m_data.
    const DriverHomeData data = *m_data;
    const QString shiftId = notification.shiftId.value_or(QString());
    std::optional<Shift> shift;
    for (const Shift &candidate : data.todayShifts) {
        if (!shiftId.isEmpty() && candidate.id == shiftId)
            shift = candidate;
    }
    const QString depotId = shift ? shift->depotId.value_or(QString()) : QString();
    // Verification needs one of today's shifts with the notification's id and a depot that was
    // actually read. If either is missing the flow ends here, before the notification is marked
    // read, so it stays in the banner.
    if (!shift || !data.depotsById.contains(depotId))
        co_return;
    const Depot depot = data.depotsById.value(depotId);
    try {
        DriverNotificationService service;
        co_await service.markRead(notification.id);
    } catch (const std::exception &) {
        // The arrival matters more than the banner.
    }
    if (!self)
        co_return;
    co_await confirmArrival(*shift, depot);
    // Whatever the verdict, the banner's notification is read and the home shows what is now.
    if (self)
        self->refresh();
}

QWidget *DriverHomeScreen::buildActions(const DriverHomeData &data,
                                        const std::optional<DriverHomeShiftContext> &context)
{
    const DriverHomePrimaryAction primary = DriverHomePresentation::resolvePrimaryAction(
        data.activeUsage, data.attendanceByShiftId, data.clock, data.company, data.openRunOutJobs,
        context, data.todayShifts, data.carriedVehicleIds);
    const DriverHomePrimaryAction clockOut = DriverHomePresentation::resolveClockOutAction(
        data.activeUsage, data.attendanceByShiftId, context, data.todayShifts,
        data.carriedVehicleIds);
    // One flag for both buttons. While a load, another action or an arrival confirmation runs,
    // neither can start a flow on top of it.
    const bool enabled = !m_loading && !m_busy && !m_confirmingArrival;
    auto *actions = new QWidget;
    actions->setObjectName(QStringLiteral("homeActions"));
    auto *layout = new QVBoxLayout(actions);
    layout->setContentsMargins(0, AppSpacing::xs, 0, 0);
    layout->setSpacing(10);
    bool any = false;
    if (primary.kind != DriverHomePrimaryActionKind::none && primary.label) {
        layout->addWidget(new DriverHomePrimaryActionButton(
            primary, [this, primary] { runAction(primary); }, enabled, true));
        any = true;
    }
    // Clocking out gets a button of its own only if the main one does something else. With
    // endShift as both actions there is one button; with startPlimSorra as the main one and
    // endShift as the other there are two.
    if (clockOut.kind != DriverHomePrimaryActionKind::none && clockOut.label
        && clockOut.kind != primary.kind) {
        layout->addWidget(new DriverHomePrimaryActionButton(
            clockOut, [this, clockOut] { runAction(clockOut); }, enabled, false));
        any = true;
    }
    // Null tells render() that there are no actions, so no holder is filled with an empty widget.
    if (!any) {
        delete actions;
        return nullptr;
    }
    return actions;
}

// Reloads on the step from another page to the home, not on changes that stay on it. The not-found
// page has no path and leaves m_lastRoutePath untouched, so going from the home to it and back
// does not count as a return.
void DriverHomeScreen::onRouteChanged()
{
    const QString path = driverhomescreen::routePathOf(m_router);
    if (path.isEmpty())
        return;
    const bool wasHome = m_lastRoutePath == AppRoutes::driver;
    m_lastRoutePath = path;
    if (path == AppRoutes::driver && !wasHome)
        refresh();
}

// On the not-found page the last known path decides. If no path has been seen at all, the screen
// counts as being on the home.
bool DriverHomeScreen::isOnDriverHome() const
{
    const QString path = driverhomescreen::routePathOf(m_router);
    if (!path.isEmpty())
        return path == AppRoutes::driver;
    return m_lastRoutePath.isEmpty() || m_lastRoutePath == AppRoutes::driver;
}

void DriverHomeScreen::onApplicationStateChanged(Qt::ApplicationState state)
{
    // Only a return from the background is a resume: a dialog of the app's own that opens and
    // closes moves the state between inactive and active on some platforms.
    const bool resumed = state == Qt::ApplicationActive
        && (m_lastAppState == Qt::ApplicationSuspended || m_lastAppState == Qt::ApplicationHidden);
    m_lastAppState = state;
    if (resumed && isOnDriverHome())
        refresh();
}

// Reads the day again at each tick for two ends: to notice that it differs from what is shown, and
// to have the reminders evaluated on fresh shifts. It reads for itself rather than from m_data, so
// it also works after a failed load.
QCoro::Task<> DriverHomeScreen::_pollShiftReminders()
{
    QPointer<DriverHomeScreen> self(this);
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    if (!user || user->id.isEmpty())
        co_return;
    // Each step stops once the screen has gone: the poll is the screen's, not the process's.
    try {
        CompanyService companies;
        const Company company = co_await companies.getCurrentCompany();
        if (!self)
            co_return;
        // Today's and upcoming shifts come with their attendance and their weeks' publication
        // in one round; a failed upcoming read ends the poll as it would end the evaluation.
        ShiftService shifts = ShiftService::forDriver(company);
        const DriverShiftOutlook outlook
            = co_await shifts.getTodayAndUpcomingShiftsForCurrentDriver();
        if (!self || !outlook.upcoming)
            co_return;
        const QList<Shift> upcoming = driverhomescreen::withoutCancelled(*outlook.upcoming);
        const QList<Shift> today = driverhomescreen::withoutCancelled(outlook.today);
        const QList<AttendanceRecord> records = driverhomescreen::attendanceOf(
            outlook.attendance, driverhomescreen::todayThenUpcomingIds(today, upcoming));
        const QString fingerprint = fingerprintToday(today, records);
        // The string is built just as in _load(), so it is equal when nothing has changed. Before
        // the first successful load there is nothing to compare with, and no reload is started.
        // The evaluation below goes on with the shifts read here and does not wait for the reload.
        if (!m_todayFingerprint.isEmpty() && fingerprint != m_todayFingerprint)
            refresh();
        QHash<QString, AttendanceRecord> byShift;
        for (const AttendanceRecord &record : records)
            byShift.insert(record.shiftId, record);
        co_await driverhomescreen::evaluateReminders(upcoming, byShift, today, user->id);
    } catch (const std::exception &) {
        // The next tick tries again.
    }
}

// Uses the day just loaded in place of a second read. It takes the data by value and touches no
// member, so it can run on after the screen has gone.
QCoro::Task<> DriverHomeScreen::_evaluateRemindersOf(DriverHomeData data)
{
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    if (!user || user->id.isEmpty())
        co_return;
    co_await driverhomescreen::evaluateReminders(data.upcomingShifts, data.attendanceByShiftId,
                                                 data.todayShifts, user->id);
}

void DriverHomeScreen::runAction(DriverHomePrimaryAction action)
{
    // The button is disabled while m_busy is set, but a press may still arrive from the old one.
    // Without this test it would start a second flow.
    if (m_busy || !m_data)
        return;
    // The data is copied at the press, so the flow works on the day the driver saw, even if a
    // reload replaces m_data while a dialog is open.
    runFlagged(
        &DriverHomeScreen::m_busy,
        [this, data = *m_data, pressed = std::move(action)]() mutable {
            return _handlePrimaryAction(std::move(data), std::move(pressed));
        },
        QStringLiteral("driver home action"));
}

// Raises the flag, runs the flow and lowers the flag again whether the flow returns or throws. The
// pointer to member lets m_busy and m_confirmingArrival share this. It does not test the flag;
// callers must do that first, or two flows would run and the first to end would lower the flag for
// both.
void DriverHomeScreen::runFlagged(bool DriverHomeScreen::*flag,
                                  std::function<QCoro::Task<>()> start, const QString &what)
{
    this->*flag = true;
    render();
    // The lambda captures nothing and gets everything as parameters. Parameters are moved into the
    // coroutine's frame, while captures would live in the lambda object, which is gone when this
    // function returns. Holding begin in the frame also keeps alive what the started flow has
    // captured.
    auto flow = [](QPointer<DriverHomeScreen> screen, bool DriverHomeScreen::*raised,
                   std::function<QCoro::Task<>()> begin) -> QCoro::Task<> {
        const auto lower = [&] {
            if (screen) {
                (*screen).*raised = false;
                screen->render();
            }
        };
        try {
            co_await begin();
        } catch (...) {
            // Lowered before the exception goes on, so the buttons work again. runDetached() still
            // receives the failure under its label.
            lower();
            throw;
        }
        lower();
    };
    platform::runDetached(flow(QPointer<DriverHomeScreen>(this), flag, std::move(start)), what);
}

QCoro::Task<> DriverHomeScreen::_handlePrimaryAction(DriverHomeData data,
                                                     DriverHomePrimaryAction action)
{
    // Derived from the copy made at the press, so the action meets the same shift that its button
    // was drawn for.
    const std::optional<DriverHomeShiftContext> context = data.context();
    const std::optional<Shift> shift
        = context ? std::optional<Shift>(context->shift) : std::nullopt;
    switch (action.kind) {
    case DriverHomePrimaryActionKind::none:
        break;
    case DriverHomePrimaryActionKind::startShift:
        if (shift)
            co_await _startShift(data, *shift, context->depot);
        break;
    case DriverHomePrimaryActionKind::endShift:
        // Checking out also needs an attendance record for the shift. Without a shift or a record
        // the press does nothing.
        if (shift && data.attendanceByShiftId.contains(shift->id))
            co_await _endShift(data, *shift);
        break;
    case DriverHomePrimaryActionKind::endVehicleUse:
        co_await _endVehicleUse(data);
        break;
    case DriverHomePrimaryActionKind::startPlimSorra:
        co_await _openVehicleSelection(data);
        break;
    case DriverHomePrimaryActionKind::openRunOut:
        if (action.runOutJobId && !action.runOutJobId->isEmpty())
            m_router.push(AppRoutes::driverJob(*action.runOutJobId));
        break;
    case DriverHomePrimaryActionKind::viewShift:
        if (shift)
            m_router.go(AppRoutes::driverShift(shift->id));
        break;
    }
}

// The flow is given a function to call when it needs the readings, so it does not have to know the
// screen. The QPointer is read when the flow asks, not when this is called, and is null if the
// screen has gone by then.
EndMileageFlow::AskReadings DriverHomeScreen::askEndReadings()
{
    QPointer<QWidget> self(this);
    return [self](ShiftVehicleUsage usage, Vehicle vehicle) {
        return EndMileageDialog::show(self, std::move(usage), std::move(vehicle));
    };
}

// The depot's own grace comes before the company's: with 5 minutes at the depot and a default of
// 10, the result is 5. The default applies to a shift without a depot and to one whose depot is
// not among those loaded.
int DriverHomeScreen::graceFor(const DriverHomeData &data, const Shift &shift) const
{
    const auto depot = data.depotsById.constFind(shift.depotId.value_or(QString()));
    return depot != data.depotsById.constEnd() ? depot->attendanceGraceMinutes
                                               : data.company.defaultAttendanceGraceMinutes;
}

// Asks in a fixed order: confirmation, a reason if late, then the location if one is needed. If
// any of these is withheld the flow ends before anything is sent, so giving up leaves no trace.
QCoro::Task<> DriverHomeScreen::_startShift(DriverHomeData data, Shift shift,
                                            std::optional<Depot> depot)
{
    QPointer<DriverHomeScreen> self(this);
    const QList<DepotVerificationZone> zones
        = depot ? data.zonesByDepotId.value(depot->id) : QList<DepotVerificationZone>();
    // The company's setting is not enough by itself: the depot must be known, and it or its zones
    // must have something to monitor.
    const bool geofence = data.company.geofenceEnabled && depot
        && VerificationZoneSupport::hasMonitoring(*depot, zones);
    // Either the company's rule for manual check-ins or a monitored geofence makes a location
    // necessary. With neither, the location step is skipped and manualCheckIn() gets an empty
    // location.
    const bool locationNeeded = data.company.requireLocationForManualCheckIn || geofence;
    platform::ui::ConfirmRequest question;
    question.title = QStringLiteral("Start shift?");
    question.confirmLabel = QStringLiteral("Start shift");
    if (locationNeeded && data.company.geofenceEnabled)
        question.text = QStringLiteral(
            "You must be inside the depot geofence. Your current location and time will be "
            "recorded to verify attendance for this shift.");
    else if (locationNeeded)
        question.text = QStringLiteral("Your current location and time will be recorded to "
                                       "verify your attendance for this shift.");
    else
        question.text = QStringLiteral("The current time will be recorded as your shift start.");
    const bool go = co_await m_dialogs.confirm(question);
    if (!go || !self)
        co_return;

    const int grace
        = depot ? depot->attendanceGraceMinutes : data.company.defaultAttendanceGraceMinutes;
    // Lateness is worked out twice: here from the present time, to decide whether to ask for a
    // reason, and again from the returned record for the message. Minutes spent in the dialogs can
    // make the two differ.
    const int minutesLate = AttendanceCalculator::lateMinutes(data.clock.nowLocal().instant(),
                                                              grace, shift.scheduledStart);
    std::optional<QString> reason;
    const QPointer<QWidget> host(this);
    if (minutesLate >= 1) {
        const std::optional<LateClockOutReasonSelection> selection
            = co_await LateReasonDialog::ask(host, LateReasonDialog::Kind::clockIn, minutesLate);
        if (!selection || !self)
            co_return;
        reason = selection->displayReason();
    }
    std::optional<GeoLocation> location;
    if (locationNeeded) {
        location = co_await _captureLocation();
        if (!location || !self)
            co_return;
    }
    // This only warns. The check-in is tried all the same, and its own answer decides what the
    // driver is told next.
    const ConnectivityStatusService *connectivity = driverhomescreen::connectivityOrNone();
    if (connectivity && !connectivity->isOnline())
        showMessage(QStringLiteral(
            "You appear offline. PlimSorra will not claim a successful check-in until the server "
            "confirms. Try again when connected, or wait if automatic geofence evidence is "
            "pending."));
    try {
        AttendanceService attendance;
        const AttendanceRecord record = co_await attendance.manualCheckIn(
            data.company, shift, depot, location, zones, reason);
        if (!self)
            co_return;
        const platform::DateTime started = record.actualStart.value_or(platform::Clock::nowUtc());
        const int late = AttendanceCalculator::lateMinutes(started, grace, shift.scheduledStart);
        const QString time = data.clock.formatTime(started);
        // The last place holds the plural ending: 1 gives "1 minute late" and 5 gives "5 minutes
        // late".
        showMessage(late == 0 ? QStringLiteral("Checked in at %1 — on time").arg(time)
                              : QStringLiteral("Checked in at %1 — %2 minute%3 late")
                                    .arg(time)
                                    .arg(late)
                                    .arg(late == 1 ? QString() : QStringLiteral("s")));
        refresh();
    } catch (const AttendanceException &error) {
        // Only an AttendanceException becomes a message. Anything else leaves through
        // runFlagged(), which lowers m_busy before passing it on.
        if (self)
            showMessage(error.message());
    }
}

// Gives a location or nothing. After nothing, the reason has already been shown here if the screen
// is still there, so the caller just ends its flow.
QCoro::Task<std::optional<GeoLocation>> DriverHomeScreen::_captureLocation()
{
    QPointer<DriverHomeScreen> self(this);
    const QString waiting = QStringLiteral("Getting your location…");
    co_await _showLoadingDialog(waiting);
    // The copy keeps the service alive through the wait, even if setLocationService() replaces it
    // or the screen goes.
    const std::shared_ptr<LocationService> service = m_locationService;
    std::optional<LocationResult> result;
    try {
        result = co_await service->getCurrentLocation();
    } catch (...) {
        // The driver cannot dismiss this dialog, so it must be closed before the exception leaves;
        // otherwise it would stay on screen.
        if (self)
            _hideLoadingDialog();
        throw;
    }
    if (!self)
        co_return std::nullopt;
    if (result->isSuccess()) {
        _hideLoadingDialog();
        co_return result->location();
    }
    platform::ui::DialogRequest request;
    request.title = QStringLiteral("Location needed");
    request.text = result->userMessage();
    // A settings button is added only for the errors that a settings page can mend, so the list
    // has one or two actions depending on the error.
    if (result->errorType() == LocationErrorType::permissionPermanentlyDenied)
        request.actions.append({QStringLiteral("Open Settings")});
    if (result->errorType() == LocationErrorType::serviceDisabled)
        request.actions.append({QStringLiteral("Open Location Settings")});
    request.actions.append({QStringLiteral("OK"), platform::ui::DialogActionStyle::filled});
    const std::optional<int> answer = co_await m_dialogs.ask(request);
    // The position alone does not say what was chosen: 0 is "Open Settings" after a permanent
    // denial but "OK" when that is the only action. The index is therefore turned back into its
    // label, and the texts compared here must match those added above. No value means that no
    // action was chosen.
    if (answer && *answer < request.actions.size()) {
        const QString chosen = request.actions.at(*answer).label;
        if (chosen == QStringLiteral("Open Settings"))
            co_await LocationPermissionCoordinator::openAppSettings();
        else if (chosen == QStringLiteral("Open Location Settings"))
            co_await LocationPermissionCoordinator::openLocationSettings();
    }
    if (self)
        _hideLoadingDialog();
    co_return std::nullopt;
}

// The steps come in a fixed order: confirm an early end, ask why if late, settle the vehicle use
// with its end readings, then check out. Stopping at an earlier step leaves the shift open.
QCoro::Task<> DriverHomeScreen::_endShift(DriverHomeData data, Shift shift)
{
    QPointer<DriverHomeScreen> self(this);
    const platform::DateTime now = data.clock.nowLocal().instant();
    const int minutesLate = AttendanceCalculator::lateEndMinutes(now, shift.scheduledEnd);
    const int minutesEarly = AttendanceCalculator::earlyEndMinutes(now, shift.scheduledEnd);
    if (AttendanceCalculator::requiresEarlyClockOutConfirmation(now, shift.scheduledEnd)) {
        const bool confirmed = co_await _confirmEarlyClockOut(minutesEarly, now, shift, data.clock);
        if (!confirmed || !self)
            co_return;
    }
    std::optional<LateClockOutReasonSelection> selection;
    if (minutesLate >= 1) {
        selection = co_await _promptLateClockOutReason(minutesLate);
        if (!selection || !self)
            co_return;
    }
    // Decided from the data as it was at the press, before anything is ended. The same answer
    // steers the end of use and, if the check-out fails, whether the home has to be reloaded.
    const bool keepUsage = DriverHomePresentation::shouldKeepVehicleUsageAfterClockOut(
        data.activeUsage, data.attendanceByShiftId, shift, data.todayShifts);
    try {
        const QPointer<QObject> context(this);
        const EndMileageFlow::AskReadings ask = askEndReadings();
        const ShiftVehicleUsageService usages;
        const VehicleService vehicles;
        const CheckService checks;
        const bool ended = co_await EndMileageFlow::completeOnClockOut(
            checks, data.company, context, ask, keepUsage, usages, vehicles);
        // The shift is checked out only after a true answer. On false the flow stops silently and
        // the shift stays open.
        if (!ended || !self)
            co_return;
    } catch (const ShiftVehicleUsageException &error) {
        if (self)
            showMessage(error.message());
        co_return;
    }
    try {
        AttendanceService attendance;
        const AttendanceRecord record = co_await attendance.manualCheckOut(shift, selection);
        if (!self)
            co_return;
        // The minutes come from the record the check-out returned, so the message agrees with what
        // was stored and not with this device's own reckoning.
        const QString net = HoursCalculator::formatMinutes(HoursCalculator::netMinutes(record));
        showMessage(
            record.overtimeStatus == OvertimeStatus::pending
                ? QStringLiteral("Shift completed — overtime submitted for office "
                                 "approval. Paid time is currently %1 (excluding breaks).")
                      .arg(net)
                : QStringLiteral("Shift completed — %1 worked (excluding breaks)").arg(net));
        refresh();
    } catch (const AttendanceException &error) {
        if (!self)
            co_return;
        showMessage(error.message());
        // The use may have ended already: show that, so the next press does not end it again.
        if (!keepUsage)
            refresh();
    }
}

QCoro::Task<bool> DriverHomeScreen::_confirmEarlyClockOut(int minutesEarly, platform::DateTime now,
                                                          Shift shift, CompanyClock clock)
{
    platform::ui::ConfirmRequest question;
    question.title = QStringLiteral("End shift early?");
    // One arg() call fills all three places in a single pass: the scheduled finish, how early it
    // is, and the present time. Both times are shown on the company's clock.
    question.text
        = QStringLiteral("Your shift is scheduled to finish at %1. Ending now is %2 "
                         "early.\nNow: %3")
              .arg(clock.formatTime(shift.scheduledEnd),
                   DriverHomePresentation::minutesText(minutesEarly), clock.formatTime(now));
    question.confirmLabel = QStringLiteral("End shift");
    const bool confirmed = co_await m_dialogs.confirm(question);
    co_return confirmed;
}

QCoro::Task<std::optional<LateClockOutReasonSelection>>
DriverHomeScreen::_promptLateClockOutReason(int minutes)
{
    QPointer<DriverHomeScreen> self(this);
    QList<LateClockOutReason> reasons;
    try {
        AttendanceService attendance;
        reasons = co_await attendance.listLateClockOutReasons();
    } catch (const std::exception &) {
        // Failing to read the list does not block the check-out: the dialog opens with no listed
        // reasons. An empty answer from the dialog itself, by contrast, makes _endShift() stop.
        reasons.clear();
    }
    if (!self)
        co_return std::nullopt;
    const QPointer<QWidget> host(this);
    const std::optional<LateClockOutReasonSelection> selection
        = co_await LateReasonDialog::ask(host, LateReasonDialog::Kind::clockOut, minutes, reasons);
    co_return selection;
}

// Ends only the vehicle use and leaves the shift open, whereas _endShift() takes care of both. If
// the flow answers false nothing has to be reloaded, so neither message nor refresh follows.
QCoro::Task<> DriverHomeScreen::_endVehicleUse(DriverHomeData data)
{
    QPointer<DriverHomeScreen> self(this);
    try {
        const QPointer<QObject> context(this);
        const EndMileageFlow::AskReadings ask = askEndReadings();
        const ShiftVehicleUsageService usages;
        const VehicleService vehicles;
        const CheckService checks;
        const bool ended = co_await EndMileageFlow::completeEndOfUse(checks, data.company, context,
                                                                     ask, usages, vehicles);
        if (ended && self) {
            showMessage(
                QStringLiteral("Vehicle use ended. You can End shift whenever you are ready."));
            refresh();
        }
    } catch (const ShiftVehicleUsageException &error) {
        if (self)
            showMessage(error.message());
    }
}

QCoro::Task<> DriverHomeScreen::_openVehicleSelection(DriverHomeData data)
{
    QPointer<DriverHomeScreen> self(this);
    std::optional<Shift> active;
    // The active shift is the first of today's with a check-in and no check-out. If shift a has
    // both times and shift b only a start, b is taken; if none qualifies, active stays empty.
    for (const Shift &shift : data.todayShifts) {
        const auto record = data.attendanceByShiftId.constFind(shift.id);
        if (record != data.attendanceByShiftId.constEnd() && record->actualStart
            && !record->actualEnd) {
            active = shift;
            break;
        }
    }
    // Without an active shift the lookup is made with an empty id.
    const std::optional<ShiftVehicleUsage> usage
        = DriverHomePresentation::usageForShift(data.activeUsage, active ? active->id : QString());
    PendingOperationsStore store;
    const std::optional<Json> draft = co_await store.loadWalkaroundDraft();
    if (!self)
        co_return;
    // The stored draft, the current use and the active shift together decide which page opens. The
    // draft was read across a wait, which is why the screen is tested before the router is used.
    m_router.push(WalkaroundResume::destinationForUsage(
        draft, usage, active ? std::optional<QString>(active->id) : std::nullopt));
}

// Goes through today's shifts in order and stops at the first that raised a prompt, so one load
// asks at most once. With two late shifts, the second is left to a later load that asks.
QCoro::Task<> DriverHomeScreen::_maybeAskLateClockInReason(DriverHomeData data)
{
    if (m_lateReasonPromptActive)
        co_return;
    QPointer<DriverHomeScreen> self(this);
    for (const Shift &shift : data.todayShifts) {
        const std::optional<AttendanceRecord> record = data.attendanceByShiftId.contains(shift.id)
            ? std::optional<AttendanceRecord>(data.attendanceByShiftId.value(shift.id))
            : std::nullopt;
        const bool asked = co_await _askLateClockInReasonIfNeeded(record, data, shift);
        if (asked || !self)
            co_return;
    }
}

// Answers whether a prompt was raised, not whether a reason was saved: a cancelled dialog and a
// refused save give true as well. _maybeAskLateClockInReason() relies on this to stop after one
// prompt.
QCoro::Task<bool>
DriverHomeScreen::_askLateClockInReasonIfNeeded(std::optional<AttendanceRecord> record,
                                                DriverHomeData data, Shift shift)
{
    QPointer<DriverHomeScreen> self(this);
    // The flag is tested here too, since confirmArrival() calls this directly, without the
    // caller's test. A stored reason of blanks only counts as none, so such a shift is still asked
    // about.
    if (m_lateReasonPromptActive || m_lateReasonPromptedShiftIds.contains(shift.id) || !record
        || !record->actualStart
        || !record->manualStartReason.value_or(QString()).trimmed().isEmpty())
        co_return false;
    const int minutesLate = AttendanceCalculator::lateMinutes(
        *record->actualStart, graceFor(data, shift), shift.scheduledStart);
    if (minutesLate <= 0)
        co_return false;
    // Noted before the dialog opens, so a cancelled prompt is not raised again for this shift by
    // later loads of the same screen.
    m_lateReasonPromptedShiftIds.insert(shift.id);
    m_lateReasonPromptActive = true;
    const QPointer<QWidget> host(this);
    const std::optional<LateClockOutReasonSelection> selection
        = co_await LateReasonDialog::ask(host, LateReasonDialog::Kind::clockIn, minutesLate);
    if (!self)
        co_return true;
    if (!selection) {
        m_lateReasonPromptActive = false;
        co_return true;
    }
    try {
        AttendanceService attendance;
        const QString reason = selection->displayReason();
        co_await attendance.recordLateClockInReason(shift.id, reason);
        if (self)
            refresh();
    } catch (const AttendanceException &error) {
        if (self)
            showMessage(error.message());
    } catch (...) {
        // Without this the flag would stay up after an unexpected failure, and no further late
        // prompt could open on this screen.
        if (self)
            m_lateReasonPromptActive = false;
        throw;
    }
    if (self)
        m_lateReasonPromptActive = false;
    co_return true;
}

// Holds one progress dialog at a time: a second call leaves the open one and its text as they are.
// The coroutine has nothing to wait for, so awaiting it means only that the dialog has been
// opened, not that it has closed.
QCoro::Task<> DriverHomeScreen::_showLoadingDialog(QString text)
{
    if (m_loadingDialog)
        co_return;
    auto *dialog = new driverhomescreen::HomeProgressDialog(text, this);
    m_loadingDialog = dialog;
    platform::ui::openInShell(dialog);
    co_return;
}

void DriverHomeScreen::_hideLoadingDialog()
{
    // The member is cleared first, so a second call, or one caused by the closing itself, finds
    // nothing to do. Without a dialog the cast gives null and the block is skipped.
    QPointer<QDialog> dialog = m_loadingDialog;
    m_loadingDialog.clear();
    if (auto *progress = dynamic_cast<driverhomescreen::HomeProgressDialog *>(dialog.data())) {
        // Closing goes through finish(), as the dialog refuses other ways. Deletion waits for the
        // event loop, since one of the dialog's own handlers may still be running.
        progress->finish();
        progress->deleteLater();
    }
}

QWidget *DriverHomeScreen::buildArrivalFallbackNotice(const DriverHomeData &data)
{
    const std::optional<std::pair<Depot, Shift>> target = ArrivalFallbackPolicy::resolveTarget(
        data.attendanceByShiftId, data.company, data.depotsById, data.clock.nowLocal().instant(),
        data.todayShifts, data.zonesByDepotId);
    if (!target)
        return nullptr;
    // Copied for the button's callback: data refers to the screen's current day, which a load may
    // replace before the button is pressed.
    const Depot depot = target->first;
    const Shift shift = target->second;
    // The first flag shows this notice as busy; the second disables it while one of the other
    // actions runs.
    return new DriverHomeArrivalFallbackNotice(m_confirmingArrival, !m_busy, [this, shift, depot] {
        if (m_confirmingArrival)
            return;
        runFlagged(
            &DriverHomeScreen::m_confirmingArrival,
            [this, shift, depot] { return confirmArrival(shift, depot); },
            QStringLiteral("arrival confirmation"));
    });
}

// Asks the planner with the present time at each drawing, so the notice can come or go when the
// reminder timer redraws the page, without a new load.
bool DriverHomeScreen::geofenceMonitoringExpected(const DriverHomeData &data)
{
    if (!data.company.geofenceEnabled || !data.company.attendanceEnabled)
        return false;
    const QString driverId = driverhomescreen::driverIdFor(data.todayShifts);
    if (driverId.isEmpty())
        return false;
    return !GeofenceMonitoringPlanner::plan(data.company, data.depotsById, driverId,
                                            platform::Clock::nowUtc(), data.todayShifts,
                                            data.zonesByDepotId)
                .isEmpty();
}

void DriverHomeScreen::startBackgroundCheck()
{
    // The ticket is taken before the early return below. If the permission has been withdrawn,
    // that also drops the answer of a check still under way.
    const platform::Generation::Ticket ticket = m_backgroundChecks.next();
    // Remembers the state this check is for. _runLoad() compares it with each new load to decide
    // whether another check is due.
    m_backgroundCheckedFor
        = m_data ? std::optional(m_data->geofenceReadiness.permissionState) : std::nullopt;
    if (m_backgroundCheckedFor != GeofencePermissionState::backgroundAllowed) {
        m_backgroundCheck = BackgroundCheck::none;
        return;
    }
    m_backgroundCheck = BackgroundCheck::pending;
    platform::runDetached(_runBackgroundCheck(ticket), QStringLiteral("background arrival check"));
}

QCoro::Task<> DriverHomeScreen::_runBackgroundCheck(platform::Generation::Ticket ticket)
{
    QPointer<DriverHomeScreen> self(this);
    // Copied into the frame, so the function outlives the wait even if setArrivalReadinessCheck()
    // replaces the member or the screen goes.
    const ArrivalReadinessCheck check = m_checkArrival;
    std::optional<BackgroundArrivalReadiness> answered;
    try {
        answered = co_await check();
    } catch (const std::exception &) {
        answered.reset();
    }
    if (!self || !ticket.isCurrent())
        co_return;
    // After a failure the earlier readiness stays in its member but is not used: the notice reads
    // it only in the answered state.
    m_backgroundCheck = answered ? BackgroundCheck::answered : BackgroundCheck::failed;
    if (answered)
        m_backgroundReadiness = *answered;
    render();
}

QWidget *DriverHomeScreen::buildGeofenceActionNotice(const DriverHomeData &data)
{
    if (!geofenceMonitoringExpected(data))
        return nullptr;
    // Two sources feed the message. Without background permission it is the readiness found by the
    // load; with it, the answer of the separate background check takes over below.
    BackgroundArrivalReadiness readiness = data.arrivalReadiness;
    if (data.geofenceReadiness.permissionState == GeofencePermissionState::backgroundAllowed) {
        // Monitoring runs; only the notice's own check can tell what still stops it with the
        // app closed, and while it has not told, there is nothing to say.
        if (m_backgroundCheck != BackgroundCheck::answered)
            return nullptr;
        readiness = m_backgroundReadiness;
        if (readiness.alwaysAllowed && readiness.batteryUnrestricted
            && readiness.preciseLocationEnabled)
            return nullptr;
    }
    return new DriverHomeGeofenceNotice(
        driverHomeGeofenceMessage(readiness), m_fixingGeofence, [this] {
            if (m_fixingGeofence)
                return;
            platform::runDetached(_fixGeofence(), QStringLiteral("geofence permissions"));
        });
}

// Asks for the permissions first, then checks what is still missing, and opens the settings only
// if something is. The flag stays up throughout, so a second press on "Enable" does nothing.
QCoro::Task<> DriverHomeScreen::_fixGeofence()
{
    QPointer<DriverHomeScreen> self(this);
    m_fixingGeofence = true;
    render();
    const ArrivalReadinessCheck check = m_checkArrival;
    const QPointer<DriverGeofenceController> geofence = m_geofence;
    try {
        co_await BackgroundArrivalPermissionService::ensure();
        if (geofence)
            co_await geofence->requestPermissions();
        const BackgroundArrivalReadiness after = co_await check();
        if (!after.alwaysAllowed || !after.batteryUnrestricted || !after.preciseLocationEnabled)
            co_await BackgroundArrivalPermissionService::openFixSettings(after);
    } catch (...) {
        // Lowered on failure too; otherwise the notice would stay busy and its button would be
        // dead for as long as the screen lives.
        if (self) {
            m_fixingGeofence = false;
            render();
        }
        throw;
    }
    if (!self)
        co_return;
    // Started directly, because _runLoad() repeats the check only when the permission state has
    // changed. A fix may have mended the battery or precise-location setting while that state
    // stayed the same, and the old answer would then keep the notice up.
    startBackgroundCheck();
    refresh();
    m_fixingGeofence = false;
    render();
}

// Does not raise or test m_confirmingArrival itself. Both ways in, the notice and the notification
// banner, run it through runFlagged(), and a new caller must do the same to keep two verifications
// from overlapping.
QCoro::Task<> DriverHomeScreen::confirmArrival(Shift shift, Depot depot)
{
    QPointer<DriverHomeScreen> self(this);
    if (!m_data)
        co_return;
    // The verification and the question after it work on one copy of the day, whatever loads
    // settle in between.
    const DriverHomeData data = *m_data;
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    const QString driverId = user ? user->id : shift.driverId;
    ArrivalVerificationService verifier(AttendanceService(), m_locationService);
    const QString waiting = QStringLiteral("Confirming your arrival…");
    co_await _showLoadingDialog(waiting);
    const std::optional<AttendanceRecord> loaded = data.attendanceByShiftId.contains(shift.id)
        ? std::optional<AttendanceRecord>(data.attendanceByShiftId.value(shift.id))
        : std::nullopt;
    const QList<DepotVerificationZone> zones = data.zonesByDepotId.value(depot.id);
    ArrivalVerificationOutcome outcome;
    try {
        outcome = co_await verifier.verifyArrivalWithLocationFeedback(data.company, depot, driverId,
                                                                      loaded, shift, zones);
    } catch (...) {
        // Closed on failure as well, since the driver has no means of dismissing the progress
        // dialog.
        if (self)
            _hideLoadingDialog();
        throw;
    }
    if (!self)
        co_return;
    _hideLoadingDialog();
    switch (outcome.status) {
    case ArrivalVerificationStatus::checkedIn:
    case ArrivalVerificationStatus::alreadyCheckedIn: {
        showMessage(outcome.message);
        // The outcome's record is the newer one. The record loaded before serves only when the
        // outcome brings none.
        const std::optional<AttendanceRecord> record
            = outcome.attendance ? outcome.attendance : loaded;
        // Asked here because the refresh that follows does not raise the late prompt. The home is
        // reloaded whatever the driver answers.
        co_await _askLateClockInReasonIfNeeded(record, data, shift);
        if (self)
            refresh();
        break;
    }
    case ArrivalVerificationStatus::poorAccuracy:
        co_await _showArrivalRetryDialog(outcome.message);
        break;
    case ArrivalVerificationStatus::permissionDenied:
        // The verifier has to live up to this point: its last location error tells a permanent
        // denial from one that can still be asked about again.
        co_await _showArrivalPermissionDialog(verifier.lastLocationError());
        break;
    case ArrivalVerificationStatus::locationUnavailable:
        if (verifier.lastLocationError() == LocationErrorType::serviceDisabled)
            co_await _showLocationServicesDialog();
        else
            showMessage(outcome.message);
        break;
    case ArrivalVerificationStatus::outsideGeofence:
    case ArrivalVerificationStatus::notEligible:
    case ArrivalVerificationStatus::pendingAdditionalEvidence:
    case ArrivalVerificationStatus::error:
        showMessage(outcome.message);
        break;
    }
}

QCoro::Task<> DriverHomeScreen::_showArrivalRetryDialog(QString message)
{
    const QString title;
    const QString again = QStringLiteral("Try again");
    co_await m_dialogs.message(title, message, again);
}

QCoro::Task<> DriverHomeScreen::_showLocationServicesDialog()
{
    platform::ui::DialogRequest request;
    request.title = QStringLiteral("Location Services are off");
    request.actions = {{QStringLiteral("Open Location Settings")},
                       {QStringLiteral("OK"), platform::ui::DialogActionStyle::filled}};
    const std::optional<int> answer = co_await m_dialogs.ask(request);
    // 0 is the settings action. "OK" gives 1 and a dialog closed without a choice gives no value,
    // and neither of them opens anything.
    if (answer == 0)
        co_await LocationPermissionCoordinator::openLocationSettings();
}

QCoro::Task<> DriverHomeScreen::_showArrivalPermissionDialog(std::optional<LocationErrorType> error)
{
    QPointer<DriverHomeScreen> self(this);
    const bool permanently = error == LocationErrorType::permissionPermanentlyDenied;
    platform::ui::DialogRequest request;
    request.title = QStringLiteral("Location permission required");
    request.actions = {{QStringLiteral("Open Settings")},
                       {permanently ? QStringLiteral("Cancel") : QStringLiteral("OK"),
                        platform::ui::DialogActionStyle::filled}};
    const std::optional<int> answer = co_await m_dialogs.ask(request);
    if (answer == 0)
        co_await LocationPermissionCoordinator::openAppSettings();
    // After a permanent denial the system will not ask again, so the flow ends with the settings
    // page or a cancel. In the other cases the permission is requested next, whichever button was
    // pressed, and the home reloads if it is granted.
    if (permanently || !self)
        co_return;
    const LocationPermissionState granted
        = co_await LocationPermissionCoordinator::ensurePermission(
            LocationAccessPurpose::foregroundFix);
    if (self
        && (granted == LocationPermissionState::whenInUse
            || granted == LocationPermissionState::always))
        refresh();
}

void DriverHomeScreen::showMessage(const QString &text)
{
    // Shown on the window instead of in the column, so the next render() does not sweep the
    // message away.
    platform::ui::showTransientMessage(window(), text);
}
