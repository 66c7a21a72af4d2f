/*
 * Checks what a region crossing sets off while the app is in the background and while it is in
 * front. A simulated monitor raises the crossing, and the installed hook asks a predicate which
 * state applies. In the background the crossing becomes an event published on a bridge, and it is
 * either held as pending or verified against a stored snapshot; in front, only the monitor's own
 * signal fires. The bridge, connectivity service and clock are shared across the process, so the
 * fixture has to restore them after each test.
 */
#include "attendance/geofence_background_hook.h"

#include <gtest/gtest.h>

#include "attendance/geofence_event_bridge.h"
#include "attendance/geofence_monitor_snapshot_store.h"
#include "attendance/geofence_transition_guard.h"
#include "backend/connectivity_status_service.h"
#include "platform/connectivity/connectivity_monitor.h"
#include "platform/location/region_monitor.h"
#include "platform/registry/platform_services.h"
#include "platform/time/clock.h"
#include "seeded_shift_fixture.h"

namespace geofence_background_hook_test {

namespace {

using platform::DateTime;
using platform::RegionCrossing;
using testsupport::awaitTask;

const QString kDepot = QStringLiteral("5e000000-0000-4000-8000-000000000003");
const QString kShift = QStringLiteral("7a000000-0000-4000-8000-000000000003");
const QString kZone = QStringLiteral("2c000000-0000-4000-8000-000000000003");
constexpr double kLatitude = 52.2;
constexpr double kLongitude = 0.12;
const DateTime kNow = DateTime::utc(2026, 12, 15, 7, 45);

class GeofenceBackgroundHookTest : public attendancetest::SeededShiftFixture
{
protected:
    void SetUp() override
    {
        SeededShiftFixture::SetUp();
        // A frozen clock lets the tests compare the event's detection time exactly.
        platform::Clock::setFixedNow(kNow);
        platform::PlatformServices::setConnectivity(
            std::make_shared<platform::ScriptedConnectivityMonitor>());
        // Reset after the scripted monitor is in place, so an instance left from before does not
        // carry on with the earlier one.
        ConnectivityStatusService::resetInstance();
        seedYard({kDepot, kShift, kLatitude, kLongitude, true, QStringLiteral("East yard")});
        // A wake-up in the background has the backend client's sign-in but no session user.
        session.user.reset();
        session.membership.reset();
        // The connection is kept because both its ends are the bridge, which outlives the fixture.
        // Left connected, the lambda would append to a destroyed test object.
        bridged
            = QObject::connect(&GeofenceEventBridge::instance(), &GeofenceEventBridge::published,
                               &GeofenceEventBridge::instance(),
                               [this](const GeofenceEvent &event) { published.append(event); });
        QObject::connect(&monitor, &platform::RegionMonitor::crossed, &monitor,
                         [this](const platform::RegionCrossingReport &) { ++signalled; });
        // Depot regions use the bare depot id, while zone regions put "z:" before the zone id; the
        // first test relies on that difference.
        awaitTask(monitor.watchRegions(
            {{kDepot, kLatitude, kLongitude, 150}, {"z:" + kZone, kLatitude, kLongitude, 60}}));
        // The predicate reads the flag when a crossing happens, not at installation, so a test can
        // still switch to the foreground after this set-up.
        GeofenceBackgroundHook::install(monitor, [this] { return inBackground; });
    }
    void TearDown() override
    {
        QObject::disconnect(bridged);
        ConnectivityStatusService::resetInstance();
        platform::Clock::reset();
        SeededShiftFixture::TearDown();
    }

    platform::SimulatedRegionMonitor monitor;
    bool inBackground = true;
    int signalled = 0;
    QList<GeofenceEvent> published;
    QMetaObject::Connection bridged;
};

// No snapshot is saved here, so the event keeps the raw region id and stays pending.
TEST_F(GeofenceBackgroundHookTest, ACrossingInTheBackgroundReachesTheEntryPointAsTheRegionsEvent)
{
    struct Case
    {
        const char *name;
        QString region;
        RegionCrossing crossing;
        std::optional<QString> zoneId;
        GeofenceTransition transition;
    };
    const Case cases[] = {
        {"zone enter", "z:" + kZone, RegionCrossing::enter, kZone, GeofenceTransition::enter},
        {"depot exit", kDepot, RegionCrossing::exit, std::nullopt, GeofenceTransition::exit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The list is shared by both cases; without clearing it, the wait for exactly one event
        // would fail in the second.
        published.clear();
        // The crossing is stamped 07:44:40 with an accuracy of 7, both unlike what the event
        // should hold, so copying either through would be noticed.
        ASSERT_TRUE(monitor.crossRegion(c.region, c.crossing, kNow.addSeconds(-20), kLatitude,
                                        kLongitude, 7));
        // The event is published asynchronously, so the event loop has to run before it can be
        // inspected.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return published.size() == 1; }));

        const GeofenceEvent &event = published.front();
        EXPECT_EQ(event.depotId, c.region); // resolved to a depot only against the snapshot
        EXPECT_EQ(event.verificationZoneId, c.zoneId);
        EXPECT_EQ(event.transition, c.transition);
        EXPECT_EQ(event.detectedAt, kNow); // the wake-up's own time, as on the phones
        EXPECT_EQ(event.latitude, kLatitude);
        EXPECT_EQ(event.longitude, kLongitude);
        EXPECT_FALSE(event.accuracyMetres.has_value()); // the wake-up carries none
        // Draining also empties the pending list, which is why the second case finds only its own
        // event.
        EXPECT_EQ(awaitTask(GeofenceTransitionGuard().drainPendingEvents()),
                  QList<GeofenceEvent>{event});
    }
    EXPECT_EQ(signalled, 2); // the running app's signal still fires
}

TEST_F(GeofenceBackgroundHookTest, ABackgroundArrivalIsVerifiedFromTheStoredSnapshot)
{
    MonitoredDepotPlan plan;
    plan.depot = depot;
    plan.shifts = {shift};
    // The window runs from 06:45 to 16:45 around the fixed 07:45, so the crossing falls inside the
    // plan.
    plan.monitorFrom = kNow.addSeconds(-3600);
    plan.monitorUntil = kNow.addSeconds(9 * 3600);
    GeofenceMonitorSnapshot snapshot;
    // The session has no user at this point, so the driver and company come from the snapshot.
    snapshot.driverId = amy;
    snapshot.company = company;
    snapshot.plans = {plan};
    snapshot.savedAt = kNow;
    // Must be saved before the crossing, since the background handling reads it from storage.
    awaitTask(GeofenceMonitorSnapshotStore().save(snapshot));

    ASSERT_TRUE(monitor.crossRegion(kDepot, RegionCrossing::enter, kNow, kLatitude, kLongitude));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return published.size() == 1; }));

    // The source event id is built from the shift, not the depot, although the region crossed was
    // the depot's.
    EXPECT_EQ(sentOnceTo(QStringLiteral("verify_arrival"))["p_source_event_id"],
              ("geofence_auto_" + kShift).toStdString());
    EXPECT_TRUE(awaitTask(GeofenceTransitionGuard().hasProcessedShift(kShift)));
}

// The hook must stay out of the way in front: nothing published, nothing pending and no request
// sent.
TEST_F(GeofenceBackgroundHookTest, InTheForegroundOnlyTheRunningAppHearsTheCrossing)
{
    inBackground = false;
    ASSERT_TRUE(monitor.crossRegion(kDepot, RegionCrossing::enter));
    // Lets queued work run first, so that the checks for absence below do not pass merely because
    // it was still waiting.
    QCoreApplication::processEvents();

    EXPECT_EQ(signalled, 1);
    EXPECT_TRUE(published.isEmpty());
    EXPECT_TRUE(awaitTask(GeofenceTransitionGuard().drainPendingEvents()).isEmpty());
    EXPECT_TRUE(nothingSent());
}

} // namespace

} // namespace geofence_background_hook_test
