/*
 * Runs plimsorraGeofenceTriggered from a platform callback to its visible results. A test stores a
 * monitoring snapshot or leaves it out, awaits the call, and then reads the events published on
 * the bridge, the guard's pending queue, the attendance outbox and the requests sent to the
 * server. The fixture works through process-wide services (clock, connectivity, event bridge), so
 * what SetUp installs there has to be undone in TearDown before the next test.
 */
#include "attendance/geofence_background_processor.h"

#include <gtest/gtest.h>

#include "attendance/geofence_event_bridge.h"
#include "attendance/geofence_monitor_snapshot_store.h"
#include "attendance/geofence_transition_guard.h"
#include "attendance/scripted_location_service.h"
#include "attendance/seeded_shift_fixture.h"
#include "backend/connectivity_status_service.h"
#include "platform/connectivity/connectivity_monitor.h"
#include "platform/registry/platform_services.h"
#include "platform/time/clock.h"

namespace geofence_background_processor_test {

namespace {

using platform::DateTime;
using testsupport::awaitTask;
using testsupport::kCompany;

const QString kDepot = QStringLiteral("5e000000-0000-4000-8000-000000000002");
const QString kShift = QStringLiteral("7a000000-0000-4000-8000-000000000002");
const QString kZone = QStringLiteral("2c000000-0000-4000-8000-000000000002");
constexpr double kLatitude = 53.8;
constexpr double kLongitude = -1.55;
const DateTime kNow = DateTime::utc(2026, 12, 15, 7, 50);

// Seeds one depot with one shift and holds the clock at 07:50 UTC. Bridge events are collected in
// a list, so a test can compare what was published with what was queued.
class GeofenceBackgroundProcessorTest : public attendancetest::SeededShiftFixture
{
protected:
    void SetUp() override
    {
        SeededShiftFixture::SetUp();
        platform::Clock::setFixedNow(kNow);
        monitor = std::make_shared<platform::ScriptedConnectivityMonitor>();
        // The scripted monitor is registered before the status service is reset, so a service
        // created afterwards works from this monitor and not from an earlier one.
        platform::PlatformServices::setConnectivity(monitor);
        ConnectivityStatusService::resetInstance();
        seedYard({kDepot, kShift, kLatitude, kLongitude, true, QStringLiteral("South yard")});
        // The background context has the backend client's sign-in but no session user.
        session.user.reset();
        session.membership.reset();
        connect();
    }
    void TearDown() override
    {
        // The slot captures this fixture while the bridge is a singleton that outlives it. Without
        // the disconnect, an event in a later test would append to a destroyed list.
        QObject::disconnect(bridged);
        ConnectivityStatusService::resetInstance();
        platform::Clock::reset();
        SeededShiftFixture::TearDown();
    }

    // The calls inside are qualified with QObject because this method has the same name. The
    // handle is kept because a lambda connection can only be cut through it.
    void connect()
    {
        bridged
            = QObject::connect(&GeofenceEventBridge::instance(), &GeofenceEventBridge::published,
                               &GeofenceEventBridge::instance(),
                               [this](const GeofenceEvent &event) { published.append(event); });
    }

    // Stores one plan with the seeded depot and shift and a zone at the same coordinates. The
    // plan's window runs from 06:50 to 16:50, so the fixed time of 07:50 lies inside it.
    void saveSnapshot()
    {
        DepotVerificationZone zone;
        zone.id = kZone;
        zone.companyId = kCompany;
        zone.depotId = kDepot;
        zone.name = QStringLiteral("Gate");
        zone.latitude = kLatitude;
        zone.longitude = kLongitude;
        MonitoredDepotPlan plan;
        plan.depot = depot;
        plan.shifts = {shift};
        plan.verificationZones = {zone};
        plan.monitorFrom = kNow.addSeconds(-3600);
        plan.monitorUntil = kNow.addSeconds(9 * 3600);
        GeofenceMonitorSnapshot snapshot;
        snapshot.driverId = amy;
        snapshot.company = company;
        snapshot.plans = {plan};
        snapshot.savedAt = kNow;
        awaitTask(GeofenceMonitorSnapshotStore().save(snapshot));
    }

    // Places the callback at the depot's own coordinates and sets no accuracy, which the published
    // event must then report as absent.
    GeofenceCallbackInput callback(QStringList regions,
                                   GeofenceCallbackTransition transition
                                   = GeofenceCallbackTransition::enter)
    {
        GeofenceCallbackInput input;
        input.regionIds = std::move(regions);
        input.transition = transition;
        input.latitude = kLatitude;
        input.longitude = kLongitude;
        return input;
    }

    std::shared_ptr<platform::ScriptedConnectivityMonitor> monitor;
    QList<GeofenceEvent> published;
    QMetaObject::Connection bridged;
};

TEST_F(GeofenceBackgroundProcessorTest, EachRegionOfACallbackIsQueuedHandledAndPublishedInOrder)
{
    saveSnapshot();
    int tick = 0;
    // Every clock reading moves time on by 61 seconds (07:50:00, 07:51:01 and so on), so the two
    // regions of one callback get distinct, ordered detection times.
    platform::Clock::setNow([&tick] { return kNow.addSeconds(61 * tick++); });

    awaitTask(plimsorraGeofenceTriggered(callback({"z:" + kZone, kDepot})));

    ASSERT_EQ(published.size(), 2);
    // The published event still has the raw region id in depotId, prefix included. Only the
    // separate zone id is stripped to the bare zone.
    EXPECT_EQ(published.at(0).depotId, "z:" + kZone);
    EXPECT_EQ(published.at(0).verificationZoneId, kZone);
    EXPECT_EQ(published.at(1).depotId, kDepot);
    EXPECT_FALSE(published.at(1).verificationZoneId.has_value());
    EXPECT_TRUE(published.at(0).detectedAt.isBefore(published.at(1).detectedAt));
    EXPECT_FALSE(published.at(0).accuracyMetres.has_value());

    const QList<GeofenceEvent> pending = awaitTask(GeofenceTransitionGuard().drainPendingEvents());
    EXPECT_EQ(pending, published);
    // The first event checked the driver in. The second was a repeat the guard refused, but the
    // stored snapshot does not know of the arrival yet, so the already-inside check after it asks
    // the server once more, under the same stable id, and is told the driver is checked in.
    const QList<Json> verified = sentTo(QStringLiteral("verify_arrival"));
    ASSERT_EQ(verified.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The source id is built from the shift alone, so both requests share it, while each
        // carries the time of its own event.
        EXPECT_EQ(verified.at(i)["p_source_event_id"], ("geofence_auto_" + kShift).toStdString());
        EXPECT_EQ(verified.at(i)["p_detected_at"],
                  published.at(i).detectedAt.toUtcIsoString().toStdString());
    }
    EXPECT_TRUE(awaitTask(GeofenceTransitionGuard().hasProcessedShift(kShift)));
    EXPECT_TRUE(awaitTask(GeofenceAttendanceOutbox().peekAll()).isEmpty());
}

TEST_F(GeofenceBackgroundProcessorTest, WithoutASnapshotTheEventIsOnlyQueuedAndPublished)
{
    // No snapshot was saved, so there is no plan to match the region with a depot or shift, and no
    // request may go out.
    awaitTask(plimsorraGeofenceTriggered(callback({kDepot}, GeofenceCallbackTransition::dwell)));

    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.front().transition, GeofenceTransition::enter); // a dwell is an enter
    EXPECT_EQ(awaitTask(GeofenceTransitionGuard().drainPendingEvents()).size(), 1);
    EXPECT_TRUE(nothingSent());
}

TEST_F(GeofenceBackgroundProcessorTest, TheOutboxIsDrainedOnlyWhileOnline)
{
    saveSnapshot();
    // This arrival is put in the outbox by hand, with the same form of source id as the
    // processor's own requests.
    PendingGeofenceAttendance queued;
    queued.shiftId = kShift;
    queued.depotId = kDepot;
    queued.latitude = kLatitude;
    queued.longitude = kLongitude;
    queued.accuracyMetres = 9;
    queued.detectedAt = kNow;
    queued.sourceEventId = "geofence_auto_" + kShift;
    awaitTask(GeofenceAttendanceOutbox().enqueue(queued));

    monitor->answerChecks({platform::ConnectionKind::none});
    // The first use creates the service, and its state changes through the event loop. The test
    // therefore pumps until offline is visible before it triggers anything.
    ConnectivityStatusService::instance();
    ASSERT_TRUE(
        testsupport::pumpUntil([] { return !ConnectivityStatusService::instance().isOnline(); }));
    // An exit is the trigger here, and while offline the queued arrival must stay in the outbox
    // unsent.
    awaitTask(plimsorraGeofenceTriggered(callback({kDepot}, GeofenceCallbackTransition::exit)));
    EXPECT_TRUE(sentTo(QStringLiteral("verify_arrival")).isEmpty());
    EXPECT_EQ(awaitTask(GeofenceAttendanceOutbox().peekAll()).size(), 1);

    monitor->report({platform::ConnectionKind::wifi});
    ASSERT_TRUE(
        testsupport::pumpUntil([] { return ConnectivityStatusService::instance().isOnline(); }));
    awaitTask(plimsorraGeofenceTriggered(callback({kDepot}, GeofenceCallbackTransition::exit)));
    // One request together with an empty outbox shows that the queued arrival was delivered once
    // and then removed.
    EXPECT_EQ(sentTo(QStringLiteral("verify_arrival")).size(), 1);
    EXPECT_TRUE(awaitTask(GeofenceAttendanceOutbox().peekAll()).isEmpty());
}

} // namespace

} // namespace geofence_background_processor_test
