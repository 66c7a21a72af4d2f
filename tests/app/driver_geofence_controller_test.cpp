/*
 * Runs the driver geofence controller against a local test backend, a scripted connectivity
 * monitor and a counting wrapper around the mock geofence service. A test seeds shifts, calls
 * make() to build a service and controller for one permission state, then triggers a reconcile, a
 * start, a region event or a reconnect. Results are read back from the service counters, the
 * stored preferences, the diagnostics store and the backend's request log. The controller sees the
 * session through a callback onto the fixture's view, so a test signs the driver out by changing
 * view and then calling onSessionChanged() or reconcile(). The clock stands still at kNow, so a
 * shift's offset from it decides whether its arrival window is open.
 */
#include "app/driver_geofence_controller.h"

#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

#include "attendance/geofence_attendance_diagnostics_store.h"
#include "attendance/geofence_attendance_outbox.h"
#include "attendance/geofence_monitor_snapshot_store.h"
#include "attendance/geofence_transition_guard.h"
#include "attendance/mock_geofence_service.h"
#include "attendance/scripted_location_service.h"
#include "backend/connectivity_status_service.h"
#include "platform/connectivity/connectivity_monitor.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/registry/platform_services.h"
#include "platform/time/clock.h"
#include "support/backend/signed_in_backend_fixture.h"

namespace driver_geofence_controller_test {

namespace {

using attendancetest::ScriptedLocations;
using attendancetest::ScriptedLocationService;
using platform::DateTime;
using testsupport::awaitTask;
using testsupport::kCompany;

const QString kDepotA = QStringLiteral("5e000000-0000-4000-8000-00000000000a");
const QString kDepotB = QStringLiteral("5e000000-0000-4000-8000-00000000000b");
// Both depots are seeded at this one point, so the tests tell them apart by id and not by
// position.
constexpr double kLatitude = 51.5;
constexpr double kLongitude = -0.12;
const DateTime kNow = DateTime::utc(2026, 12, 15, 6, 0);

GeofenceReadiness readinessOf(GeofencePermissionState state)
{
    GeofenceReadiness readiness;
    readiness.permissionState = state;
    readiness.message = QStringLiteral("Test readiness.");
    return readiness;
}

// Counts what the controller asks of the service; otherwise the desktop mock.
class CountingGeofenceService final : public GeofenceService
{
public:
    explicit CountingGeofenceService(GeofenceReadiness readiness)
        : m_mock(std::make_unique<MockGeofenceService>(readiness))
    { }
    QCoro::Task<GeofenceReadiness> getReadiness() override { return m_mock->getReadiness(); }
    QCoro::Task<GeofenceReadiness> requestPermissions() override
    {
        ++permissionRequests;
        return m_mock->requestPermissions();
    }
    // The count goes up before the gate is looked at, so a test can see that a registration has
    // begun while it is still held. A gate that is already released is bypassed, because a
    // coroutine that starts to wait for a signal after it was emitted would miss it.
    QCoro::Task<> registerMonitoringPlans(QList<MonitoredDepotPlan> plans) override
    {
        ++registrations;
        if (registrationGate && !registrationGate->released)
            return gatedRegistration(std::move(plans));
        return m_mock->registerMonitoringPlans(std::move(plans));
    }
    QCoro::Task<GeofenceEventSource *> startMonitoring() override
    {
        return m_mock->startMonitoring();
    }
    QCoro::Task<> stopMonitoring() override
    {
        // Counted before the failure is chosen, so a stop that fails still shows up as an attempt.
        ++stops;
        if (failStop)
            return failedStop();
        return m_mock->stopMonitoring();
    }

    // The reference is good only until revoke(), which destroys this mock and puts another in its
    // place.
    MockGeofenceService &mock() { return *m_mock; }
    // The platform forgets a permission the user withdrew in the settings.
    void revoke(GeofencePermissionState state)
    {
        // A new mock also drops a permission that the old one granted on request. The counters
        // belong to the wrapper and keep their values.
        m_mock = std::make_unique<MockGeofenceService>(readinessOf(state));
    }

    int permissionRequests = 0;
    int registrations = 0;
    int stops = 0;
    // Set: stopping fails as a platform service may when it has lost its regions.
    bool failStop = false;
    // Set: a registration waits until the gate opens (a slow platform).
    std::shared_ptr<attendancetest::FixGate> registrationGate;

private:
    static QCoro::Task<> failedStop()
    {
        throw platform::StateError(QStringLiteral("The region monitor did not stop."));
        // Not reached, but it makes this function a coroutine. The exception is therefore held in
        // the task and thrown where the task is awaited, not out of the call to stopMonitoring().
        co_return;
    }
    QCoro::Task<> gatedRegistration(QList<MonitoredDepotPlan> plans)
    {
        // The local copy keeps the gate alive while this coroutine is suspended, even if the test
        // replaces registrationGate meanwhile. The plans are taken by value for the same reason:
        // they live in the coroutine until the gate opens.
        const std::shared_ptr<attendancetest::FixGate> gate = registrationGate;
        co_await qCoro(gate.get(), &attendancetest::FixGate::opened);
        co_await m_mock->registerMonitoringPlans(std::move(plans));
    }

    std::unique_ptr<MockGeofenceService> m_mock;
};

class DriverGeofenceControllerTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the seeding and the sign-in below rely on it.
        SignedInBackendFixture::SetUp();
        platform::Clock::setFixedNow(kNow);
        monitor = std::make_shared<platform::ScriptedConnectivityMonitor>();
        platform::PlatformServices::setConnectivity(monitor);
        // The scripted monitor is already in place when the status service is reset, so no
        // instance from an earlier test, tied to another monitor, is carried into this one.
        ConnectivityStatusService::resetInstance();
        for (const QString &depot : {kDepotA, kDepotB})
            seed(QStringLiteral("depots"),
                 Json{{"id", depot},
                      {"company_id", kCompany},
                      {"name", depot == kDepotA ? "A yard" : "B yard"},
                      {"latitude", kLatitude},
                      {"longitude", kLongitude},
                      {"automatic_attendance_enabled", true}});
        // Drivers see only the shifts of a published week; kNow is the Tuesday of this one.
        seed(
            QStringLiteral("rota_weeks"),
            Json{{"company_id", kCompany}, {"week_start_date", "2026-12-14"}, {"published", true}});
        signInAs(UserRole::driver, amy);
        // This is what the controller is told, separate from the backend's own sign-in above.
        // Clearing view.signedIn later does not end the backend session.
        view.signedIn = true;
        view.user = session.user;
    }
    void TearDown() override
    {
        // The controller goes first, while the fixture members it reads through its callbacks and
        // the status service are still there.
        controller.reset();
        ConnectivityStatusService::resetInstance();
        // The fixed time is global and would otherwise leak into tests that run afterwards.
        platform::Clock::reset();
        SignedInBackendFixture::TearDown();
    }

    // Adds a shift for amy, with both times written in UTC. With a start of kNow plus two hours
    // and the default length it runs from 08:00 to 16:00 on the same day.
    void seedShift(const char *id, const QString &depot, DateTime start, int hours = 8)
    {
        seed(QStringLiteral("shifts"),
             Json{{"id", id},
                  {"company_id", kCompany},
                  {"driver_id", amy},
                  {"depot_id", depot},
                  {"scheduled_start", start.toUtcIsoString()},
                  {"scheduled_end", start.addSeconds(hours * 3600).toUtcIsoString()}});
    }

    // Can be called again within a test: service and controller are both replaced, so the counters
    // start from zero and the controller remembers nothing, while preferences and backend rows
    // stay as they were.
    void make(GeofencePermissionState state)
    {
        service = std::make_shared<CountingGeofenceService>(readinessOf(state));
        DriverGeofenceController::Dependencies dependencies;
        dependencies.service = service;
        // The factory captures this copy of the pointer and not the fixture, so the location
        // services it creates share one script.
        const std::shared_ptr<ScriptedLocations> shared = locations;
        dependencies.handler.locationServices
            = [shared] { return std::make_unique<ScriptedLocationService>(shared); };
        // One millisecond keeps the handler's pause from slowing the tests down.
        dependencies.handler.probePause = std::chrono::milliseconds(1);
        // Evaluated at each call, so the controller sees a change to view the next time it asks,
        // without being rebuilt.
        dependencies.session = [this] { return view; };
        // Answers with default values and does not touch the service, so permissionRequests counts
        // only what reaches the service's own requestPermissions().
        dependencies.ensureBackgroundPermission = []() -> QCoro::Task<BackgroundArrivalReadiness> {
            co_return BackgroundArrivalReadiness{};
        };
        controller = std::make_unique<DriverGeofenceController>(std::move(dependencies));
    }

    // Empty both when no diagnostic was recorded and when the latest one has no summary, so a
    // comparison with an expected text fails in either case.
    std::optional<QString> summary()
    {
        const std::optional<GeofenceAttendanceDiagnostic> latest
            = awaitTask(GeofenceAttendanceDiagnosticsStore().latest());
        return latest ? latest->configurationSummary : std::nullopt;
    }

    // Looks only for the key, not at the content, which is why a test can plant a bare {} as a
    // leftover snapshot.
    bool hasSnapshot() const
    {
        return preferences->contains(GeofenceMonitorSnapshotStore::storageKey);
    }

    std::shared_ptr<platform::ScriptedConnectivityMonitor> monitor;
    std::shared_ptr<ScriptedLocations> locations = std::make_shared<ScriptedLocations>();
    std::shared_ptr<CountingGeofenceService> service;
    std::unique_ptr<DriverGeofenceController> controller;
    GeofenceSessionView view;
};

TEST_F(DriverGeofenceControllerTest, AnOfficeSessionLeavesTheControllerIdle)
{
    view.user->role = UserRole::office;
    make(GeofencePermissionState::unsupportedPlatform);
    // The on-site mark and the snapshot stand for leftovers of an earlier driver session. Planting
    // them shows that an idle start removes such state and does not merely refrain from writing
    // it.
    preferences->setBool(GeofenceTransitionGuard::onSiteKey(kDepotA), true);
    preferences->setString(GeofenceMonitorSnapshotStore::storageKey, QStringLiteral("{}"));

    awaitTask(controller->start());

    EXPECT_TRUE(nothingSent());
    EXPECT_EQ(service->registrations, 0);
    EXPECT_EQ(service->permissionRequests, 0);
    EXPECT_FALSE(service->mock().isMonitoring());
    EXPECT_FALSE(preferences->contains(GeofenceTransitionGuard::onSiteKey(kDepotA)));
    EXPECT_FALSE(hasSnapshot());
    EXPECT_FALSE(controller->shiftBoundaryDelay().has_value());
    EXPECT_FALSE(controller->isOnSitePollRunning());
    EXPECT_EQ(awaitTask(controller->reconcileForegroundAttendance(QStringLiteral("refresh"))), 0);
}

TEST_F(DriverGeofenceControllerTest, WithNothingToPlanMonitoringStopsAndTheReasonIsRecorded)
{
    make(GeofencePermissionState::backgroundAllowed);
    preferences->setString(GeofenceMonitorSnapshotStore::storageKey, QStringLiteral("{}"));

    // The depots from SetUp have automatic attendance switched on, but without a shift they yield
    // no plan. Monitoring is stopped once even though this controller never started it, which
    // covers regions left over from an earlier run.
    awaitTask(controller->reconcile(QStringLiteral("refresh")));

    EXPECT_TRUE(controller->currentPlans().isEmpty());
    EXPECT_EQ(service->stops, 1);
    EXPECT_EQ(service->registrations, 0);
    EXPECT_FALSE(hasSnapshot());
    EXPECT_FALSE(controller->shiftBoundaryDelay().has_value());
    EXPECT_FALSE(controller->isOnSitePollRunning());
    EXPECT_EQ(summary(), DriverGeofenceController::noPlansSummary);
}

TEST_F(DriverGeofenceControllerTest, TwoDepotsAreRegisteredWhenTheAppMayUseLocation)
{
    seedShift("7a000000-0000-4000-8000-0000000000a1", kDepotA, kNow.addSeconds(2 * 3600));
    seedShift("7a000000-0000-4000-8000-0000000000b1", kDepotB, kNow.addSeconds(3 * 3600));
    make(GeofencePermissionState::foregroundOnly);

    // A push trigger takes the readiness as it is, without prompting.
    awaitTask(controller->reconcile(QStringLiteral("push_shift_reminder")));

    EXPECT_EQ(controller->currentPlans().size(), 2);
    EXPECT_EQ(service->mock().registeredDepots().size(), 2);
    EXPECT_TRUE(service->mock().isMonitoring());
    EXPECT_TRUE(hasSnapshot());
    EXPECT_TRUE(controller->isOnSitePollRunning());
    EXPECT_EQ(summary(), "Monitoring registered for 2 depot(s).");
    const GeofenceAttendanceDiagnostic latest
        = *awaitTask(GeofenceAttendanceDiagnosticsStore().latest());
    EXPECT_EQ(latest.permissionState, "foregroundOnly");
    // Depot A has the earlier shift, 08:00 against 09:00 at depot B, and is the one recorded as
    // the diagnostic's depot. The list of monitor ids names both, in that order.
    EXPECT_EQ(latest.depotId, kDepotA);
    EXPECT_EQ(latest.registeredMonitorIds, (QStringList{kDepotA, kDepotB}));
}

TEST_F(DriverGeofenceControllerTest, WithoutPermissionTheSnapshotIsKeptButNothingNewIsRegistered)
{
    seedShift("7a000000-0000-4000-8000-0000000000a1", kDepotA, kNow.addSeconds(2 * 3600));
    make(GeofencePermissionState::denied);

    awaitTask(controller->reconcile(QStringLiteral("push_reminder")));

    EXPECT_EQ(service->registrations, 0);
    EXPECT_EQ(service->permissionRequests, 0); // a push trigger never prompts
    // No snapshot was planted in this test, so the one found here was written by the reconcile
    // itself, although registration was held back.
    EXPECT_TRUE(hasSnapshot());
    EXPECT_FALSE(controller->isOnSitePollRunning());
    EXPECT_EQ(summary(), DriverGeofenceController::permissionRequiredSummary);
}

TEST_F(DriverGeofenceControllerTest,
       ThePermissionPromptComesAtMostOnceAndNeverAfterAnExplicitRequest)
{
    seedShift("7a000000-0000-4000-8000-0000000000a1", kDepotA, kNow.addSeconds(2 * 3600));
    make(GeofencePermissionState::denied);
    service->revoke(GeofencePermissionState::denied);

    awaitTask(controller->reconcile(QStringLiteral("push_x")));
    EXPECT_EQ(service->permissionRequests, 0);
    // The mock grants on request, so later reconciles register.
    awaitTask(controller->reconcile(QStringLiteral("home_open")));
    awaitTask(controller->reconcile(QStringLiteral("home_open")));
    EXPECT_EQ(service->permissionRequests, 1);

    // A fresh service and controller: the count is back at 0, and the explicit request makes it 1.
    make(GeofencePermissionState::denied);
    awaitTask(controller->requestPermissions());
    EXPECT_EQ(service->permissionRequests, 1);
    // The explicit request made the mock grant the permission, so without this step the last
    // reconcile would have no cause to prompt. With the state denied again, a count that stays at
    // 1 shows that the controller itself remembers having asked.
    service->revoke(GeofencePermissionState::denied);
    awaitTask(controller->reconcile(QStringLiteral("home_open")));
    EXPECT_EQ(service->permissionRequests, 1);
}

TEST_F(DriverGeofenceControllerTest, TheShiftBoundaryTimerWakesForTheNextWindowOrSoonInsideOne)
{
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    // With the clock at 06:00, a shift at 08:00 has its window open at 07:30, which is 90 minutes
    // away; the timer adds 5 seconds and so waits 5405 seconds. A shift at 06:10 has had its
    // window open since 05:40, so the timer comes back after 30 seconds. Once the driver has
    // clocked in, no timer is expected.
    struct Case
    {
        const char *name;
        qint64 startsInSeconds;
        bool clockedIn;
        std::optional<milliseconds> delay;
    };
    // The workplace's early-arrival window is 30 minutes.
    const Case cases[] = {
        {"two hours ahead", 2 * 3600, false, milliseconds(seconds(90 * 60 + 5))},
        {"inside the window", 10 * 60, false, milliseconds(seconds(30))},
        {"already clocked in", 10 * 60, true, std::nullopt},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows from the previous case would otherwise take part in this one: its shift could
        // supply the delay, or its attendance could count as a clock-in.
        backend().clearTable(QStringLiteral("shifts"));
        backend().clearTable(QStringLiteral("attendance"));
        const QString id = QStringLiteral("7a000000-0000-4000-8000-0000000000c%1").arg(index++);
        const DateTime start = kNow.addSeconds(c.startsInSeconds);
        seedShift(id.toLatin1().constData(), kDepotA, start);
        // A row with an actual start and no end is what makes the driver count as clocked in.
        if (c.clockedIn)
            seed(QStringLiteral("attendance"),
                 Json{{"shift_id", id},
                      {"company_id", kCompany},
                      {"driver_id", amy},
                      {"scheduled_start", start.toUtcIsoString()},
                      {"scheduled_end", start.addSeconds(8 * 3600).toUtcIsoString()},
                      {"actual_start", kNow.toUtcIsoString()}});
        make(GeofencePermissionState::backgroundAllowed);
        awaitTask(controller->reconcile(QStringLiteral("refresh")));
        EXPECT_EQ(controller->shiftBoundaryDelay(), c.delay);
    }
}

TEST_F(DriverGeofenceControllerTest, ALiveArrivalIsVerifiedAndASignOutMeanwhileVerifiesNothing)
{
    const QString shiftId = QStringLiteral("7a000000-0000-4000-8000-0000000000a1");
    // Ten minutes ahead, so the shift's arrival window is already open when the event arrives at
    // kNow.
    seedShift(shiftId.toLatin1().constData(), kDepotA, kNow.addSeconds(10 * 60));
    make(GeofencePermissionState::backgroundAllowed);
    awaitTask(controller->start());
    // start() has sent requests of its own; from here on the log holds only what follows.
    backend().clearRequestLog();

    GeofenceEvent arrival;
    arrival.depotId = kDepotA;
    arrival.transition = GeofenceTransition::enter;
    arrival.detectedAt = kNow;
    arrival.latitude = kLatitude;
    arrival.longitude = kLongitude;
    arrival.accuracyMetres = 5;

    // Signed out while the event's context is loading: nothing is verified.
    QCoro::Task<> handling = controller->handleRegionEvent(arrival);
    // The handler has already been called and its task is still pending, so the change of session
    // lands in the middle of its work. It has to look at the session again after loading, or it
    // would verify an arrival for a driver who has left.
    view.signedIn = false;
    controller->onSessionChanged();
    awaitTask(std::move(handling));
    // The reconcile set off by onSessionChanged() is not awaited here, so the event loop is run
    // until its effect can be seen.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !service->mock().isMonitoring(); }));
    EXPECT_TRUE(sentTo(QStringLiteral("verify_arrival")).isEmpty());
    // The arrival must not be put aside for later either: an outbox entry or an on-site mark would
    // outlive the sign-out.
    EXPECT_TRUE(awaitTask(GeofenceAttendanceOutbox().peekAll()).isEmpty());
    EXPECT_FALSE(awaitTask(GeofenceTransitionGuard().isOnSite(kDepotA)));

    // Signed in again, the same arrival goes through under the shift's stable id.
    view.signedIn = true;
    controller->onSessionChanged();
    // The on-site poll restarts at the end of the reconcile: nothing else is running then.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return controller->isOnSitePollRunning(); }));
    EXPECT_TRUE(service->mock().isMonitoring());
    // Published through the service's event source this time, so the controller's own subscription
    // is covered as well as the handler that was called directly above.
    service->mock().events().publish(arrival);
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return awaitTask(GeofenceTransitionGuard().hasProcessedShift(shiftId)); }));
    // The id is made from the shift and not from the event, so a repeated arrival for the same
    // shift carries the same one.
    EXPECT_EQ(sentOnceTo(QStringLiteral("verify_arrival"))["p_source_event_id"],
              ("geofence_auto_" + shiftId).toStdString());
}

TEST_F(DriverGeofenceControllerTest, ComingBackOnlineDrainsTheOutbox)
{
    const QString shiftId = QStringLiteral("7a000000-0000-4000-8000-0000000000a1");
    seedShift(shiftId.toLatin1().constData(), kDepotA, kNow.addSeconds(10 * 60));
    view.user->role = UserRole::office; // idle, so only the reconnect drains
    make(GeofencePermissionState::backgroundAllowed);
    // Set before start(), so that the first connectivity check already finds no connection.
    monitor->answerChecks({platform::ConnectionKind::none});
    awaitTask(controller->start());
    // The offline state has to be reached first, since the drain hangs on the change from offline
    // to online. Without this wait the wifi report below might change nothing.
    ASSERT_TRUE(
        testsupport::pumpUntil([] { return !ConnectivityStatusService::instance().isOnline(); }));

    PendingGeofenceAttendance queued;
    queued.shiftId = shiftId;
    queued.depotId = kDepotA;
    queued.latitude = kLatitude;
    queued.longitude = kLongitude;
    queued.accuracyMetres = 5;
    queued.detectedAt = kNow;
    queued.sourceEventId = "geofence_auto_" + shiftId;
    awaitTask(GeofenceAttendanceOutbox().enqueue(queued));
    backend().clearRequestLog();

    monitor->report({platform::ConnectionKind::wifi});
    // The mark for the processed shift serves as the end signal, because the drain runs in the
    // background with no task to await.
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return awaitTask(GeofenceTransitionGuard().hasProcessedShift(shiftId)); }));
    EXPECT_TRUE(awaitTask(GeofenceAttendanceOutbox().peekAll()).isEmpty());
    EXPECT_EQ(sentTo(QStringLiteral("verify_arrival")).size(), 1);
}

TEST_F(DriverGeofenceControllerTest, ReplayedEventsFromAFailedOneOnStayQueuedForTheNextReconcile)
{
    // Outside the shift's arrival window, so each replayed enter becomes presence evidence.
    seedShift("7a000000-0000-4000-8000-0000000000a1", kDepotA, kNow.addSeconds(2 * 3600));
    make(GeofencePermissionState::backgroundAllowed);
    GeofenceTransitionGuard guard;
    // Depot A comes twice on purpose: three separate deliveries are expected at the end, so queued
    // events must not be merged by depot.
    const QString depots[] = {kDepotA, kDepotB, kDepotA};
    for (int i = 0; i < 3; ++i) {
        GeofenceEvent event;
        event.depotId = depots[i];
        event.transition = GeofenceTransition::enter;
        // The events lie ten, nine and eight minutes back, at 05:50, 05:51 and 05:52, so queue
        // order and time order agree.
        event.detectedAt = kNow.addSeconds(-60 * (10 - i));
        event.latitude = kLatitude;
        event.longitude = kLongitude;
        event.accuracyMetres = 5;
        awaitTask(guard.enqueuePendingEvent(event));
    }
    // The phone goes offline after each piece of evidence it sends and is back online by the
    // next reconcile.
    bool offline = false;
    QStringList sentFor;
    // Accepts one call and then refuses further ones until the test clears the flag. A refused
    // call throws before it is noted, so sentFor lists only evidence that was delivered.
    backend().registerRpc(QStringLiteral("submit_presence_evidence"),
                          [&offline, &sentFor](const localbackend::RpcCall &call) -> Json {
                              if (offline)
                                  throw platform::RestError(QStringLiteral("Offline."),
                                                            QStringLiteral("08006"));
                              sentFor.append(platform::json::stringAt(call.params, "p_depot_id"));
                              offline = true;
                              return Json(nullptr);
                          });
    // A missing list counts as empty, so the check does not depend on whether the key is removed
    // or left with no entries.
    const auto queued = [this] {
        return preferences->getStringList(GeofenceTransitionGuard::pendingEventsKey)
            .value_or(QStringList())
            .size();
    };

    // The first pass delivers A and fails on B, leaving B and A. The second delivers B and fails
    // on the last A, leaving one. An event may leave the queue only after its own delivery:
    // dropped earlier it would be lost, dropped later it would be sent twice.
    for (qsizetype left : {2, 1}) {
        SCOPED_TRACE(left);
        EXPECT_THROW(awaitTask(controller->reconcile(QStringLiteral("refresh"))), platform::Error);
        EXPECT_EQ(queued(), left);
        offline = false;
    }
    awaitTask(controller->reconcile(QStringLiteral("refresh")));
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(sentFor, (QStringList{kDepotA, kDepotB, kDepotA}));
}

TEST_F(DriverGeofenceControllerTest, SignOutClearsTheGuardAndTheSnapshotEvenWhenStoppingFails)
{
    seedShift("7a000000-0000-4000-8000-0000000000a1", kDepotA, kNow.addSeconds(2 * 3600));
    make(GeofencePermissionState::backgroundAllowed);
    awaitTask(controller->reconcile(QStringLiteral("refresh")));
    ASSERT_TRUE(hasSnapshot());
    // Set directly through the guard, so that there is a mark for the sign-out to clear.
    awaitTask(GeofenceTransitionGuard().markOnSite(kDepotA));
    service->failStop = true;

    view.signedIn = false;
    // Awaited directly, without onSessionChanged(), so that the error can be observed. It must
    // reach the caller, yet the clean-up checked below must have happened all the same.
    EXPECT_THROW(awaitTask(controller->reconcile(QStringLiteral("session"))), platform::Error);

    EXPECT_FALSE(hasSnapshot());
    EXPECT_FALSE(preferences->contains(GeofenceTransitionGuard::onSiteKey(kDepotA)));
    EXPECT_FALSE(controller->isOnSitePollRunning());
    EXPECT_TRUE(controller->currentPlans().isEmpty());
}

TEST_F(DriverGeofenceControllerTest, ARegistrationThatOutlivesTheDriversSessionSavesNoSnapshot)
{
    seedShift("7a000000-0000-4000-8000-0000000000a1", kDepotA, kNow.addSeconds(2 * 3600));
    make(GeofencePermissionState::backgroundAllowed);
    // Set after make(), which creates a new service without a gate.
    service->registrationGate = std::make_shared<attendancetest::FixGate>();
    QCoro::Task<> reconciling = controller->reconcile(QStringLiteral("refresh"));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return service->registrations == 1; }));

    // The driver signs out while the platform is still registering the regions.
    view.signedIn = false;
    controller->onSessionChanged();
    // The stop is seen while the registration is still held, so signing out does not wait for a
    // slow platform. Only then is the gate opened, which lets the old reconcile resume in a
    // session that has ended.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return service->stops == 1; }));
    service->registrationGate->release();
    awaitTask(std::move(reconciling));

    // The resumed reconcile has to check the session again before it saves; otherwise the driver's
    // plans would be stored after the sign-out had cleared them.
    EXPECT_FALSE(hasSnapshot());
    EXPECT_FALSE(controller->isOnSitePollRunning());
}

} // namespace

} // namespace driver_geofence_controller_test
