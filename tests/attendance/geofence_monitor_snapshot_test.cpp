/*
 * Checks how a monitoring snapshot is turned into JSON and back, how it matches raw region events
 * to depots, and how the store keeps it in the preferences. Small builders assemble one reference
 * snapshot with two plans, and the tests edit either that object or its JSON before loading it
 * again. The load is strict inside the company and the plans but lenient about stray list entries,
 * and separate tests hold each side of that line. The store tests register their own in-memory
 * preferences and need no builder beyond the reference snapshot.
 */
#include <gtest/gtest.h>

#include "attendance/geofence_monitor_snapshot.h"
#include "attendance/geofence_monitor_snapshot_store.h"
#include "platform/json/json.h"
#include "platform/registry/platform_services.h"
#include "support/await_task.h"

namespace geofence_monitor_snapshot_test {

namespace {

using platform::DateTime;
using testsupport::awaitTask;

const QString kCompany = QStringLiteral("company-1");
const QString kDriver = QStringLiteral("driver-1");

// The name is derived from the id, so depot "a" reads back as "Depot a".
Depot depot(const QString &id)
{
    Depot value;
    value.id = id;
    value.companyId = kCompany;
    value.name = QStringLiteral("Depot ") + id;
    value.latitude = 50.9;
    value.longitude = -1.4;
    value.automaticAttendanceEnabled = true;
    return value;
}

// The radius of 60 is set explicitly because the round trip test looks for exactly that number.
DepotVerificationZone zone(const QString &id, const QString &depotId)
{
    DepotVerificationZone value;
    value.id = id;
    value.companyId = kCompany;
    value.depotId = depotId;
    value.name = QStringLiteral("Gate");
    value.latitude = 50.91;
    value.longitude = -1.41;
    value.geofenceRadiusMetres = 60;
    return value;
}

Shift shift(const QString &id, const QString &depotId)
{
    Shift value;
    value.id = id;
    value.companyId = kCompany;
    value.driverId = kDriver;
    value.driverNameSnapshot = QStringLiteral("Sam Driver");
    value.depotId = depotId;
    value.scheduledStart = DateTime::utc(2025, 3, 3, 9);
    value.scheduledEnd = DateTime::utc(2025, 3, 3, 17);
    value.breakMinutes = 30;
    return value;
}

// The shift's id is derived from the depot's, so depot "a" gets "shift-a". The attendance entries
// and lookups further down rely on that pattern.
MonitoredDepotPlan plan(const QString &depotId, QList<DepotVerificationZone> zones = {},
                        QList<MonitoredGeofenceRegion> clockOut = {})
{
    MonitoredDepotPlan value;
    value.depot = depot(depotId);
    value.shifts = {shift(QStringLiteral("shift-") + depotId, depotId)};
    value.monitorFrom = DateTime::utc(2025, 3, 3, 7, 30);
    value.monitorUntil = DateTime::utc(2025, 3, 3, 17, 30);
    value.verificationZones = std::move(zones);
    value.clockOutRegions = std::move(clockOut);
    return value;
}

// Depot "a" has a clock-out region and no zones, while depot "b" has the zone "gate" and no
// clock-out region. Tests address them by position as plans[0] and plans[1], so the order matters.
GeofenceMonitorSnapshot snapshot()
{
    GeofenceMonitorSnapshot value;
    value.driverId = kDriver;
    value.company.id = kCompany;
    value.company.name = QStringLiteral("Solent Freight");
    value.company.ownerId = QStringLiteral("owner-1");
    value.company.createdAt = DateTime::utc(2024, 1, 1);
    value.company.timezone = QStringLiteral("Europe/Paris");
    value.company.earlyArrivalWindowMinutes = 45;
    value.company.checkOutBehaviour = CheckOutBehaviour::geofenceSuggestion;
    value.company.driverRotaVisibilityDays = 28; // not kept
    value.savedAt = DateTime::utc(2025, 3, 3, 7, 0);
    // The second value is the depot the region belongs to and the third its zone id. The zone id
    // here repeats the region's own id, which is why a resolved run-out event reports "r:job-1" as
    // its zone.
    const MonitoredGeofenceRegion runOut{
        QStringLiteral("r:job-1"), QStringLiteral("a"), QStringLiteral("r:job-1"), 51.0, -1.2, 60,
        QStringLiteral("Run out")};
    value.plans = {plan(QStringLiteral("a"), {}, {runOut}),
                   plan(QStringLiteral("b"), {zone(QStringLiteral("gate"), QStringLiteral("b"))})};
    AttendanceRecord started;
    started.shiftId = QStringLiteral("shift-a");
    started.actualStart = DateTime::utc(2025, 3, 3, 8, 55);
    // This record has no actual start, so it is the one that must be gone after a save and load.
    AttendanceRecord notYet;
    notYet.shiftId = QStringLiteral("shift-b");
    value.attendance = {{started.shiftId, started}, {notYet.shiftId, notYet}};
    return value;
}

// Builds a new document on each call, so a test can break its copy without touching another case.
Json snapshotJson()
{
    return snapshot().toJson();
}

// Puts the region id into depotId, as an event looks before it is resolved. The zone id is given
// separately because an event may carry one or not.
GeofenceEvent rawEvent(const QString &regionId, std::optional<QString> zoneId = std::nullopt)
{
    GeofenceEvent event;
    event.depotId = regionId;
    event.verificationZoneId = std::move(zoneId);
    event.transition = GeofenceTransition::enter;
    event.detectedAt = DateTime::utc(2025, 3, 3, 8, 50);
    event.latitude = 50.9;
    event.longitude = -1.4;
    event.accuracyMetres = 10;
    return event;
}

TEST(GeofenceMonitorSnapshot, SurvivesASaveAndLoadWithItsAttendanceSettings)
{
    // Going through text, and not just the Json object, also covers how numbers and dates are
    // written out and parsed.
    const std::optional<GeofenceMonitorSnapshot> loaded = GeofenceMonitorSnapshot::fromJson(
        platform::json::parse(platform::json::dumpString(snapshotJson())));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->driverId, kDriver);
    EXPECT_EQ(loaded->savedAt, DateTime::utc(2025, 3, 3, 7, 0));

    // Lists only the settings that are stored. The rota visibility of 28 is left at its default
    // here, so the comparison fails if that value travels with the snapshot.
    Company expected;
    expected.id = kCompany;
    expected.name = QStringLiteral("Solent Freight");
    expected.ownerId = QStringLiteral("owner-1");
    expected.createdAt = DateTime::utc(2024, 1, 1);
    expected.timezone = QStringLiteral("Europe/Paris");
    expected.earlyArrivalWindowMinutes = 45;
    expected.checkOutBehaviour = CheckOutBehaviour::geofenceSuggestion;
    EXPECT_EQ(loaded->company, expected);

    ASSERT_EQ(loaded->plans.size(), 2);
    const MonitoredDepotPlan &first = loaded->plans.first();
    EXPECT_EQ(first.monitorFrom, DateTime::utc(2025, 3, 3, 7, 30));
    EXPECT_EQ(first.monitorUntil, DateTime::utc(2025, 3, 3, 17, 30));
    // The whole region is compared with a freshly built one, so its label, position, radius and
    // ids must all survive.
    EXPECT_EQ(first.clockOutRegions, snapshot().plans.first().clockOutRegions);
    ASSERT_EQ(first.shifts.size(), 1);
    EXPECT_EQ(first.shifts.first(), shift(QStringLiteral("shift-a"), QStringLiteral("a")));
    EXPECT_EQ(first.depot.name, QStringLiteral("Depot a"));
    EXPECT_TRUE(first.depot.automaticAttendanceEnabled);
    EXPECT_EQ(loaded->plans[1].verificationZones.first().geofenceRadiusMetres, 60);

    // Only the started shift's attendance is kept, rebuilt around its start.
    ASSERT_EQ(loaded->attendance.size(), 1);
    const AttendanceRecord record = loaded->attendance.value(QStringLiteral("shift-a"));
    // The saved record had only a shift id and a start. The rest is filled in on loading: the id
    // from the shift, the company and driver from the snapshot, and the status from the fact that
    // there is a start.
    EXPECT_EQ(record.id, QStringLiteral("shift-a"));
    EXPECT_EQ(record.companyId, kCompany);
    EXPECT_EQ(record.driverId, kDriver);
    EXPECT_EQ(record.actualStart, DateTime::utc(2025, 3, 3, 8, 55));
    EXPECT_EQ(record.status, AttendanceStatus::onShift);
}

TEST(GeofenceMonitorSnapshot, TheDepotsClockWindowsTravelWithIt)
{
    GeofenceMonitorSnapshot value = snapshot();
    // Four different numbers are used so that two windows swapped on the way in or out would show.
    value.plans.first().depot.clockInEarlyMinutes = 20;
    value.plans.first().depot.clockInLateMinutes = 15;
    value.plans.first().depot.clockOutEarlyMinutes = 10;
    value.plans.first().depot.clockOutLateMinutes = 240;
    const std::optional<GeofenceMonitorSnapshot> loaded
        = GeofenceMonitorSnapshot::fromJson(value.toJson());
    ASSERT_TRUE(loaded);
    const Depot &depot = loaded->plans.first().depot;
    EXPECT_EQ(depot.clockInEarlyMinutes, 20);
    EXPECT_EQ(depot.clockInLateMinutes, 15);
    EXPECT_EQ(depot.clockOutEarlyMinutes, 10);
    EXPECT_EQ(depot.clockOutLateMinutes, 240);
    // A depot without them still reads back without them.
    EXPECT_FALSE(loaded->plans[1].depot.clockOutLateMinutes);
}

// Removes keys from valid JSON to pin which ones may be absent and what each falls back to.
TEST(GeofenceMonitorSnapshot, ReadsBackWhatIsNotStoredWithItsDefaults)
{
    Json json = snapshotJson();
    Json &zoneJson = json["plans"][1]["verificationZones"][0];
    zoneJson.erase("geofenceRadiusMetres");
    // With geofenceRadiusMetres gone, the radius is taken from radiusMetres, so the zone loads
    // with 75.
    zoneJson["radiusMetres"] = 75;
    json["company"].erase("name");
    json["company"].erase("ownerId");
    json["plans"][0]["depot"].erase("geofenceType");
    json["plans"][0].erase("verificationZones");

    GeofenceMonitorSnapshot original = snapshot();
    // Changing the attendance use leaves the zone's JSON identical, which proves that it is not
    // stored. A reloaded zone therefore has the default, both, whatever it had before.
    original.plans[1].verificationZones.first().attendanceUse = AttendanceBoundaryUse::clockIn;
    ASSERT_EQ(original.toJson()["plans"][1]["verificationZones"][0],
              snapshotJson()["plans"][1]["verificationZones"][0]);

    const std::optional<GeofenceMonitorSnapshot> loaded = GeofenceMonitorSnapshot::fromJson(json);
    ASSERT_TRUE(loaded);
    const DepotVerificationZone &gate = loaded->plans[1].verificationZones.first();
    EXPECT_EQ(gate.geofenceRadiusMetres, 75);
    EXPECT_EQ(gate.attendanceUse, AttendanceBoundaryUse::both);
    EXPECT_EQ(loaded->company.name, QStringLiteral("Company"));
    // A missing owner falls back to the company's id and a missing name to a fixed word, so
    // neither makes the snapshot unusable.
    EXPECT_EQ(loaded->company.ownerId, kCompany);
    EXPECT_EQ(loaded->plans[0].depot.geofenceType, DepotGeofenceType::radius);
    // An absent zone list means no zones. A list of the wrong kind is a different matter and
    // rejects the snapshot.
    EXPECT_TRUE(loaded->plans[0].verificationZones.isEmpty());
}

// One bad value in the driver, company, saved time or a plan's contents rejects the whole snapshot
// instead of giving a partly filled one.
TEST(GeofenceMonitorSnapshot, MalformedValuesLoadAsNone)
{
    struct Case
    {
        const char *name;
        // Changes one thing in an otherwise valid document, so a failure to load can only come
        // from that change.
        std::function<void(Json &)> edit;
    };
    const Case cases[] = {
        {"savedAt is not ISO-8601 text", [](Json &j) { j["savedAt"] = "yesterday"; }},
        {"savedAt is a number", [](Json &j) { j["savedAt"] = 1700000000; }},
        {"no driver id", [](Json &j) { j.erase("driverId"); }},
        {"the company lacks createdAt", [](Json &j) { j["company"].erase("createdAt"); }},
        {"the company is not an object", [](Json &j) { j["company"] = "company-1"; }},
        {"a company flag of another kind",
         [](Json &j) { j["company"]["geofenceEnabled"] = "yes"; }},
        {"a plan's shifts array holds a number", [](Json &j) { j["plans"][0]["shifts"][0] = 7; }},
        {"a plan without its depot", [](Json &j) { j["plans"][0].erase("depot"); }},
        {"a depot without its latitude", [](Json &j) { j["plans"][0]["depot"].erase("latitude"); }},
        {"a depot radius given as text",
         [](Json &j) { j["plans"][0]["depot"]["geofenceRadiusMetres"] = "150"; }},
        {"a clock-out region without a radius",
         [](Json &j) { j["plans"][0]["clockOutRegions"][0].erase("radiusMetres"); }},
        {"a shift with an unparseable start",
         [](Json &j) { j["plans"][0]["shifts"][0]["scheduledStart"] = "09:00"; }},
        {"a zone list that is not a list",
         [](Json &j) { j["plans"][1]["verificationZones"] = Json::object(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json json = snapshotJson();
        c.edit(json);
        // Loading must report the problem as an empty optional. A thrown JSON exception would fail
        // the test as well.
        EXPECT_FALSE(GeofenceMonitorSnapshot::fromJson(json));
    }
}

TEST(GeofenceMonitorSnapshot, LoosePlanAndAttendanceEntriesAreSkipped)
{
    Json json = snapshotJson();
    // An entry that is not an object is passed over, whereas a plan object with broken contents
    // makes the load fail.
    json["plans"].push_back(42);
    // Of the four entries added here, the first has no start, the second a start that does not
    // parse, and the third is not an object, so all three are dropped. The last has a numeric id,
    // which is accepted and read as the text "17".
    json["attendance"].push_back(Json{{"shiftId", "shift-b"}});
    json["attendance"].push_back(Json{{"shiftId", "shift-c"}, {"actualStart", "soon"}});
    json["attendance"].push_back("shift-d");
    json["attendance"].push_back(Json{{"shiftId", 17}, {"actualStart", "2025-03-03T09:02:00Z"}});
    const std::optional<GeofenceMonitorSnapshot> loaded = GeofenceMonitorSnapshot::fromJson(json);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->plans.size(), 2);
    QStringList shiftIds = loaded->attendance.keys();
    // Sorted so that the check does not depend on the order in which the container returns its
    // keys.
    shiftIds.sort();
    EXPECT_EQ(shiftIds, (QStringList{"17", "shift-a"}));

    // For these two lists even a value of the wrong kind counts as empty, and the snapshot still
    // loads.
    json["plans"] = "none";
    json["attendance"] = Json::object();
    const std::optional<GeofenceMonitorSnapshot> bare = GeofenceMonitorSnapshot::fromJson(json);
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->plans.isEmpty());
    EXPECT_TRUE(bare->attendance.isEmpty());
}

TEST(GeofenceMonitorSnapshot, ResolvesRegionEventsToTheirDepot)
{
    // Holds the event as received, the region id it came with and the ids expected after
    // resolving.
    struct Case
    {
        const char *name;
        GeofenceEvent event;
        QString regionId;
        std::optional<QString> depotId; // none: not resolved
        std::optional<QString> zoneId;
    };
    // A zone id on the event decides first: region "x" with zone "gate" gives depot "b". Without
    // one, a "z:" region is matched by the zone id after the prefix, a clock-out region by its
    // full id, and anything else as a depot id. An event with zone id "a" stays unresolved
    // although depot "a" exists, so there is no fallback from zone to depot.
    const Case cases[] = {
        {"a zone region without a zone id", rawEvent(QStringLiteral("z:gate")),
         QStringLiteral("z:gate"), QStringLiteral("b"), QStringLiteral("gate")},
        {"a zone id carried by the event", rawEvent(QStringLiteral("x"), QStringLiteral("gate")),
         QStringLiteral("x"), QStringLiteral("b"), QStringLiteral("gate")},
        {"a bare depot id", rawEvent(QStringLiteral("a")), QStringLiteral("a"), QStringLiteral("a"),
         std::nullopt},
        {"a run-out region", rawEvent(QStringLiteral("r:job-1")), QStringLiteral("r:job-1"),
         QStringLiteral("a"), QStringLiteral("r:job-1")},
        {"a depot id used as a zone id", rawEvent(QStringLiteral("a"), QStringLiteral("a")),
         QStringLiteral("a"), std::nullopt, std::nullopt},
        {"an unknown zone", rawEvent(QStringLiteral("z:other")), QStringLiteral("z:other"),
         std::nullopt, std::nullopt},
        {"an unknown depot", rawEvent(QStringLiteral("c")), QStringLiteral("c"), std::nullopt,
         std::nullopt},
    };
    const GeofenceMonitorSnapshot value = snapshot();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ResolvedGeofenceEvent> resolved
            = value.resolveEvent(c.event, c.regionId);
        ASSERT_EQ(resolved.has_value(), c.depotId.has_value());
        if (!resolved)
            continue;
        EXPECT_EQ(resolved->depot.id, *c.depotId);
        // The resolved event carries the real depot id in place of the region id, for example "b"
        // for "z:gate". Transition, time and accuracy have to pass through unchanged.
        EXPECT_EQ(resolved->event.depotId, *c.depotId);
        EXPECT_EQ(resolved->event.verificationZoneId, c.zoneId);
        EXPECT_EQ(resolved->event.transition, c.event.transition);
        EXPECT_EQ(resolved->event.detectedAt, c.event.detectedAt);
        EXPECT_EQ(resolved->event.accuracyMetres, c.event.accuracyMetres);
        // The zones handed back are those of the matched depot's plan, and only depot "b" has one.
        EXPECT_EQ(resolved->verificationZones.size(), *c.depotId == QLatin1String("b") ? 1 : 0);
    }

    GeofenceMonitorSnapshot empty = value;
    empty.plans.clear();
    EXPECT_FALSE(empty.resolveEvent(rawEvent(QStringLiteral("a")), QStringLiteral("a")));
    EXPECT_EQ(value.shiftsForDepot(QStringLiteral("b")).first().id, QStringLiteral("shift-b"));
    // An unknown depot gives an empty list, so callers need no separate check that the depot
    // exists.
    EXPECT_TRUE(value.shiftsForDepot(QStringLiteral("c")).isEmpty());
}

TEST(GeofenceMonitorSnapshotStore, SavesLoadsAndClearsOneKey)
{
    auto preferences = std::make_shared<platform::InMemoryPreferencesStore>();
    platform::PlatformServices::setPreferences(preferences);
    GeofenceMonitorSnapshotStore store;
    // Nothing has been saved yet, and that reads as none.
    EXPECT_FALSE(awaitTask(store.load()));

    awaitTask(store.save(snapshot()));
    EXPECT_EQ(preferences->keys(), QStringList{"plimsorra_geofence_monitor_snapshot"});
    const std::optional<GeofenceMonitorSnapshot> loaded = awaitTask(store.load());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->plans.size(), 2);

    // Covers a null string, text that is not JSON, and valid JSON that is an array where an object
    // is needed. Each must load as none without an exception reaching the caller.
    for (const QString &stored :
         {QString(), QStringLiteral("{not json"), QStringLiteral("[1, 2]")}) {
        SCOPED_TRACE(stored.toStdString());
        // Written straight to the preferences because save() would only ever store a well-formed
        // snapshot.
        preferences->setString(GeofenceMonitorSnapshotStore::storageKey, stored);
        EXPECT_FALSE(awaitTask(store.load()));
    }

    awaitTask(store.clear());
    // Clearing removes the key itself and does not leave an empty value behind.
    EXPECT_TRUE(preferences->keys().isEmpty());
}

TEST(GeofenceMonitorSnapshotStore, LoadingWithoutAStoreGivesNone)
{
    GeofenceMonitorSnapshotStore store;
    EXPECT_FALSE(awaitTask(store.load()));
}

} // namespace

} // namespace geofence_monitor_snapshot_test
