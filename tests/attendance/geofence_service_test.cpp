/*
 * Exercises arrival detection through the shared geofence service interface, first with the mock
 * and then with the service that watches regions on a phone. Plans go in through
 * registerMonitoringPlans, and crossings come out as eventOccurred signals on the event source
 * that startMonitoring returns. The mock tests need no fake platform services, while the region
 * tests register a scripted geolocation and a simulated region monitor, then steer and inspect
 * those same objects. Between the two groups sit tests of copying a GeofenceEvent and of its JSON
 * form.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/target_platform.h"
#include "attendance/geofence_service.h"
#include "attendance/mock_geofence_service.h"
#include "attendance/region_monitor_geofence_service.h"
#include "platform/diagnostics/test_run.h"
#include "platform/json/json.h"
#include "platform/registry/platform_services.h"
#include "platform/registry/shared_qobject.h"
#include "support/await_task.h"
#include "support/scripted_geolocation.h"

namespace {

using platform::DateTime;
using testsupport::awaitTask;

// Sets no radius, so the 150 that a region test below expects for this depot is a default from
// elsewhere. Both flags start true because the mock leaves out a depot that lacks either one.
MonitoredDepotPlan planAt(const QString &depotId, bool active = true, bool automatic = true)
{
    MonitoredDepotPlan plan;
    plan.depot.id = depotId;
    plan.depot.name = QStringLiteral("Depot ") + depotId;
    plan.depot.latitude = 50.9;
    plan.depot.longitude = -1.4;
    plan.depot.active = active;
    plan.depot.automaticAttendanceEnabled = automatic;
    Shift shift;
    shift.id = QStringLiteral("shift-") + depotId;
    plan.shifts = {shift};
    return plan;
}

// Keeps the order of the list, so the comparisons below also check the order of registration.
QStringList depotIds(const QList<Depot> &depots)
{
    QStringList ids;
    for (const Depot &depot : depots)
        ids.append(depot.id);
    return ids;
}

// The process runs as if outside the test runner while the guard lives.
class OutsideTestRunner
{
public:
    OutsideTestRunner() { qunsetenv(platform::kTestRunEnvironmentVariable); }
    // Writes "1" whatever the variable held before, so code after the guard's scope counts as
    // running under the test runner.
    ~OutsideTestRunner() { qputenv(platform::kTestRunEnvironmentVariable, "1"); }
    // A copy would set the variable again when it died, while the first guard was still meant to
    // keep it unset.
    OutsideTestRunner(const OutsideTestRunner &) = delete;
    OutsideTestRunner &operator=(const OutsideTestRunner &) = delete;
};

TEST(MockGeofenceService, TheDesktopSaysArrivalDetectionNeedsTheMobileApp)
{
    // Declared outside the inner block so that the service outlives the guard: only the factory
    // call has to see the variable unset.
    std::unique_ptr<GeofenceService> service;
    {
        OutsideTestRunner outside;
        service = createDefaultGeofenceService();
    }
    // The expectations after this branch describe the desktop answer, so a phone build has to
    // leave before them.
    if (buildTargetPlatform() == TargetPlatform::phone) {
        // The phone build watches the depots' regions itself.
        EXPECT_NE(dynamic_cast<RegionMonitorGeofenceService *>(service.get()), nullptr);
        return;
    }
    const GeofenceReadiness readiness = awaitTask(service->getReadiness());
    EXPECT_EQ(readiness.permissionState, GeofencePermissionState::unsupportedPlatform);
    EXPECT_FALSE(readiness.monitoringActive);
    EXPECT_EQ(readiness.message,
              QStringLiteral("Automatic arrival detection requires the mobile app."));
    // The location flags stay true here: the desktop answer blames the platform, not a setting the
    // user could switch on.
    EXPECT_TRUE(readiness.preciseLocationEnabled);
    EXPECT_TRUE(readiness.locationServicesEnabled);
}

TEST(MockGeofenceService, UnderTheTestRunnerTheFactoryGivesTheReadyMock)
{
    // There is no guard here, so the factory sees the test-run variable and has to pick the mock,
    // even in a phone build.
    const std::unique_ptr<GeofenceService> service = createDefaultGeofenceService();
    const GeofenceReadiness readiness = awaitTask(service->getReadiness());
    EXPECT_EQ(readiness.permissionState, GeofencePermissionState::backgroundAllowed);
    EXPECT_EQ(readiness.message, QStringLiteral("Mock geofence ready."));
}

TEST(MockGeofenceService, MonitoringTogglesOnlyTheActiveFlag)
{
    // Starts from the unsupported desktop answer, where an unwanted change of permission or
    // message would show.
    MockGeofenceService service(MockGeofenceService::desktopReadiness());
    awaitTask(service.startMonitoring());
    GeofenceReadiness readiness = awaitTask(service.getReadiness());
    EXPECT_TRUE(readiness.monitoringActive);
    EXPECT_EQ(readiness.permissionState, GeofencePermissionState::unsupportedPlatform);
    EXPECT_EQ(readiness.message, QLatin1String(kDesktopGeofenceMessage));

    awaitTask(service.stopMonitoring());
    readiness = awaitTask(service.getReadiness());
    EXPECT_FALSE(readiness.monitoringActive);
    EXPECT_EQ(readiness.permissionState, GeofencePermissionState::unsupportedPlatform);
}

TEST(MockGeofenceService, RequestingPermissionsGrantsBackgroundAccess)
{
    MockGeofenceService service(MockGeofenceService::desktopReadiness());
    awaitTask(service.startMonitoring());
    const GeofenceReadiness granted = awaitTask(service.requestPermissions());
    // Monitoring is still active from the startMonitoring call above. A grant replaces the
    // permission state and the message but must not reset that flag.
    EXPECT_EQ(granted,
              (GeofenceReadiness{GeofencePermissionState::backgroundAllowed, true,
                                 QStringLiteral("Mock permissions granted."), true, true}));
    // Asks again to show that the grant is kept in the service and not just returned once.
    EXPECT_EQ(awaitTask(service.getReadiness()), granted);
}

TEST(MockGeofenceService, RegistrationKeepsOnlyTheLatestWatchableDepots)
{
    MockGeofenceService service;
    // "off" is active without automatic attendance and "closed" is the reverse, so each fails just
    // one of the two conditions. Only "a" and "b" pass both.
    awaitTask(service.registerMonitoringPlans(
        {planAt(QStringLiteral("a")), planAt(QStringLiteral("off"), true, false),
         planAt(QStringLiteral("closed"), false, true), planAt(QStringLiteral("b"))}));
    EXPECT_EQ(depotIds(service.registeredDepots()), (QStringList{"a", "b"}));

    // The second call replaces the first list: "a" and "b" are gone, not joined by "c".
    awaitTask(service.registerMonitoringPlans({planAt(QStringLiteral("c"))}));
    EXPECT_EQ(depotIds(service.registeredDepots()), QStringList{"c"});
}

TEST(MockGeofenceService, TheStreamCarriesWhatTheTestDelivers)
{
    MockGeofenceService service;
    GeofenceEventSource *events = awaitTask(service.startMonitoring());
    // The spy listens on the source that startMonitoring returned, while the test publishes
    // through service.events(). The event arrives only if both lead to the same stream.
    QSignalSpy spy(events, &GeofenceEventSource::eventOccurred);
    GeofenceEvent event;
    event.depotId = QStringLiteral("z:gate");
    service.events().publish(event);
    // Stops the test on a wrong count, because spy.first() must not be called on an empty spy.
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.first().first().value<GeofenceEvent>(), event);
}

TEST(GeofenceEvent, CopyKeepsWhatIsNotGiven)
{
    GeofenceEvent event;
    event.depotId = QStringLiteral("z:gate");
    event.verificationZoneId = QStringLiteral("gate");
    event.transition = GeofenceTransition::exit;
    event.detectedAt = DateTime::utc(2025, 3, 3, 8, 15);
    event.latitude = 50.9;
    event.longitude = -1.4;
    event.accuracyMetres = 12;

    EXPECT_EQ(event.copyWith(), event);
    // Only depotId is named in the braces. An override that is not given means "keep the old
    // value", not "clear it".
    const GeofenceEvent moved = event.copyWith({.depotId = QStringLiteral("d1")});
    EXPECT_EQ(moved.depotId, QStringLiteral("d1"));
    EXPECT_EQ(moved.verificationZoneId, event.verificationZoneId);
    EXPECT_EQ(moved.latitude, event.latitude);
    EXPECT_EQ(moved.accuracyMetres, event.accuracyMetres);
    EXPECT_EQ(moved.transition, GeofenceTransition::exit);
    EXPECT_EQ(moved.detectedAt, event.detectedAt);
}

TEST(GeofenceEvent, JsonUsesTheFieldNamesAndReadsBack)
{
    GeofenceEvent event;
    event.depotId = QStringLiteral("d1");
    event.transition = GeofenceTransition::exit;
    event.detectedAt = DateTime::utc(2025, 3, 3, 8, 15);
    event.accuracyMetres = 12.5;
    const Json json = event.toJson();
    // Fields that were not set, here verificationZoneId, latitude and longitude, are left out
    // rather than written as null. The time is UTC text with three decimals on the seconds.
    EXPECT_EQ(platform::json::dumpString(json),
              QStringLiteral(R"({"depotId":"d1","transition":"exit",)"
                             R"("detectedAt":"2025-03-03T08:15:00.000Z","accuracyMetres":12.5})"));
    EXPECT_EQ(GeofenceEvent::fromJson(json), event);
    // The time is well formed, so it is the unknown transition "dwell" that makes fromJson return
    // nothing instead of falling back on a default.
    EXPECT_FALSE(GeofenceEvent::fromJson(
        Json{{"depotId", "d1"}, {"transition", "dwell"}, {"detectedAt", "2025-03-03T08:15:00Z"}}));
}

class RegionMonitorGeofenceServiceTest : public testing::Test
{
protected:
    // m_service is a member and so is built before SetUp runs. The tests depend on it finding
    // these services when its methods are called, not in its constructor.
    void SetUp() override
    {
        platform::PlatformServices::setGeolocation(m_location);
        platform::PlatformServices::setRegionMonitor(m_monitor);
    }

    // The fixture keeps its own share of each fake, so a test can change an answer or read the
    // watched regions after PlatformServices has received it.
    std::shared_ptr<testsupport::ScriptedGeolocation> m_location
        = std::make_shared<testsupport::ScriptedGeolocation>();
    std::shared_ptr<platform::SimulatedRegionMonitor> m_monitor
        = platform::makeSharedQObject<platform::SimulatedRegionMonitor>();
    RegionMonitorGeofenceService m_service;
};

TEST_F(RegionMonitorGeofenceServiceTest, ReadinessFollowsTheLocationPermission)
{
    struct Case
    {
        const char *name;
        bool servicesOn;
        platform::LocationPermission answer;
        GeofencePermissionState expected;
    };
    using P = platform::LocationPermission;
    using S = GeofencePermissionState;
    // The last row pairs switched-off services with a permission of always: the services win. A
    // permission that cannot be determined maps to restricted, not to denied.
    const Case cases[] = {
        {"allowed always", true, P::always, S::backgroundAllowed},
        {"allowed while in use", true, P::whileInUse, S::foregroundOnly},
        {"denied", true, P::denied, S::denied},
        {"denied for ever", true, P::deniedForever, S::permanentlyDenied},
        {"undeterminable", true, P::unableToDetermine, S::restricted},
        {"services off", false, P::always, S::servicesOff},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_location->servicesEnabled = c.servicesOn;
        m_location->permission = c.answer;
        // One service instance runs through all the rows, so each answer has to come from a fresh
        // look at the permission and not from the row before.
        const GeofenceReadiness readiness = awaitTask(m_service.getReadiness());
        EXPECT_EQ(readiness.permissionState, c.expected);
        EXPECT_EQ(readiness.message, RegionMonitorGeofenceService::messageFor(c.expected));
        EXPECT_EQ(readiness.locationServicesEnabled, c.servicesOn);
    }
}

TEST_F(RegionMonitorGeofenceServiceTest, RequestingPermissionsAsksForTheUpgradeToAlways)
{
    // Permission while in use already exists but does not cover the background, so the service
    // still has to ask. The script holds one answer, and the count of 1 shows that it asked once.
    m_location->permission = platform::LocationPermission::whileInUse;
    m_location->requestAnswers = {platform::LocationPermission::always};
    const GeofenceReadiness readiness = awaitTask(m_service.requestPermissions());
    EXPECT_EQ(readiness.permissionState, GeofencePermissionState::backgroundAllowed);
    EXPECT_EQ(m_location->permissionRequests, 1);
}

TEST_F(RegionMonitorGeofenceServiceTest, RegistersThePlannedRegionsAndDeliversTheirCrossings)
{
    MonitoredDepotPlan plan = planAt(QStringLiteral("d1"));
    plan.clockOutRegions = {{QStringLiteral("r:j1"), QStringLiteral("d1"), QStringLiteral("r:j1"),
                             51.0, -1.2, 60, QStringLiteral("Run out")}};
    awaitTask(m_service.registerMonitoringPlans({plan}));
    // One plan gives two watched regions: the depot under its own id, then the clock-out region
    // with its own centre and a radius of 60.
    EXPECT_EQ(m_monitor->watchedRegions(),
              (QList<platform::WatchedRegion>{{QStringLiteral("d1"), 50.9, -1.4, 150},
                                              {QStringLiteral("r:j1"), 51.0, -1.2, 60}}));

    GeofenceEventSource *events = awaitTask(m_service.startMonitoring());
    EXPECT_TRUE(awaitTask(m_service.getReadiness()).monitoringActive);
    QSignalSpy spy(events, &GeofenceEventSource::eventOccurred);
    const DateTime at = DateTime::utc(2025, 3, 3, 8, 15);
    EXPECT_TRUE(m_monitor->crossRegion(QStringLiteral("r:j1"), platform::RegionCrossing::exit, at,
                                       51.0, -1.2, 9));
    // An id that is not watched returns false and sends no event, which is why the spy still holds
    // just one.
    EXPECT_FALSE(m_monitor->crossRegion(QStringLiteral("unknown"), platform::RegionCrossing::exit));
    ASSERT_EQ(spy.size(), 1);
    const GeofenceEvent event = spy.first().first().value<GeofenceEvent>();
    // The event's depotId holds the id of the crossed region, "r:j1", and not "d1", the depot
    // whose plan brought the region.
    EXPECT_EQ(event.depotId, QStringLiteral("r:j1"));
    EXPECT_EQ(event.transition, GeofenceTransition::exit);
    EXPECT_EQ(event.detectedAt, at);
    EXPECT_EQ(event.accuracyMetres, 9);

    // Stopping also takes the regions off the monitor; it does more than turn the flag off.
    awaitTask(m_service.stopMonitoring());
    EXPECT_TRUE(m_monitor->watchedRegions().isEmpty());
    EXPECT_FALSE(awaitTask(m_service.getReadiness()).monitoringActive);
}

TEST_F(RegionMonitorGeofenceServiceTest, ARefusedRegistrationReachesTheCaller)
{
    // The failure is set for one call only. It has to come out of the awaited task as a
    // StateError, and the same registration then succeeds, so a refused try does not block the
    // next one.
    m_monitor->failNextCallWith(QStringLiteral("Too many regions."));
    EXPECT_THROW(awaitTask(m_service.registerMonitoringPlans({planAt(QStringLiteral("d1"))})),
                 platform::StateError);
    awaitTask(m_service.registerMonitoringPlans({planAt(QStringLiteral("d1"))}));
    EXPECT_EQ(m_monitor->watchedRegions().size(), 1);
}

} // namespace
