/*
 * Keeps geofence monitoring and automatic attendance in step with the signed-in driver. The centre
 * is reconcile, which loads the driver's context, plans depots, registers them, saves a snapshot,
 * replays queued events, drains the outbox and arms two timers. Session changes, app resume,
 * reconnection, region events and the timers start detached coroutines, so several can overlap at
 * any co_await. They share m_plans and the monitoring flags, and work begun for one driver is
 * dropped by testing a StillCurrent ticket after waits. Code added after a wait needs that test
 * before it touches shared state or storage.
 */
#include "app/driver_geofence_controller.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <algorithm>
#include <exception>

#include "app/app_session.h"
#include "attendance/geofence_monitor_snapshot.h"
#include "attendance/geofence_monitoring_planner.h"
#include "attendance/location_service.h"
#include "backend/connectivity_status_service.h"
#include "platform/async/detached.h"
#include "platform/time/clock.h"
#include "sites/monitored_geofence_region.h"

namespace {

Q_LOGGING_CATEGORY(lcGeofenceController, "plimsorra.attendance.controller")

// The states that never prompt: granted already, refused for good, or no monitoring at all.
bool neverPrompts(GeofencePermissionState state)
{
    return state == GeofencePermissionState::backgroundAllowed
        || state == GeofencePermissionState::permanentlyDenied
        || state == GeofencePermissionState::unsupportedPlatform;
}

// Foreground permission is enough to register, although it is not among the states in
// neverPrompts, so the driver can still be asked once for more.
bool allowsRegistering(GeofencePermissionState state)
{
    return state == GeofencePermissionState::backgroundAllowed
        || state == GeofencePermissionState::foregroundOnly;
}

// An unsupported platform is on neither this list nor the one above: reconcile registers nothing
// there, while reconcileForegroundAttendance still goes ahead.
bool refusesLocation(GeofencePermissionState state)
{
    return state == GeofencePermissionState::denied
        || state == GeofencePermissionState::permanentlyDenied
        || state == GeofencePermissionState::servicesOff
        || state == GeofencePermissionState::restricted;
}

// Used by _session when no session function was injected.
GeofenceSessionView appSessionView()
{
    const AppSession &session = AppSession::instance();
    return GeofenceSessionView{session.authState() == SessionAuthState::signedIn,
                               session.currentUser(), session.needsWorkplaceSelection()};
}

QList<Shift> shiftsAtDepot(const QList<Shift> &shifts, const QString &depotId)
{
    QList<Shift> atDepot;
    for (const Shift &shift : shifts) {
        // A shift without a depot never matches, because an empty optional is unequal to any
        // value.
        if (shift.depotId == depotId)
            atDepot.append(shift);
    }
    return atDepot;
}

// Both planning calls build their extras here, so background registration and the foreground check
// plan from the same kinds of input.
GeofenceMonitoringPlanner::Extras extrasOf(const GeofenceAttendanceContext &context)
{
    return GeofenceMonitoringPlanner::Extras{context.clockOutZones, context.jobTypes,
                                             context.openRunOuts};
}

} // namespace

// Created on first use and never deleted, so its timers and connections are not torn down during
// static destruction at exit.
DriverGeofenceController &DriverGeofenceController::instance()
{
    static DriverGeofenceController *controller = new DriverGeofenceController();
    return *controller;
}

AppBootstrap::OptionalStep DriverGeofenceController::startupStep()
{
    AppBootstrap::OptionalStep step;
    step.service = QStringLiteral("geofence_monitoring");
    // The lambda captures nothing on purpose of lifetime: a coroutine lambda's captures live in
    // the closure object, not in the coroutine's frame.
    step.run = []() -> QCoro::Task<> { co_await DriverGeofenceController::instance().start(); };
    return step;
}

DriverGeofenceController::DriverGeofenceController(QObject *parent)
    : DriverGeofenceController(Dependencies{}, parent)
{ }

// Dependencies left empty get defaults: the platform's geofence service, the app-wide session and
// the standard background permission request. The event handler and the outbox processor are both
// built from the same handler dependency.
DriverGeofenceController::DriverGeofenceController(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_service(dependencies.service
                    ? std::move(dependencies.service)
                    : std::shared_ptr<GeofenceService>(createDefaultGeofenceService()))
    , m_handler(dependencies.handler)
    , m_processor(dependencies.handler)
    , m_session(std::move(dependencies.session))
    , m_ensureBackgroundPermission(std::move(dependencies.ensureBackgroundPermission))
{
    if (!m_ensureBackgroundPermission)
        m_ensureBackgroundPermission = [] { return BackgroundArrivalPermissionService::ensure(); };
    // Fires once per arming; _onShiftBoundary arms it again when its work is done.
    m_shiftBoundary.setSingleShot(true);
    connect(&m_shiftBoundary, &platform::Timer::timeout, this, [this] {
        if (m_shiftBoundaryWork)
            m_shiftBoundaryWork();
    });
    m_onSitePoll.setInterval(onSitePollInterval);
    connect(&m_onSitePoll, &platform::Timer::timeout, this, [this] {
        // The timer keeps running while detached; just the work of that tick is skipped.
        if (m_lifecycle != AppLifecycleState::detached)
            platform::runDetached(_foregroundAttendance(QStringLiteral("on_site_poll")),
                                  QStringLiteral("Geofence on-site poll"));
    });
    // Remembered now, so a later session signal for the same driver does not count as a change and
    // cancel running work.
    m_sessionKey = _sessionKey(_session());
}

DriverGeofenceController::~DriverGeofenceController() = default;

GeofenceSessionView DriverGeofenceController::_session() const
{
    return m_session ? m_session() : appSessionView();
}

// Driver "d7" at company "c2" gives "d7|c2", so moving to another company changes the key as much
// as another driver does. Anyone who is not a signed-in driver gets the empty key.
QString DriverGeofenceController::_sessionKey(const GeofenceSessionView &view)
{
    if (!view.isSignedInDriver())
        return QString();
    return view.user->id + QLatin1Char('|') + view.user->companyId;
}

// The ticket is taken at the moment of the call and held by value. Callers take it right after
// reading the session, with no wait in between, so that it stands for the driver they have just
// read.
StillCurrent DriverGeofenceController::_stillCurrent() const
{
    const platform::Generation::Ticket ticket = m_generation.ticket();
    return [ticket] { return ticket.isCurrent(); };
}

void DriverGeofenceController::onSessionChanged()
{
    const QString key = _sessionKey(_session());
    // Session signals that leave driver and company alone still reconcile, but they do not
    // invalidate work in progress.
    if (key != m_sessionKey) {
        m_sessionKey = key;
        // Advanced before reconcile starts, so the new run takes a fresh ticket while runs for the
        // previous driver find theirs out of date.
        m_generation.advance();
    }
    platform::runDetached(reconcile(QStringLiteral("session")),
                          QStringLiteral("Geofence reconcile on session change"));
}

// May be called again: the flags and the stored connection keep each signal connected once, and a
// repeated call amounts to another reconcile. That is awaited, so its exception reaches the
// caller.
QCoro::Task<> DriverGeofenceController::start()
{
    if (!m_lifecycleObserverRegistered)
        m_lifecycleObserverRegistered = true; // the UI layer forwards lifecycle changes
    if (!m_sessionListenerRegistered) {
        // An injected session function replaces AppSession, so its signal is left unconnected and
        // onSessionChanged has to be called from elsewhere.
        if (!m_session)
            connect(&AppSession::instance(), &AppSession::changed, this,
                    &DriverGeofenceController::onSessionChanged);
        m_sessionListenerRegistered = true;
    }
    if (!m_onlineConnection) {
        m_onlineConnection
            = connect(&ConnectivityStatusService::instance(),
                      &ConnectivityStatusService::onlineChanged, this, [this](bool online) {
                          if (online)
                              platform::runDetached(_drainOutboxDetached(),
                                                    QStringLiteral("Geofence outbox on reconnect"));
                      });
    }
    co_await reconcile(QStringLiteral("start"));
}

// The state is stored for the on-site poll, and resuming starts four independent tasks. None waits
// for another, so their steps can interleave.
void DriverGeofenceController::onLifecycleStateChanged(AppLifecycleState state)
{
    m_lifecycle = state;
    if (state != AppLifecycleState::resumed)
        return;
    platform::runDetached(reconcile(QStringLiteral("resume")),
                          QStringLiteral("Geofence reconcile on resume"));
    // reconcile replays the same queue; m_replayingPendingEvents makes whichever comes second
    // return at once.
    platform::runDetached(_drainPendingEvents(), QStringLiteral("Geofence pending events"));
    platform::runDetached(_drainOutboxDetached(), QStringLiteral("Geofence outbox on resume"));
    platform::runDetached(_foregroundAttendance(QStringLiteral("resume")),
                          QStringLiteral("Geofence foreground attendance on resume"));
}

// Reasons starting with "push_" read the permission state without asking, so a run set off by a
// push shows no prompt. Others, such as "resume" or "start", may prompt.
QCoro::Task<GeofenceReadiness> DriverGeofenceController::_readinessFor(QString reason)
{
    if (reason.startsWith(QLatin1String("push_"))) {
        const GeofenceReadiness current = co_await m_service->getReadiness();
        co_return current;
    }
    const GeofenceReadiness prompted = co_await promptForLocationPermissionIfNeeded();
    co_return prompted;
}

// Has three endings besides the full run: nobody to monitor, no plans, and no permission. Each
// leaves timers, snapshot and flags matching that state. The reason does not alter the steps; it
// decides whether the driver may be prompted.
QCoro::Task<> DriverGeofenceController::reconcile(QString reason)
{
    const GeofenceSessionView session = _session();
    if (!session.isSignedInDriver()) {
        // Timers and plans are cleared before the first wait, so no tick can act on them while the
        // stop is in progress.
        _cancelShiftBoundary();
        m_onSitePoll.stop();
        m_plans.clear();
        m_monitoringStarted = false;
        // The signed-out driver's markers and snapshot go whatever the platform makes of the
        // stop: left behind, the background would act on them for nobody.
        const StopOutcome stopped = co_await _stopMonitoring();
        co_await m_guard.clearAll();
        co_await m_snapshots.clear();
        // Reported only after the clean-up, so a failed stop is still visible to the caller.
        if (stopped.failure)
            std::rethrow_exception(stopped.failure);
        co_return;
    }
    const StillCurrent current = _stillCurrent();
    const QString driverId = session.user->id;
    const GeofenceAttendanceContext context = co_await m_loader.load(driverId);
    if (!current())
        co_return;

    // One instant serves both the planning and the snapshot's savedAt, so the two agree.
    const platform::DateTime now = platform::Clock::nowUtc();
    const QList<MonitoredDepotPlan> plans = GeofenceMonitoringPlanner::plan(
        context.company, context.depotsById, driverId, now, context.shifts, context.zonesByDepotId,
        extrasOf(context));
    // Published before registration, so that region events arriving during the waits below are
    // resolved against the new plans.
    m_plans = plans;

    if (plans.isEmpty()) {
        _cancelShiftBoundary();
        m_onSitePoll.stop();
        // Clearing the flag makes the next run that has plans start the service again.
        m_monitoringStarted = false;
        // A snapshot of plans that no longer exist must not outlive a failed stop either.
        const StopOutcome stopped = co_await _stopMonitoring();
        if (!current())
            co_return;
        co_await m_snapshots.clear();
        if (stopped.failure)
            std::rethrow_exception(stopped.failure);
        const GeofenceReadiness readiness = co_await m_service->getReadiness();
        if (!current())
            co_return;
        co_await _recordDiagnostics(driverId, context.company, plans, readiness, noPlansSummary);
        co_return;
    }

    // Asked for after the plans are known, so a driver with nothing to monitor is not prompted.
    const GeofenceReadiness readiness = co_await _readinessFor(reason);
    if (!current())
        co_return;
    GeofenceMonitorSnapshot snapshot;
    snapshot.driverId = driverId;
    snapshot.company = context.company;
    snapshot.plans = plans;
    snapshot.attendance = context.attendanceByShiftId;
    snapshot.savedAt = now;

    // Without permission the plans are still saved, but registration, replay and the timers are
    // skipped. The on-site poll is stopped, as an earlier run may have left it going.
    if (!allowsRegistering(readiness.permissionState)) {
        co_await m_snapshots.save(snapshot);
        if (!current())
            co_return;
        m_onSitePoll.stop();
        co_await _recordDiagnostics(driverId, context.company, plans, readiness,
                                    permissionRequiredSummary);
        co_return;
    }

    co_await m_service->registerMonitoringPlans(plans);
    // A sign-out or a change of driver during the registration has cleared the snapshot: this
    // driver's plans must not come back into it.
    if (!current())
        co_return;
    co_await m_snapshots.save(snapshot);
    if (!current())
        co_return;
    // Monitoring is started again after any stop: a service that stopped drops the events of
    // regions registered later, and the one subscription alone would never see them.
    if (!m_monitoringStarted || !m_events) {
        // Set before the wait, so an overlapping run that already has the event source does not
        // start the service a second time. Before the first subscription two runs may both get
        // here, which the test after the wait allows for.
        m_monitoringStarted = true;
        GeofenceEventSource *source = co_await m_service->startMonitoring();
        // Checked again after the wait, so the subscription exists once.
        if (!m_events && source) {
            m_events = source;
            m_eventConnection
                = connect(source, &GeofenceEventSource::eventOccurred, this,
                          [this](const GeofenceEvent &event) {
                              platform::runDetached(handleRegionEvent(event),
                                                    QStringLiteral("Geofence region event"));
                          });
        }
    }
    if (!current())
        co_return;
    // Replay precedes the outbox drain, so anything the replayed events add to the outbox is sent
    // in the same pass.
    co_await _drainPendingEvents();
    if (!current())
        co_return;
    co_await _drainOutbox();
    if (!current())
        co_return;
    // A driver who was on site before the regions were registered may cause no entry event, so
    // presence is checked directly.
    co_await _alreadyInsideCheck(context.company);
    if (!current())
        co_return;
    _restartOnSitePoll();
    _scheduleShiftBoundary(context.attendanceByShiftId, context.company, plans);
    co_await _recordDiagnostics(
        driverId, context.company, plans, readiness,
        QStringLiteral("Monitoring registered for %1 depot(s).").arg(plans.size()));
}

// Returns how many outcomes the handler reported, and 0 on every early exit. It plans afresh from
// its own load and leaves m_plans, the snapshot and the registrations untouched, so it can run
// beside reconcile.
QCoro::Task<int>
DriverGeofenceController::reconcileForegroundAttendance(QString reason,
                                                        std::optional<GeofenceSites> known)
{
    const GeofenceSessionView session = _session();
    if (!session.isSignedInDriver())
        co_return 0;
    const StillCurrent current = _stillCurrent();
    const QString driverId = session.user->id;
    const GeofenceAttendanceContext context = co_await m_loader.load(driverId, std::move(known));
    const GeofenceReadiness readiness = co_await _readinessFor(reason);
    // The ticket is tested after both waits, since the session may have changed during the load or
    // while a permission prompt was open.
    if (!current() || refusesLocation(readiness.permissionState))
        co_return 0;
    const QList<MonitoredDepotPlan> plans = GeofenceMonitoringPlanner::plan(
        context.company, context.depotsById, driverId, platform::Clock::nowUtc(), context.shifts,
        context.zonesByDepotId, extrasOf(context));
    if (plans.isEmpty())
        co_return 0;
    const QList<AutomaticAttendanceOutcome> verified
        = co_await m_handler.reconcileAlreadyInsideAttendance(context.attendanceByShiftId,
                                                              context.company, driverId, plans,
                                                              platform::Clock::nowUtc(), current);
    // The outbox is left alone when nothing was verified or the driver has changed, but the count
    // is returned either way.
    if (!verified.isEmpty() && current())
        co_await _drainOutbox();
    co_return static_cast<int>(verified.size());
}

QCoro::Task<GeofenceReadiness> DriverGeofenceController::promptForLocationPermissionIfNeeded()
{
    const GeofenceReadiness readiness = co_await m_service->getReadiness();
    // The flag is tested after the wait and set with no suspension in between, so of two
    // overlapping runs just one prompts. It is never reset, which limits this path to one prompt
    // in the controller's lifetime.
    if (neverPrompts(readiness.permissionState) || m_permissionRequested)
        co_return readiness;
    m_permissionRequested = true;
    const GeofenceReadiness answered = co_await m_service->requestPermissions();
    co_return answered;
}

// The explicit request ignores the once-only rule, and setting the flag first keeps the reconcile
// at the end from prompting again.
QCoro::Task<> DriverGeofenceController::requestPermissions()
{
    m_permissionRequested = true;
    co_await m_ensureBackgroundPermission();
    co_await m_service->requestPermissions();
    co_await reconcile(QStringLiteral("permission"));
}

QCoro::Task<GeofenceReadiness> DriverGeofenceController::readiness()
{
    const GeofenceReadiness current = co_await m_service->getReadiness();
    co_return current;
}

QCoro::Task<> DriverGeofenceController::_drainPendingEvents()
{
    // One replay at a time: two would hand the same queued events to the handler twice.
    if (m_replayingPendingEvents)
        co_return;
    m_replayingPendingEvents = true;
    // Clears the flag on early returns and exceptions too; if it stayed set, every later replay
    // would return at once.
    const auto replayEnded = qScopeGuard([this] { m_replayingPendingEvents = false; });
    const StillCurrent current = _stillCurrent();
    const QList<GeofenceEvent> events = co_await m_guard.pendingEvents();
    for (const GeofenceEvent &event : events) {
        if (!current())
            co_return;
        // An event is removed only after its handling has returned. If handling throws, the event
        // stays queued and is offered again at the next replay.
        co_await handleRegionEvent(event);
        // Handling may have been skipped for a driver who is gone; the event then stays queued.
        if (!current())
            co_return;
        co_await m_guard.removePendingEvent(event);
    }
}

// Drops the count, giving the result-free task that the runDetached calls here are handed.
QCoro::Task<> DriverGeofenceController::_drainOutboxDetached()
{
    co_await _drainOutbox();
}

QCoro::Task<> DriverGeofenceController::_foregroundAttendance(QString reason)
{
    co_await reconcileForegroundAttendance(std::move(reason));
}

bool DriverGeofenceController::hasSignedInDriver() const
{
    return _session().isSignedInDriver();
}

// Permission comes first so that reconcile already sees the answer. The reason is passed on
// without a move because the second call needs it as well.
QCoro::Task<> DriverGeofenceController::onDriverSessionReady(QString reason)
{
    if (!hasSignedInDriver())
        co_return;
    co_await m_ensureBackgroundPermission();
    co_await reconcile(reason);
    co_await reconcileForegroundAttendance(reason);
}

// Hands the exception back as a value because C++ forbids co_await inside a catch block, and
// callers have storage to clear before they rethrow.
QCoro::Task<DriverGeofenceController::StopOutcome> DriverGeofenceController::_stopMonitoring()
{
    StopOutcome outcome;
    try {
        co_await m_service->stopMonitoring();
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

QCoro::Task<int> DriverGeofenceController::_drainOutbox()
{
    const int confirmed = co_await m_processor.drainOutbox();
    co_return confirmed;
}

// Reloads attendance instead of taking it from the caller, since the replay and drain before it
// may have changed it.
QCoro::Task<> DriverGeofenceController::_alreadyInsideCheck(Company company)
{
    if (m_plans.isEmpty())
        co_return;
    const GeofenceSessionView session = _session();
    if (!session.isSignedInDriver())
        co_return;
    const StillCurrent current = _stillCurrent();
    // A copy of the list, because another reconcile may replace m_plans while the load is waiting.
    const QList<MonitoredDepotPlan> plans = m_plans;
    const GeofenceAttendanceContext context = co_await m_loader.load(session.user->id);
    if (!current())
        co_return;
    co_await m_handler.reconcileAlreadyInsideAttendance(
        context.attendanceByShiftId, company, session.user->id, plans, std::nullopt, current);
}

// Matches an event to a depot, first through the current plans and then by taking the region id as
// a depot id. The second way matters when m_plans is empty, for example before the first reconcile
// has planned anything.
QCoro::Task<> DriverGeofenceController::handleRegionEvent(GeofenceEvent event)
{
    const GeofenceSessionView session = _session();
    if (!session.user || session.user->role != UserRole::driver)
        co_return;
    const StillCurrent current = _stillCurrent();
    const QString driverId = session.user->id;
    const GeofenceAttendanceContext context = co_await m_loader.load(driverId);
    if (!current())
        co_return;

    // Built in memory just to use resolveEvent and never saved, so the stored snapshot remains
    // reconcile's business.
    GeofenceMonitorSnapshot snapshot;
    snapshot.driverId = driverId;
    snapshot.company = context.company;
    snapshot.plans = m_plans;
    snapshot.attendance = context.attendanceByShiftId;
    snapshot.savedAt = platform::Clock::nowUtc();
    // At this point the event's depotId field holds the id of the region, which need not be a
    // plain depot id; it is replaced further down.
    const QString regionId = event.depotId;
    const std::optional<ResolvedGeofenceEvent> resolved = snapshot.resolveEvent(event, regionId);

    std::optional<Depot> depot;
    if (resolved)
        depot = resolved->depot;
    else if (context.depotsById.contains(regionId))
        depot = context.depotsById.value(regionId);
    // An event for an unknown region ends here without an error, so a replay then removes it from
    // the queue instead of retrying it for good.
    if (!depot)
        co_return;
    const QList<DepotVerificationZone> zones
        = resolved ? resolved->verificationZones : context.zonesByDepotId.value(depot->id);
    GeofenceEvent handled = event;
    if (resolved) {
        handled = resolved->event;
    } else {
        handled.depotId = depot->id;
        // A zone id already present on the event wins over one read from the region id.
        if (!handled.verificationZoneId)
            handled.verificationZoneId = MonitoredGeofenceRegion::parseZoneId(regionId);
    }
    co_await m_handler.handleEvent(context.attendanceByShiftId,
                                   shiftsAtDepot(context.shifts, depot->id), context.company,
                                   *depot, driverId, handled, zones, context.jobTypes, current);
}

// Stopping first makes the next poll come a full interval after this reconcile, which has just
// checked presence itself.
void DriverGeofenceController::_restartOnSitePoll()
{
    m_onSitePoll.stop();
    m_onSitePoll.start();
}

void DriverGeofenceController::_cancelShiftBoundary()
{
    m_shiftBoundary.stop();
    // Dropping the work also frees the company and plans it captured.
    m_shiftBoundaryWork = nullptr;
}

// Gives the delay the timer was armed with, not the time still left.
std::optional<std::chrono::milliseconds> DriverGeofenceController::shiftBoundaryDelay() const
{
    if (!m_shiftBoundary.isActive())
        return std::nullopt;
    return m_shiftBoundary.interval();
}

// Finds the next moment a shift needs checking. For a start at 08:00 with a 30-minute early window
// the window opens at 07:30: at 07:00 the timer is set for 30 minutes plus
// boundaryDelayAfterOpening, while from 07:30 to the shift's end it uses
// boundaryDelayInsideWindow. As _onShiftBoundary arms it again, an open shift is rechecked until
// its start is recorded or it ends.
void DriverGeofenceController::_scheduleShiftBoundary(
    const QHash<QString, AttendanceRecord> &attendance, const Company &company,
    const QList<MonitoredDepotPlan> &plans)
{
    _cancelShiftBoundary();
    const platform::DateTime now = platform::Clock::nowUtc();
    std::optional<platform::DateTime> next;
    bool insideWindow = false;
    for (const MonitoredDepotPlan &plan : plans) {
        for (const Shift &shift : plan.shifts) {
            const auto record = attendance.constFind(shift.id);
            // A shift with a recorded start needs no further arrival check.
            if (record != attendance.cend() && record->actualStart)
                continue;
            const platform::DateTime opens
                = shift.scheduledStart.addMinutes(-company.earlyArrivalWindowMinutes);
            // The opening instant belongs to the window and the scheduled end does not. One open
            // shift settles the delay, so both loops stop.
            if (!now.isBefore(opens) && now.isBefore(shift.scheduledEnd)) {
                next = now;
                insideWindow = true;
                break;
            }
            // Moments already past are ignored, and the earliest one left over all plans wins.
            for (const platform::DateTime &candidate : {opens, shift.scheduledStart}) {
                if (!candidate.isBefore(now) && (!next || candidate.isBefore(*next)))
                    next = candidate;
            }
        }
        if (insideWindow)
            break;
    }
    // With no moment left the timer stays off until another reconcile arms it.
    if (!next)
        return;
    // Measured against the clock again, as the walk above may have taken a moment.
    const qint64 delayMs = next->microsecondsSince(platform::Clock::nowUtc()) / 1000;
    // A negative value means the moment passed during the walk, so it is treated like an open
    // window. Otherwise microseconds are cut to milliseconds: 1,800,000,000 gives 1,800,000, or 30
    // minutes.
    const std::chrono::milliseconds delay = delayMs < 0 || insideWindow
        ? std::chrono::milliseconds(boundaryDelayInsideWindow)
        : std::chrono::milliseconds(delayMs) + boundaryDelayAfterOpening;
    // Copies are needed because the parameters are references, which may be gone when the timer
    // fires.
    const Company captured = company;
    const QList<MonitoredDepotPlan> capturedPlans = plans;
    m_shiftBoundaryWork = [this, captured, capturedPlans] {
        platform::runDetached(_onShiftBoundary(captured, capturedPlans),
                              QStringLiteral("Geofence shift boundary"));
    };
    m_shiftBoundary.start(delay);
}

// One round of the boundary cycle: register again, check presence, reload attendance and arm the
// next round.
QCoro::Task<> DriverGeofenceController::_onShiftBoundary(Company company,
                                                         QList<MonitoredDepotPlan> plans)
{
    const GeofenceSessionView session = _session();
    if (!session.user || session.user->role != UserRole::driver)
        co_return;
    const StillCurrent current = _stillCurrent();
    if (!plans.isEmpty()) {
        try {
            co_await m_service->registerMonitoringPlans(plans);
        } catch (...) {
            // A failed registration is logged and not passed on, so the presence checks and the
            // next arming still happen.
            qCDebug(lcGeofenceController) << "Registration at a shift boundary failed";
        }
    }
    // This check works from m_plans, while registration and the next arming use the plans captured
    // with the timer.
    co_await _alreadyInsideCheck(company);
    co_await reconcileForegroundAttendance(QStringLiteral("shift_boundary"));
    // Loaded again because the checks above may have recorded a start, which takes that shift out
    // of the next boundary.
    const GeofenceAttendanceContext context = co_await m_loader.load(session.user->id);
    // Leaving here ends the cycle for a driver who is gone; the new session's reconcile arms its
    // own timer.
    if (!current())
        co_return;
    _scheduleShiftBoundary(context.attendanceByShiftId, company, plans);
}

// Shift, depot and zone count describe the first plan alone, whereas the monitor ids cover all
// plans. With no plans those first fields keep their defaults.
QCoro::Task<> DriverGeofenceController::_recordDiagnostics(QString driverId, Company company,
                                                           QList<MonitoredDepotPlan> plans,
                                                           GeofenceReadiness readiness,
                                                           QString summary)
{
    GeofenceAttendanceDiagnostic diagnostic;
    diagnostic.recordedAt = platform::Clock::nowUtc();
    diagnostic.userId = driverId;
    diagnostic.companyId = company.id;
    if (!plans.isEmpty()) {
        const MonitoredDepotPlan &first = plans.front();
        if (!first.shifts.isEmpty())
            diagnostic.shiftId = first.shifts.front().id;
        diagnostic.depotId = first.depot.id;
        diagnostic.depotName = first.depot.name;
        diagnostic.activeZoneCount = static_cast<int>(
            std::count_if(first.verificationZones.cbegin(), first.verificationZones.cend(),
                          [](const DepotVerificationZone &zone) { return zone.active; }));
    }
    diagnostic.permissionState = geofencePermissionStateName(readiness.permissionState);
    diagnostic.locationServicesEnabled = readiness.locationServicesEnabled;
    diagnostic.preciseLocationEnabled = readiness.preciseLocationEnabled;
    diagnostic.monitoringActive = readiness.monitoringActive;
    // The ids are worked out from the plans, not read back from the service.
    for (const MonitoredGeofenceRegion &region :
         GeofenceMonitoringPlanner::monitoringRegions(plans))
        diagnostic.registeredMonitorIds.append(region.id);
    diagnostic.registeredMonitorCount = static_cast<int>(diagnostic.registeredMonitorIds.size());
    diagnostic.configurationSummary = summary;
    co_await m_diagnostics.record(std::move(diagnostic));
}

QCoro::Task<> DriverGeofenceController::onRunOutCompleted()
{
    co_await reconcile(QStringLiteral("run_out_completed"));
    // Read again after reconcile, as the driver may have signed out or changed during that wait.
    const GeofenceSessionView session = _session();
    if (!session.user || session.user->role != UserRole::driver)
        co_return;
    const StillCurrent current = _stillCurrent();
    const QString driverId = session.user->id;
    const GeofenceAttendanceContext context = co_await m_loader.load(driverId);
    QList<Shift> inProgress;
    for (const Shift &shift : context.shifts) {
        const auto record = context.attendanceByShiftId.constFind(shift.id);
        // In progress means a recorded start and no recorded end; a shift without a record does
        // not count.
        if (record != context.attendanceByShiftId.cend() && record->actualStart
            && !record->actualEnd)
            inProgress.append(shift);
    }
    // The order of the tests matters: front needs a non-empty list, and the depot id must exist
    // before it is dereferenced. The first shift in progress supplies the depot for the whole
    // call.
    if (inProgress.isEmpty() || !inProgress.front().depotId
        || !context.depotsById.contains(*inProgress.front().depotId))
        co_return;
    const Depot depot = context.depotsById.value(*inProgress.front().depotId);
    const std::unique_ptr<LocationService> location = createDefaultLocationService();
    const LocationResult fix = co_await location->getCurrentLocation();
    // Success is tested before the position is read below, and the ticket because a fix can take a
    // while to arrive.
    if (!fix.isSuccess() || !current())
        co_return;
    co_await m_handler.handleRunOutCompleted(
        inProgress, context.clockOutZones, context.company, depot,
        context.zonesByDepotId.value(depot.id), fix.location()->accuracyMetres,
        fix.location()->latitude, fix.location()->longitude, driverId, context.jobTypes,
        context.openRunOuts, current);
}

QCoro::Task<> DriverGeofenceBootstrap::onDriverSessionReady(QString reason)
{
    co_await onDriverSessionReady(DriverGeofenceController::instance(), std::move(reason));
}

// The controller is taken by reference, which a coroutine does not extend, so it must live until
// the task has finished.
QCoro::Task<> DriverGeofenceBootstrap::onDriverSessionReady(DriverGeofenceController &controller,
                                                            QString reason)
{
    co_await controller.onDriverSessionReady(std::move(reason));
}
