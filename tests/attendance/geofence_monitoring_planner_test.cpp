/*
 * Checks which shifts the planner decides to watch, how it groups them into one plan per depot,
 * and which circles are finally registered with the platform. The builders give a company, depots,
 * zones and shifts that would be planned as they stand, and each test varies one aspect. Data runs
 * from shifts to plans through plan(), and from plans to regions through monitoringRegions(), with
 * a limit of 20 at both stages. Times are minutes relative to one fixed moment that is passed in,
 * so the results do not depend on the system clock.
 */
#include <gtest/gtest.h>

#include "attendance/geofence_monitoring_planner.h"
#include "sites/verification_zone_support.h"

namespace geofence_monitoring_planner_test {

namespace {

using platform::DateTime;

const QString kCompany = QStringLiteral("company-1");
const QString kDriver = QStringLiteral("driver-1");
const DateTime kNow = DateTime::utc(2025, 3, 3, 8, 0);

Company company()
{
    Company value;
    value.id = kCompany;
    value.name = QStringLiteral("Solent Freight");
    // These 30 minutes are the variable part of the lead, and the planner adds a fixed 60.
    // Changing the value shifts every expected window start below.
    value.earlyArrivalWindowMinutes = 30;
    return value;
}

Depot depot(const QString &id, double latitude = 50.9)
{
    Depot value;
    value.id = id;
    value.companyId = kCompany;
    value.name = QStringLiteral("Depot ") + id;
    value.latitude = latitude;
    value.longitude = -1.4;
    value.geofenceRadiusMetres = 150;
    value.automaticAttendanceEnabled = true;
    return value;
}

// The sort order decides a zone's place among the registered regions, and so which zones survive
// the limit.
DepotVerificationZone zone(const QString &id, const QString &depotId, int sortOrder = 0)
{
    DepotVerificationZone value;
    value.id = id;
    value.companyId = kCompany;
    value.depotId = depotId;
    value.name = QStringLiteral("Zone ") + id;
    value.latitude = 50.91;
    value.longitude = -1.41;
    value.geofenceRadiusMetres = 80;
    value.sortOrder = sortOrder;
    return value;
}

// A shift starting this many minutes from now and lasting the given hours.
Shift shift(const QString &id, const QString &depotId, qint64 startMinutes, int hours = 8)
{
    Shift value;
    value.id = id;
    value.companyId = kCompany;
    value.driverId = kDriver;
    value.depotId = depotId;
    // A negative offset puts the start in the past, which is how the running and ended shifts are
    // made.
    value.scheduledStart = kNow.addMinutes(startMinutes);
    value.scheduledEnd = value.scheduledStart.addMinutes(qint64(hours) * 60);
    return value;
}

QHash<QString, Depot> depots(const QList<Depot> &list)
{
    QHash<QString, Depot> byId;
    for (const Depot &value : list)
        byId.insert(value.id, value);
    return byId;
}

// Flattens the plans without reordering, so a single comparison checks the order of the depots and
// of the shifts within each.
QStringList shiftIds(const QList<MonitoredDepotPlan> &plans)
{
    QStringList ids;
    for (const MonitoredDepotPlan &plan : plans) {
        for (const Shift &value : plan.shifts)
            ids.append(value.id);
    }
    return ids;
}

QStringList regionIds(const QList<MonitoredGeofenceRegion> &regions)
{
    QStringList ids;
    for (const MonitoredGeofenceRegion &region : regions)
        ids.append(region.id);
    return ids;
}

// Pins both edges of the watch period. A start in 1520 minutes has its lead at 1430, inside the
// 1440 minute horizon, while a start in 1530 has it at exactly 1440 and is left out, so the far
// edge is exclusive. The near edge is inclusive: a shift that ended 30 minutes ago has its tail
// ending right now and is still planned, and one minute later it is not.
TEST(GeofenceMonitoringPlanner, WatchesAShiftFromItsLeadWithinTheHorizonUntilItsTail)
{
    struct Case
    {
        const char *name;
        qint64 startMinutes;
        int hours;
        bool planned;
    };
    // Lead = 30 + 60 minutes before the start; tail = 30 minutes after the end; horizon 24 h.
    const Case cases[] = {
        {"starting in 25 h 20 min: its lead falls inside the horizon", 25 * 60 + 20, 8, true},
        {"starting in 25 h 30 min: its lead is the horizon itself", 25 * 60 + 30, 8, false},
        {"starting in 25 h 40 min", 25 * 60 + 40, 8, false},
        {"ended 30 minutes ago", -(8 * 60 + 30), 8, true},
        {"ended 31 minutes ago", -(8 * 60 + 31), 8, false},
        {"running now", -60, 8, true},
    };
    const QHash<QString, Depot> byId = depots({depot(QStringLiteral("d1"))});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Shift value
            = shift(QStringLiteral("s1"), QStringLiteral("d1"), c.startMinutes, c.hours);
        const QList<MonitoredDepotPlan> plans
            = GeofenceMonitoringPlanner::plan(company(), byId, kDriver, kNow, {value}, {});
        EXPECT_EQ(plans.size(), c.planned ? 1 : 0);
        if (c.planned) {
            // Early arrival of 30 plus the fixed 60 gives the 90 minutes.
            EXPECT_EQ(plans.first().monitorFrom, value.scheduledStart.addMinutes(-90));
            EXPECT_EQ(plans.first().monitorUntil, value.scheduledEnd.addMinutes(30));
        }
    }
}

TEST(GeofenceMonitoringPlanner, LeavesOutShiftsAndDepotsThatCannotBeWatched)
{
    struct Case
    {
        const char *name;
        // Receives the workplace, depot, shift and zone list before planning and spoils one of
        // them.
        std::function<void(Company &, Depot &, Shift &, QList<DepotVerificationZone> &)> edit;
    };
    const Case cases[] = {
        {"geofencing off for the workplace",
         [](Company &c, Depot &, Shift &, auto &) { c.geofenceEnabled = false; }},
        {"attendance off for the workplace",
         [](Company &c, Depot &, Shift &, auto &) { c.attendanceEnabled = false; }},
        {"a completed shift",
         [](Company &, Depot &, Shift &s, auto &) { s.status = ShiftStatus::completed; }},
        {"a missed shift",
         [](Company &, Depot &, Shift &s, auto &) { s.status = ShiftStatus::missed; }},
        {"a cancelled shift",
         [](Company &, Depot &, Shift &s, auto &) { s.status = ShiftStatus::cancelled; }},
        {"another driver's shift",
         [](Company &, Depot &, Shift &s, auto &) { s.driverId = QStringLiteral("driver-2"); }},
        {"another company's shift",
         [](Company &, Depot &, Shift &s, auto &) { s.companyId = QStringLiteral("company-2"); }},
        {"a shift without a depot",
         [](Company &, Depot &, Shift &s, auto &) { s.depotId.reset(); }},
        {"a depot not loaded",
         [](Company &, Depot &, Shift &s, auto &) { s.depotId = QStringLiteral("elsewhere"); }},
        {"an inactive depot", [](Company &, Depot &d, Shift &, auto &) { d.active = false; }},
        {"a depot without automatic attendance",
         [](Company &, Depot &d, Shift &, auto &) { d.automaticAttendanceEnabled = false; }},
        {"a depot at (0, 0) without zones",
         [](Company &, Depot &d, Shift &, auto &) {
             // Both coordinates at zero count as a depot without a usable position, and with no
             // zones there is nothing else to watch.
             d.latitude = 0;
             d.longitude = 0;
         }},
        {"an active but invalid zone beside a valid depot fence",
         [](Company &, Depot &, Shift &, QList<DepotVerificationZone> &zones) {
             // Once a depot has an active zone, its own fence no longer stands in for it. A zone
             // with radius 0 therefore drops the depot, although the depot's own circle is valid.
             DepotVerificationZone broken = zone(QStringLiteral("z1"), QStringLiteral("d1"));
             broken.geofenceRadiusMetres = 0;
             zones.append(broken);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Company workplace = company();
        Depot site = depot(QStringLiteral("d1"));
        // The shift starts in an hour, so its lead began 30 minutes ago. Unedited it would be
        // planned, which makes the edit the only reason for an empty result.
        Shift value = shift(QStringLiteral("s1"), QStringLiteral("d1"), 60);
        QList<DepotVerificationZone> zones;
        c.edit(workplace, site, value, zones);
        QHash<QString, QList<DepotVerificationZone>> zonesByDepot;
        if (!zones.isEmpty())
            zonesByDepot.insert(site.id, zones);
        EXPECT_TRUE(GeofenceMonitoringPlanner::plan(workplace, depots({site}), kDriver, kNow,
                                                    {value}, zonesByDepot)
                        .isEmpty());
    }
}

TEST(GeofenceMonitoringPlanner, GroupsShiftsPerDepotInTheOrderOfEachDepotsFirstShift)
{
    // Given out of time order, with depot "b" holding both the earliest and the latest shift. The
    // first shifts start after 60 minutes for "b", 120 for "a" and 180 for "c", which gives the
    // order b, a, c.
    const QList<Shift> shifts = {
        shift(QStringLiteral("late-b"), QStringLiteral("b"), 10 * 60, 2),
        shift(QStringLiteral("c1"), QStringLiteral("c"), 3 * 60, 2),
        shift(QStringLiteral("early-b"), QStringLiteral("b"), 60, 2),
        shift(QStringLiteral("a1"), QStringLiteral("a"), 2 * 60, 2),
    };
    const QList<MonitoredDepotPlan> plans = GeofenceMonitoringPlanner::plan(
        company(),
        depots(
            {depot(QStringLiteral("a")), depot(QStringLiteral("b")), depot(QStringLiteral("c"))}),
        kDriver, kNow, shifts, {});

    ASSERT_EQ(plans.size(), 3);
    EXPECT_EQ(plans[0].depot.id, QStringLiteral("b"));
    EXPECT_EQ(plans[1].depot.id, QStringLiteral("a"));
    EXPECT_EQ(plans[2].depot.id, QStringLiteral("c"));
    EXPECT_EQ(shiftIds(plans), (QStringList{"early-b", "late-b", "a1", "c1"}));
    // One plan spans from the first shift's lead to the last shift's tail.
    EXPECT_EQ(plans[0].monitorFrom, kNow.addMinutes(60 - 90));
    // The later shift of depot "b" starts after 600 minutes and lasts 120, so it ends at 720 and
    // its tail at 750.
    EXPECT_EQ(plans[0].monitorUntil, kNow.addMinutes(12 * 60 + 30));
}

TEST(GeofenceMonitoringPlanner, CapsPlansAndRegionsAtTwentyEarliestFirst)
{
    QList<Depot> sites;
    QList<Shift> shifts;
    for (int i = 0; i < 21; ++i) {
        const QString id = QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0'));
        // Starts run backwards against the index: d00 starts in 420 minutes and d20 in 20. Keeping
        // the input order instead of sorting by start would drop the wrong depot.
        sites.append(depot(id, 50 + i * 0.01));
        shifts.append(shift(QStringLiteral("s-") + id, id, 20 * (21 - i), 1));
    }
    const QList<MonitoredDepotPlan> plans
        = GeofenceMonitoringPlanner::plan(company(), depots(sites), kDriver, kNow, shifts, {});
    ASSERT_EQ(plans.size(), 20);
    // The depot with the latest first shift (d00) is the one left out.
    EXPECT_EQ(plans.first().depot.id, QStringLiteral("d20"));
    EXPECT_EQ(plans.last().depot.id, QStringLiteral("d01"));
    // A depot without zones contributes one circle, its own, so 20 plans give 20 regions.
    EXPECT_EQ(GeofenceMonitoringPlanner::monitoringRegions(plans).size(), 20);
}

TEST(GeofenceMonitoringPlanner, ZonesFillTheRegionsBeforeAnyClockOutRegion)
{
    const Depot site = depot(QStringLiteral("d1"));
    QList<DepotVerificationZone> zones;
    // Creates 25 zones, more than the limit of 20 on their own, with sort orders that match their
    // numbers.
    for (int i = 0; i < 25; ++i)
        zones.append(zone(QStringLiteral("z%1").arg(i, 2, 10, QLatin1Char('0')), site.id, i));
    Shift value = shift(QStringLiteral("s1"), site.id, 60);
    // The same text as the preset's name below, whose clock-out position then appears in the plan
    // as region "c:jt1".
    value.notes = QStringLiteral("Delivery");
    ShiftNotePreset jobType;
    jobType.id = QStringLiteral("jt1");
    jobType.name = QStringLiteral("Delivery");
    jobType.clockOutLatitude = 51.0;
    jobType.clockOutLongitude = -1.3;
    jobType.clockOutRadiusMetres = 100;

    GeofenceMonitoringPlanner::Extras extras;
    extras.jobTypes = {jobType};
    const QList<MonitoredDepotPlan> plans = GeofenceMonitoringPlanner::plan(
        company(), depots({site}), kDriver, kNow, {value}, {{site.id, zones}}, extras);
    ASSERT_EQ(plans.size(), 1);
    // The plan lists the clock-out region even when there is no room to register it. Only
    // monitoringRegions() applies the limit to regions.
    EXPECT_EQ(regionIds(plans.first().clockOutRegions), QStringList{"c:jt1"});

    const QList<MonitoredGeofenceRegion> regions
        = GeofenceMonitoringPlanner::monitoringRegions(plans);
    ASSERT_EQ(regions.size(), 20);
    EXPECT_EQ(regions.first().id, QStringLiteral("z:z00"));
    EXPECT_EQ(regions.last().id, QStringLiteral("z:z19"));
    EXPECT_FALSE(regionIds(regions).contains(QStringLiteral("c:jt1")));

    // With room left, the clock-out region follows the fences.
    zones.resize(3);
    // Three zones and one clock-out region make four, well under the limit, so nothing is cut.
    const QList<MonitoredGeofenceRegion> fewer
        = GeofenceMonitoringPlanner::monitoringRegions(GeofenceMonitoringPlanner::plan(
            company(), depots({site}), kDriver, kNow, {value}, {{site.id, zones}}, extras));
    EXPECT_EQ(regionIds(fewer), (QStringList{"z:z00", "z:z01", "z:z02", "c:jt1"}));
}

TEST(GeofenceMonitoringPlanner, RegisteredCirclesComeFromTheFenceEnvelopes)
{
    Depot site = depot(QStringLiteral("d1"));
    // Without zones the depot's own fence becomes the circle. The region id and depot id are then
    // the same and the zone id stays empty.
    const QList<MonitoredGeofenceRegion> own = VerificationZoneSupport::regionsForDepot(site, {});
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(
        own.first(),
        (MonitoredGeofenceRegion{site.id, site.id, std::nullopt, 50.9, -1.4, 150, site.name}));

    DepotVerificationZone inactive = zone(QStringLiteral("off"), site.id);
    inactive.active = false;
    DepotVerificationZone polygon = zone(QStringLiteral("poly"), site.id, 1);
    polygon.geofenceType = DepotGeofenceType::polygon;
    polygon.geofenceToleranceMetres = 20;
    // The square measures roughly 11 by 7 metres, so even with the tolerance of 20 its enclosing
    // circle stays well below 50 metres.
    polygon.geofencePolygon = {{50.9, -1.4}, {50.9001, -1.4}, {50.9001, -1.3999}, {50.9, -1.3999}};
    const QList<MonitoredGeofenceRegion> zoned = VerificationZoneSupport::regionsForDepot(
        site, {polygon, inactive, zone(QStringLiteral("first"), site.id, 0)});
    // The polygon was passed in first but has sort order 1, so it comes second. The inactive zone
    // is missing, and so is the depot's own circle, since active zones take its place.
    EXPECT_EQ(regionIds(zoned), (QStringList{"z:first", "z:poly"}));
    // A small polygon is registered with the smallest circle the platform is given.
    EXPECT_EQ(zoned[1].radiusMetres, 50);
    EXPECT_EQ(zoned[1].verificationZoneId, QStringLiteral("poly"));
    EXPECT_EQ(zoned[1].depotId, site.id);
}

} // namespace

} // namespace geofence_monitoring_planner_test
