/*
 * Checks when and where a driver may clock out: the time window and how open run-outs stretch it,
 * which monitored regions end the shift when left, which extra regions are watched, and which area
 * a position is matched against. Small builders supply one depot, one shift, and jobs, job types
 * and zones with fixed values, and each test alters just the fields it is about. The functions
 * take their times, positions and lists as arguments, so the tests pin no clock and need no
 * backend.
 */
#include <gtest/gtest.h>

#include "attendance/clock_out_boundary_resolver.h"
#include "attendance/depot_clock_windows.h"

namespace clock_out_boundary_test {

namespace {

using platform::DateTime;

const QString kDriver = QStringLiteral("driver-1");

// The clock-in and clock-out minutes are left unset, so a test that does not fill them in sees the
// default windows.
Depot depot()
{
    Depot value;
    value.id = QStringLiteral("d1");
    value.name = QStringLiteral("North yard");
    value.latitude = 50.9;
    value.longitude = -1.4;
    value.geofenceRadiusMetres = 150;
    value.automaticAttendanceEnabled = true;
    return value;
}

// 09:00 to 17:00 UTC.
Shift shift(std::optional<QString> notes = std::nullopt)
{
    Shift value;
    value.id = QStringLiteral("s1");
    value.driverId = kDriver;
    value.depotId = QStringLiteral("d1");
    value.scheduledStart = DateTime::utc(2025, 3, 3, 9);
    value.scheduledEnd = DateTime::utc(2025, 3, 3, 17);
    // The notes are what ties a shift to a job type: the resolver compares them with the job
    // types' names.
    value.notes = std::move(notes);
    return value;
}

// The status stays at its default, which counts as open, and no finish area, extension or due time
// is set.
DriverVehicleJob runOut(const QString &id)
{
    DriverVehicleJob job;
    job.id = id;
    job.driverId = kDriver;
    job.kind = DriverVehicleJobKind::runOut;
    return job;
}

// The id is the same for each job type built here, so a test with two of them has to change one.
ShiftNotePreset jobType(const QString &name)
{
    ShiftNotePreset value;
    value.id = QStringLiteral("jt1");
    value.name = name;
    return value;
}

// The circle lies far from both the depot and the other circles used below, so a match inside it
// cannot come from one of those.
JobClockOutZone clockOutZone(const QString &id, bool active = true)
{
    JobClockOutZone value;
    value.id = id;
    value.name = QStringLiteral("Customer yard");
    value.latitude = 51.2;
    value.longitude = -1.1;
    value.geofenceRadiusMetres = 120;
    value.active = active;
    return value;
}

// A time on the day of the shift, in UTC.
DateTime at(int hour, int minute, int second = 0)
{
    return DateTime::utc(2025, 3, 3, hour, minute, second);
}

// For a 17:00 end the default window opens 45 minutes before, at 16:15, and closes two hours
// after, at 19:00, both moments included. An open run-out lifts the closing limit but not the
// opening one: 16:14 is still refused.
TEST(ClockOutBoundaryResolver, ClockOutWindowRunsFromBeforeTheEndUntilTheLatestAllowance)
{
    struct Case
    {
        const char *name;
        DateTime time;
        bool withRunOut;
        bool allowed;
    };
    const Case cases[] = {
        {"just before it opens at 16:15", at(16, 14, 59), false, false},
        {"as it opens", at(16, 15), false, true},
        {"at the close, 19:00", at(19, 0), false, true},
        {"a second after the close", at(19, 0, 1), false, false},
        {"before the opening with a run-out", at(16, 14), true, false},
        {"long after the close with a run-out", at(23, 30), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<DriverVehicleJob> open = c.withRunOut
            ? QList<DriverVehicleJob>{runOut(QStringLiteral("j1"))}
            : QList<DriverVehicleJob>{};
        // With a run-out, 23:30 is allowed although the closing time worked out for one without
        // its own extension is 20:00 in the next test; the time check does not hold such a driver
        // to it.
        EXPECT_EQ(ClockOutBoundaryResolver::timeAllows(depot(), c.time, open, shift()), c.allowed);
    }
}

TEST(ClockOutBoundaryResolver, ClosingTimeIsTheLatestOfDepotRunOutsAndDueTimes)
{
    Depot site = depot();
    // Without late minutes on the depot, the close is 120 minutes after the 17:00 end.
    EXPECT_EQ(ClockOutBoundaryResolver::clockOutClosesAt(site, {}, shift()), at(19, 0));
    site.clockOutLateMinutes = 30;
    site.clockOutEarlyMinutes = 10;
    EXPECT_EQ(ClockOutBoundaryResolver::clockOutClosesAt(site, {}, shift()), at(17, 30));
    EXPECT_EQ(DepotClockWindows::clockOutOpensAt(site, shift()), at(16, 50));

    DriverVehicleJob extended = runOut(QStringLiteral("j1"));
    extended.clockOutExtendMinutes = 60;
    DriverVehicleJob defaulted = runOut(QStringLiteral("j2"));
    // The run-out's own 60 minutes give 18:00, which beats the depot's 17:30.
    EXPECT_EQ(ClockOutBoundaryResolver::clockOutClosesAt(site, {extended}, shift()), at(18, 0));
    // A run-out without its own extension adds 180 minutes to the end, so 20:00 is now the latest
    // candidate.
    EXPECT_EQ(ClockOutBoundaryResolver::clockOutClosesAt(site, {extended, defaulted}, shift()),
              at(20, 0));
    // A due time is a further candidate, taken as it stands; 22:15 is later than both run-out
    // extensions and wins.
    extended.dueAt = at(22, 15);
    EXPECT_EQ(ClockOutBoundaryResolver::clockOutClosesAt(site, {extended, defaulted}, shift()),
              at(22, 15));
}

TEST(ClockOutBoundaryResolver, ClockInWindowClosesOnTheDepotsLateMinutesElseAtTheEnd)
{
    Company company;
    company.earlyArrivalWindowMinutes = 30;
    Depot site = depot();
    EXPECT_EQ(DepotClockWindows::clockInOpensAt(company, site, shift()), at(8, 30));
    EXPECT_EQ(DepotClockWindows::clockInClosesAt(site, shift()), at(17, 0));
    // Late minutes count from the 09:00 start, so the close moves from the shift's end to 09:15.
    // That minute is still open, and 09:16 is the first one refused below.
    site.clockInLateMinutes = 15;
    EXPECT_EQ(DepotClockWindows::clockInClosesAt(site, shift()), at(9, 15));
    EXPECT_TRUE(DepotClockWindows::canClockIn(company, site, at(9, 15), shift()));
    EXPECT_EQ(DepotClockWindows::clockInRejection(company, site, at(9, 16), shift()),
              QStringLiteral("Clock-in is only allowed inside this depot\u2019s clock-in time "
                             "window."));
}

TEST(ClockOutBoundaryResolver, RegionRolesDecideWhetherLeavingClocksOut)
{
    // This job type has its own finish area but applies only to shifts whose notes name it. Cases
    // without notes therefore behave as if it had none.
    const QList<ShiftNotePreset> jobTypes = [] {
        ShiftNotePreset withArea = jobType(QStringLiteral("Delivery"));
        withArea.clockOutZoneId = QStringLiteral("cz1");
        return QList<ShiftNotePreset>{withArea};
    }();
    struct Case
    {
        const char *name;
        std::optional<QString> notes;
        // The prefix tells the kind of region: "r:" for a run-out, "c:" for a job's clock-out
        // area, "z:" for a verification zone; the depot's fence has the bare depot id. A missing
        // id is treated like the depot's fence in these cases.
        std::optional<QString> regionId;
        bool withRunOut;
        // Leaving the depot clocks out only while no run-out is open and the job type has no area
        // of its own. Once it has one, leaving that area counts instead.
        bool clocksOut;
    };
    const Case cases[] = {
        {"the depot's own fence", std::nullopt, QStringLiteral("d1"), false, true},
        {"a verification zone", std::nullopt, QStringLiteral("z:gate"), false, true},
        {"no region id", std::nullopt, std::nullopt, false, true},
        {"a run-out region", std::nullopt, QStringLiteral("r:j1"), false, false},
        {"a job clock-out region without the job type", std::nullopt, QStringLiteral("c:cz1"),
         false, false},
        {"the job type's clock-out region", QStringLiteral("delivery"), QStringLiteral("c:cz1"),
         false, true},
        {"the depot when the job type has its own area", QStringLiteral("Delivery"),
         QStringLiteral("d1"), false, false},
        {"no id when the job type has its own area", QStringLiteral("Delivery"), std::nullopt,
         false, false},
        {"the depot while a run-out is open", std::nullopt, QStringLiteral("d1"), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<DriverVehicleJob> open = c.withRunOut
            ? QList<DriverVehicleJob>{runOut(QStringLiteral("j1"))}
            : QList<DriverVehicleJob>{};
        EXPECT_EQ(ClockOutBoundaryResolver::shouldClockOutOnRegionExit(jobTypes, c.regionId, open,
                                                                       shift(c.notes)),
                  c.clocksOut);
    }
    EXPECT_EQ(ClockOutBoundaryResolver::roleForNativeId(QStringLiteral("r:j1")),
              ClockOutRegionRole::runOut);
    // A job's clock-out region has the main role, yet leaving it clocks out only when the shift's
    // job type uses it, as the cases above show. The role alone does not settle it.
    EXPECT_EQ(ClockOutBoundaryResolver::roleForNativeId(QStringLiteral("c:cz1")),
              ClockOutRegionRole::main);
}

TEST(ClockOutBoundaryResolver, JobTypeMatchesShiftNotesTrimmedInAnyCase)
{
    // Listed first and with a matching name, this entry would be found if the active flag were
    // ignored; the different id makes that visible.
    ShiftNotePreset inactive = jobType(QStringLiteral("Run Out"));
    inactive.id = QStringLiteral("old");
    inactive.active = false;
    const ShiftNotePreset current = jobType(QStringLiteral("  Run Out "));
    const QList<ShiftNotePreset> types = {inactive, current};
    EXPECT_EQ(ClockOutBoundaryResolver::jobTypeFor(shift(QStringLiteral("run out")), types)->id,
              QStringLiteral("jt1"));
    // Blank notes and absent notes both mean that there is no job type, so neither can match an
    // entry.
    EXPECT_FALSE(ClockOutBoundaryResolver::jobTypeFor(shift(QStringLiteral("   ")), types));
    EXPECT_FALSE(ClockOutBoundaryResolver::jobTypeFor(shift(), types));
}

TEST(ClockOutBoundaryResolver, ExtraRegionsNeedAFinishAreaAndKeepTheirIdsUnique)
{
    struct Case
    {
        const char *name;
        // Gives the job type a finish area or fills the list of run-outs; whatever it leaves alone
        // adds no region.
        std::function<void(ShiftNotePreset &, QList<DriverVehicleJob> &)> edit;
        // Compared as a whole list, so the order of the regions matters too.
        QList<MonitoredGeofenceRegion> expected;
    };
    const QString depotId = QStringLiteral("d1");
    const Case cases[] = {
        {"a job type naming an active zone",
         [](ShiftNotePreset &type, auto &) { type.clockOutZoneId = QStringLiteral("cz1"); },
         {{"c:cz1", depotId, QStringLiteral("c:cz1"), 51.2, -1.1, 120, "Delivery"}}},
        {"a job type naming an inactive zone, without coordinates",
         [](ShiftNotePreset &type, auto &) { type.clockOutZoneId = QStringLiteral("cz-off"); },
         {}},
        {"a job type with its own circle",
         [](ShiftNotePreset &type, auto &) {
             // A circle of its own needs no zone: the region's id is then built from the job
             // type's id, c:jt1, where a zone would have given c:cz1.
             type.clockOutLatitude = 51.0;
             type.clockOutLongitude = -1.2;
             type.clockOutRadiusMetres = 90;
         },
         {{"c:jt1", depotId, QStringLiteral("c:jt1"), 51.0, -1.2, 90, "Delivery"}}},
        {"a run-out with only latitude and longitude",
         [](ShiftNotePreset &, QList<DriverVehicleJob> &jobs) {
             // Without a radius the circle is incomplete, and with no zone to fall back on this
             // run-out gets no region.
             DriverVehicleJob job = runOut(QStringLiteral("j1"));
             job.clockOutLatitude = 51.0;
             job.clockOutLongitude = -1.2;
             jobs.append(job);
         },
         {}},
        {"run-outs with a full circle and with a zone, named after the job type or not",
         [](ShiftNotePreset &, QList<DriverVehicleJob> &jobs) {
             DriverVehicleJob own = runOut(QStringLiteral("j1"));
             own.clockOutLatitude = 51.0;
             own.clockOutLongitude = -1.2;
             own.clockOutRadiusMetres = 60;
             // The zone supplies the circle, 51.2, -1.1 and 120 m, while the region's id still
             // comes from the job, r:j2.
             DriverVehicleJob zoned = runOut(QStringLiteral("j2"));
             zoned.clockOutZoneId = QStringLiteral("cz1");
             zoned.jobTypeName = QStringLiteral("Trunking");
             DriverVehicleJob blank = own;
             blank.id = QStringLiteral("j3");
             // A name of blanks is kept as it is; only an empty or unset name is replaced by "Run
             // out".
             blank.jobTypeName = QStringLiteral("  ");
             DriverVehicleJob empty = own;
             empty.id = QStringLiteral("j4");
             empty.jobTypeName = QString();
             // The first job is in the list twice, so five entries give four regions, in the order
             // in which their ids first appear.
             jobs = {own, zoned, own, blank, empty};
         },
         {{"r:j1", depotId, QStringLiteral("r:j1"), 51.0, -1.2, 60, "Run out"},
          {"r:j2", depotId, QStringLiteral("r:j2"), 51.2, -1.1, 120, "Trunking"},
          {"r:j3", depotId, QStringLiteral("r:j3"), 51.0, -1.2, 60, "  "},
          {"r:j4", depotId, QStringLiteral("r:j4"), 51.0, -1.2, 60, "Run out"}}},
    };
    // The inactive zone is loaded as well, so the case that names it gets no region because of the
    // flag and not because the zone is unknown.
    const QList<JobClockOutZone> zones
        = {clockOutZone(QStringLiteral("cz-off"), false), clockOutZone(QStringLiteral("cz1"))};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Its name matches the notes of the shift passed below, so the job type applies in each
        // case, but it adds a region only if the edit gives it an area.
        ShiftNotePreset type = jobType(QStringLiteral("Delivery"));
        QList<DriverVehicleJob> jobs;
        c.edit(type, jobs);
        EXPECT_EQ(ClockOutBoundaryResolver::extraMonitoringRegions(
                      zones, depot(), {type}, jobs, shift(QStringLiteral("Delivery"))),
                  c.expected);
    }
}

TEST(ClockOutBoundaryResolver, LocationIsCheckedAgainstTheJobTypeAreaInsteadOfTheDepot)
{
    ShiftNotePreset type = jobType(QStringLiteral("Delivery"));
    type.clockOutLatitude = 51.0;
    type.clockOutLongitude = -1.2;
    type.clockOutRadiusMetres = 100;
    const Shift delivery = shift(QStringLiteral("Delivery"));
    // About 111 m north of the job type's centre: inside only with the accuracy allowance.
    EXPECT_FALSE(ClockOutBoundaryResolver::locationAllows({}, depot(), {}, {type}, delivery, 5,
                                                          51.001, -1.2));
    // The distance of about 111 m is beyond 100 + 5 = 105 but within 100 + 15 = 115.
    EXPECT_TRUE(ClockOutBoundaryResolver::locationAllows({}, depot(), {}, {type}, delivery, 15,
                                                         51.001, -1.2));
    // The depot no longer counts for this shift, but does for one without the job type.
    EXPECT_FALSE(
        ClockOutBoundaryResolver::locationAllows({}, depot(), {}, {type}, delivery, 5, 50.9, -1.4));
    EXPECT_TRUE(
        ClockOutBoundaryResolver::locationAllows({}, depot(), {}, {type}, shift(), 5, 50.9, -1.4));

    // A named active zone decides over the job type's own circle.
    type.clockOutZoneId = QStringLiteral("cz1");
    // This position is far outside the job type's circle around 51.0, -1.2, so only the zone can
    // have allowed it.
    EXPECT_TRUE(ClockOutBoundaryResolver::locationAllows(
        {clockOutZone(QStringLiteral("cz1"))}, depot(), {}, {type}, delivery, 5, 51.2, -1.1));
    // A zone that is not loaded leaves the job type's own circle to decide.
    EXPECT_TRUE(
        ClockOutBoundaryResolver::locationAllows({}, depot(), {}, {type}, delivery, 5, 51.0, -1.2));
}

TEST(ClockOutBoundaryResolver, OpenRunOutsAreTheDriversOpenRunOutJobsOnly)
{
    // Each of the other jobs differs from this one in a single respect, its status, kind or
    // driver, and that is enough to leave it out.
    DriverVehicleJob mine = runOut(QStringLiteral("j1"));
    DriverVehicleJob done = runOut(QStringLiteral("j2"));
    done.status = DriverVehicleJobStatus::completed;
    DriverVehicleJob cleaning = runOut(QStringLiteral("j3"));
    cleaning.kind = DriverVehicleJobKind::cleaning;
    DriverVehicleJob theirs = runOut(QStringLiteral("j4"));
    theirs.driverId = QStringLiteral("driver-2");
    const QList<DriverVehicleJob> open
        = ClockOutBoundaryResolver::openRunOutsForDriver(kDriver, {mine, done, cleaning, theirs});
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.first().id, QStringLiteral("j1"));
    // The blocking check goes by the list it is given, so callers filter the jobs first; an empty
    // list does not block.
    EXPECT_TRUE(ClockOutBoundaryResolver::openRunOutBlocksClockOut(open));
    EXPECT_FALSE(ClockOutBoundaryResolver::openRunOutBlocksClockOut({}));
}

} // namespace

} // namespace clock_out_boundary_test
