/*
 * Checks how the office drivers list picks each driver's shift of the day, derives a status from
 * it, filters and sorts the drivers, and words and tints their rows. Records are gathered in Parts
 * and moved into OfficeDriversListData, which answers questions by driver id;
 * OfficeDriverRowContent then reads one row from it. Tint, initials and subtitle are plain
 * functions of their arguments. Most tests share builders fixed to one London day, and the current
 * time is passed in, so the results do not depend on when they run.
 */
#include "pages/office/office_drivers_list_data.h"

#include <gtest/gtest.h>

namespace office_drivers_list_data_test {

using platform::DateTime;

CompanyClock driversListLondon()
{
    return CompanyClock::forTimezone(QStringLiteral("Europe/London"));
}

// London wall time on Monday 2 June 2025 (BST).
DateTime driversListAt(int hour, int minute = 0)
{
    // The fixed date means hours can be compared directly: 8 is 08:00 in London and 07:00 UTC.
    return driversListLondon().combineLocal(QDate(2025, 6, 2), hour, minute).instant();
}

// Start and end are whole hours on the same day, so a shift across midnight cannot be built with
// this.
Shift driversListShift(const QString &id, const QString &driverId, int startHour, int endHour,
                       ShiftKind kind = ShiftKind::timed)
{
    Shift shift;
    shift.id = id;
    shift.driverId = driverId;
    shift.scheduledStart = driversListAt(startHour);
    shift.scheduledEnd = driversListAt(endHour);
    shift.kind = kind;
    // The row text names the period of a standby shift instead of its hours, so the period has to
    // be set. It is morning whatever hours are passed.
    if (kind == ShiftKind::standby)
        shift.standbyPeriod = StandbyPeriod::morning;
    return shift;
}

AppUser driversListDriver(const QString &id, const QString &name, const QString &email = {},
                          bool active = true)
{
    AppUser user;
    user.id = id;
    user.displayName = name;
    user.email = email;
    user.isActive = active;
    return user;
}

// A record that is still open: actualStart is set and actualEnd is not, which is what makes the
// driver count as clocked in.
AttendanceRecord driversListClockedIn(const Shift &shift, const DateTime &at)
{
    AttendanceRecord record;
    record.id = shift.id;
    record.shiftId = shift.id;
    record.driverId = shift.driverId;
    record.scheduledStart = shift.scheduledStart;
    record.scheduledEnd = shift.scheduledEnd;
    record.actualStart = at;
    return record;
}

TEST(OfficeDriversListData, CurrentShiftAmongPicksByClockInThenProgressThenNextThenLast)
{
    const Shift early = driversListShift(QStringLiteral("early"), QStringLiteral("d"), 6, 9);
    const Shift middle = driversListShift(QStringLiteral("middle"), QStringLiteral("d"), 10, 14);
    const Shift late = driversListShift(QStringLiteral("late"), QStringLiteral("d"), 16, 20);
    const Shift standby = driversListShift(QStringLiteral("standby"), QStringLiteral("d"), 7, 12,
                                           ShiftKind::standby);
    Shift cancelled = driversListShift(QStringLiteral("cancelled"), QStringLiteral("d"), 11, 13);
    cancelled.status = ShiftStatus::cancelled;
    const QHash<QString, AttendanceRecord> none;
    // The map is keyed by shift id. At 11:00 this shift is two hours past its scheduled end but
    // still open, so the clock-in has to outweigh the schedule.
    const QHash<QString, AttendanceRecord> earlyOpen{
        {early.id, driversListClockedIn(early, driversListAt(6, 2))}};

    struct Case
    {
        const char *name;
        QList<Shift> shifts;
        QHash<QString, AttendanceRecord> attendance;
        DateTime now;
        // Id of the shift to be picked, or no value when there is nothing to pick.
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"in progress beats a later shift", {late, middle}, none, driversListAt(11), "middle"},
        {"two finished, nothing later: the later-starting",
         {middle, early},
         none,
         driversListAt(15),
         "middle"},
        {"before everything: the next to start", {late, middle}, none, driversListAt(8), "middle"},
        {"clocked in to an early shift beats one in progress",
         {middle, early},
         earlyOpen,
         driversListAt(11),
         "early"},
        {"standby only", {standby}, none, driversListAt(8), "standby"},
        {"standby ignored beside a timed shift", {standby, late}, none, driversListAt(8), "late"},
        {"cancelled only: the last of them", {cancelled}, none, driversListAt(8), "cancelled"},
        {"cancelled ignored", {cancelled, late}, none, driversListAt(12), "late"},
        {"a start equal to now is in progress", {early, middle}, none, driversListAt(10), "middle"},
        {"an end equal to now is not", {middle, late}, none, driversListAt(14), "late"},
        {"nothing", {}, none, driversListAt(8), std::nullopt},
    };
    // An open clock-in wins, then a shift in progress, then the next to start, then the last one.
    // In progress includes the start and excludes the end: at 14:00 the shift from 10 to 14 is
    // over and the one at 16:00 is picked. Standby and cancelled shifts count when there is
    // nothing else, so at 12:00 a cancelled shift from 11 to 13 loses to a later one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Shift> picked
            = OfficeDriversListData::currentShiftAmong(c.shifts, c.attendance, c.now);
        if (!c.expected) {
            EXPECT_FALSE(picked.has_value());
            continue;
        }
        // Stops the test before the optional is dereferenced, should nothing have been picked.
        ASSERT_TRUE(picked.has_value());
        EXPECT_EQ(picked->id, *c.expected);
    }
}

TEST(OfficeDriversListData, TodaySpansExactly86400SecondsEvenWhenTheClocksChange)
{
    const CompanyClock clock = driversListLondon();
    struct Case
    {
        const char *name;
        QDate day;
        // The real length of the calendar day. It is checked apart from the span to show that the
        // two differ when the clocks change.
        int hoursToNextMidnight;
    };
    const Case cases[] = {
        {"an ordinary day", QDate(2025, 6, 2), 24},
        {"spring forward: the span ends an hour after the next midnight", QDate(2025, 3, 30), 23},
        {"fall back: the span ends an hour before it", QDate(2025, 10, 26), 25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // 15:30 lies after the change on both special days, so the start has to come from the
        // date. On 30 March just 14.5 hours have passed since midnight, and going back 15.5 would
        // land on the day before.
        const CompanyDateTime now = clock.combineLocal(c.day, 15, 30);
        const OfficeDriversListData::DaySpan span = OfficeDriversListData::todaySpan(clock, now);
        EXPECT_EQ(span.start, clock.combineLocal(c.day, 0, 0));
        // The span is a fixed 24 hours: it ends at 01:00 on 31 March in spring and at 23:00 on 26
        // October in autumn.
        EXPECT_EQ(span.end.instant().secondsSince(span.start.instant()), 86'400);
        const CompanyDateTime nextMidnight = clock.combineLocal(c.day.addDays(1), 0, 0);
        EXPECT_EQ(nextMidnight.instant().secondsSince(span.start.instant()),
                  c.hoursToNextMidnight * 3600);
    }
}

// Takes its arguments by value and moves them on, so callers can pass temporaries or keep their
// own copies.
OfficeDriversListData driversListData(QList<AppUser> drivers, QList<Shift> shifts,
                                      QHash<QString, AttendanceRecord> attendance, DateTime now,
                                      QHash<QString, Depot> depots = {}, QList<Alert> alerts = {})
{
    OfficeDriversListData::Parts parts;
    parts.clock = driversListLondon();
    // The grace test depends on this 5 being smaller than its depot's 10.
    parts.company.defaultAttendanceGraceMinutes = 5;
    // Uses the clock set above, so the clock has to be assigned first.
    parts.now = parts.clock.toLocal(now);
    parts.drivers = std::move(drivers);
    parts.todayShifts = std::move(shifts);
    parts.attendanceByShiftId = std::move(attendance);
    parts.depotsById = std::move(depots);
    parts.openAlerts = std::move(alerts);
    return OfficeDriversListData(std::move(parts));
}

TEST(OfficeDriversListData, GraceComesFromTheShiftsDepotElseTheCompany)
{
    Depot depot;
    depot.id = QStringLiteral("depot");
    depot.attendanceGraceMinutes = 10;
    Shift atDepot = driversListShift(QStringLiteral("s1"), QStringLiteral("a"), 8, 16);
    atDepot.depotId = depot.id;
    Shift noDepot = driversListShift(QStringLiteral("s2"), QStringLiteral("b"), 8, 16);
    Shift unknownDepot = driversListShift(QStringLiteral("s3"), QStringLiteral("c"), 8, 16);
    unknownDepot.depotId = QStringLiteral("gone");
    // Nobody has clocked in, and it is 7 minutes past the start. That is within the depot's 10
    // minutes but beyond the company's 5, so "a" is still expected while "b" and "c" are late. The
    // id "gone" matches no depot and falls back to the company's value.
    const OfficeDriversListData data = driversListData(
        {driversListDriver("a", "A"), driversListDriver("b", "B"), driversListDriver("c", "C")},
        {atDepot, noDepot, unknownDepot}, {}, driversListAt(8, 7), {{depot.id, depot}});
    EXPECT_EQ(data.statusFor(QStringLiteral("a")), AttendanceStatus::expected);
    EXPECT_EQ(data.statusFor(QStringLiteral("b")), AttendanceStatus::late);
    EXPECT_EQ(data.statusFor(QStringLiteral("c")), AttendanceStatus::late);
    // An id without a shift or a driver gives no status rather than an error.
    EXPECT_EQ(data.statusFor(QStringLiteral("nobody")), std::nullopt);
}

TEST(OfficeDriversListData, StandbyOnlyIsExpectedAndNoShiftIsNoStatus)
{
    const Shift standby
        = driversListShift(QStringLiteral("s"), QStringLiteral("a"), 6, 12, ShiftKind::standby);
    const OfficeDriversListData data
        = driversListData({driversListDriver("a", "A"), driversListDriver("b", "B")}, {standby}, {},
                          driversListAt(11));
    // Five hours into the standby without a clock-in the status is still expected: standby does
    // not turn late the way a timed shift does.
    EXPECT_EQ(data.statusFor(QStringLiteral("a")), AttendanceStatus::expected);
    EXPECT_FALSE(data.todayShiftFor(QStringLiteral("b")).has_value());
    EXPECT_EQ(data.statusFor(QStringLiteral("b")), std::nullopt);
}

TEST(OfficeDriversListData, FilteredDriversKeepsByAccountSearchAndShiftAndSortsByCodeUnit)
{
    // At 09:00: "late" clocked in 20 minutes late, "onshift" on time, "waiting" not yet due,
    // "none" has no shift.
    const Shift lateShift = driversListShift(QStringLiteral("l"), QStringLiteral("late"), 8, 16);
    const Shift onShift = driversListShift(QStringLiteral("o"), QStringLiteral("onshift"), 8, 16);
    const Shift waiting = driversListShift(QStringLiteral("w"), QStringLiteral("waiting"), 12, 18);
    const QHash<QString, AttendanceRecord> attendance{
        {lateShift.id, driversListClockedIn(lateShift, driversListAt(8, 20))},
        {onShift.id, driversListClockedIn(onShift, driversListAt(7, 58))}};
    // The drivers are given in an order that differs from the sorted one, and the names vary in
    // case so that the sort and the search are both put to the test.
    const OfficeDriversListData data
        = driversListData({driversListDriver("late", "zoe Late", "ZL@example.com"),
                           driversListDriver("onshift", "Bob Onshift", "bob@Fleet.example"),
                           driversListDriver("waiting", "amy Waiting", "amy@example.com"),
                           driversListDriver("none", "Émile None", "emile@example.com", false)},
                          {lateShift, onShift, waiting}, attendance, driversListAt(9));

    // Returns the ids in list order, so comparing them checks the sorting as well as the filter.
    const auto ids = [](const QList<AppUser> &users) {
        QStringList out;
        for (const AppUser &user : users)
            out.append(user.id);
        return out;
    };
    struct Case
    {
        const char *name;
        OfficeDriverActiveFilter account;
        const char *search;
        OfficeDriverShiftFilter shift;
        QStringList expected;
    };
    const Case cases[] = {
        {"everyone, lower-cased code-unit order (É after z)",
         OfficeDriverActiveFilter::all,
         "",
         OfficeDriverShiftFilter::all,
         {"waiting", "onshift", "late", "none"}},
        {"blanks match everyone",
         OfficeDriverActiveFilter::all,
         "   ",
         OfficeDriverShiftFilter::all,
         {"waiting", "onshift", "late", "none"}},
        {"active only",
         OfficeDriverActiveFilter::active,
         "",
         OfficeDriverShiftFilter::all,
         {"waiting", "onshift", "late"}},
        {"inactive only",
         OfficeDriverActiveFilter::inactive,
         "",
         OfficeDriverShiftFilter::all,
         {"none"}},
        {"e-mail, any case",
         OfficeDriverActiveFilter::all,
         " FLEET.EX ",
         OfficeDriverShiftFilter::all,
         {"onshift"}},
        {"inside the name",
         OfficeDriverActiveFilter::all,
         "aitin",
         OfficeDriverShiftFilter::all,
         {"waiting"}},
        {"name and e-mail joined by one blank",
         OfficeDriverActiveFilter::all,
         "late zl@",
         OfficeDriverShiftFilter::all,
         {"late"}},
        {"On shift keeps late drivers",
         OfficeDriverActiveFilter::all,
         "",
         OfficeDriverShiftFilter::onShift,
         {"onshift", "late"}},
        {"Late keeps only late drivers",
         OfficeDriverActiveFilter::all,
         "",
         OfficeDriverShiftFilter::late,
         {"late"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(data.filteredDrivers(c.account, QString::fromUtf8(c.search), c.shift)),
                  c.expected);
    }
    // Counts active accounts among all four drivers, whatever filter was last applied.
    EXPECT_EQ(data.activeDriverCount(), 3);
}

TEST(OfficeDriversListData, RowContentListsTodayTheVehicleAndAlerts)
{
    const Shift shift = driversListShift(QStringLiteral("s"), QStringLiteral("a"), 8, 16);
    const Shift standby
        = driversListShift(QStringLiteral("sb"), QStringLiteral("b"), 6, 12, ShiftKind::standby);
    Alert one;
    one.driverId = QStringLiteral("a");
    Alert other;
    other.driverId = QStringLiteral("b");
    // Filled by hand because the builder above has no argument for vehicle usage.
    OfficeDriversListData::Parts parts;
    parts.clock = driversListLondon();
    parts.now = parts.clock.toLocal(driversListAt(9));
    parts.drivers = {driversListDriver("a", "Amira Khan"), driversListDriver("b", "Ben"),
                     driversListDriver("c", "  ")};
    parts.todayShifts = {shift, standby};
    ShiftVehicleUsage usage;
    usage.driverId = QStringLiteral("a");
    usage.vehicleRegistrationSnapshot = QStringLiteral("AB12 CDE");
    // Keyed by driver id, unlike the attendance map, which is keyed by shift id.
    parts.activeUsageByDriverId = {{usage.driverId, usage}};
    // The same alert is listed twice for "b", which gives the plural "2 alerts" against the single
    // "1 alert" for "a".
    parts.openAlerts = {one, other, other};
    const OfficeDriversListData data(std::move(parts));

    const OfficeDriverRowContent a = OfficeDriverRowContent::from(data, data.drivers()[0]);
    EXPECT_EQ(a.initials, QStringLiteral("AK"));
    EXPECT_EQ(a.summaryLine(),
              QStringLiteral("Today 08:00\u201316:00 \u00b7 AB12 CDE \u00b7 1 alert"));
    const OfficeDriverRowContent b = OfficeDriverRowContent::from(data, data.drivers()[1]);
    // With no vehicle in use that part is dropped together with its separator, so the line has no
    // gap.
    EXPECT_EQ(b.summaryLine(), QStringLiteral("Today Morning standby \u00b7 2 alerts"));
    EXPECT_EQ(b.alertCount, 2);
    const OfficeDriverRowContent c = OfficeDriverRowContent::from(data, data.drivers()[2]);
    // Without shift, vehicle or alerts there is no line at all, rather than an empty one.
    EXPECT_EQ(c.summaryLine(), std::nullopt);
    EXPECT_EQ(c.initials, QStringLiteral("?"));
}

TEST(OfficeDriversListPresentation, RowTintsByAccountThenMissedThenLateOrAlerts)
{
    const AppUser active = driversListDriver("a", "A");
    const AppUser inactive = driversListDriver("i", "I", {}, false);
    const OfficeDriverRowTint grey{0xFF6B7280, 0.06};
    const OfficeDriverRowTint red{0xFFDC2626, 0.06};
    const OfficeDriverRowTint amber{0xFFF59E0B, 0.08};
    struct Case
    {
        const char *name;
        int alerts;
        AppUser driver;
        std::optional<AttendanceStatus> status;
        // No value means that the row keeps its plain background.
        std::optional<OfficeDriverRowTint> expected;
    };
    const Case cases[] = {
        {"inactive with alerts is grey", 3, inactive, AttendanceStatus::late, grey},
        {"missed with alerts is red", 2, active, AttendanceStatus::missed, red},
        {"late is amber", 0, active, AttendanceStatus::late, amber},
        {"alerts alone are amber", 1, active, std::nullopt, amber},
        {"on shift, no alerts: none", 0, active, AttendanceStatus::onShift, std::nullopt},
    };
    // The first rule that fits decides: inactive, then missed, then late or alerts. That is why an
    // inactive driver who is late and has three alerts is grey, and a missed shift with alerts is
    // red rather than amber.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OfficeDriversListPresentation::driverRowTint(c.alerts, c.driver, c.status),
                  c.expected);
    }
}

TEST(OfficeDriversListPresentation, InitialsTakeTheFirstAndLastWords)
{
    // Words are split at blanks, and runs of blanks count as one, so " ben  de la  cruz " gives B
    // and C. A hyphen does not split, so "Mary-Jane Watson" is MW. A single word gives one letter,
    // and upper-casing covers accented letters too.
    const std::pair<const char *, const char *> cases[] = {
        {"", "?"},
        {"   ", "?"},
        {"amira", "A"},
        {"Mary-Jane Watson", "MW"},
        {" ben  de la  cruz ", "BC"},
        {"\u00e9mile zola", "\u00c9Z"},
    };
    for (const auto &[name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(OfficeDriversListPresentation::driverInitials(QString::fromUtf8(name)),
                  QString::fromUtf8(expected));
    }
}

TEST(OfficeDriversListPresentation, OverviewSubtitleCountsDriversActiveAndShown)
{
    struct Case
    {
        const char *name;
        // No value stands for a count that could not be loaded, which is not the same as 0. The
        // order follows the function's arguments, while the text names the drivers before the
        // active ones.
        std::optional<int> active, drivers, shown;
        bool loading;
        const char *expected;
    };
    const Case cases[] = {
        {"loading", 1, 2, 2, true, "Loading drivers\u2026"},
        {"failed", std::nullopt, std::nullopt, std::nullopt, false,
         "People who can complete walkarounds and be scheduled. Remove a driver to revoke "
         "access; history stays for compliance."},
        {"none yet", 0, 0, 0, false, "No drivers yet. Invite your first driver to get started."},
        {"one active, unfiltered", 1, 1, 1, false, "1 driver \u00b7 1 active"},
        {"filtered", 10, 12, 3, false, "12 drivers \u00b7 10 active \u00b7 3 shown"},
    };
    // Loading comes before the counts: the first row has numbers and still shows the loading text.
    // The shown part appears when a filter hides someone: 3 of 12 adds "3 shown", 1 of 1 adds
    // nothing. Zero drivers gives the invitation instead of "0 drivers".
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OfficeDriversListPresentation::overviewSubtitle(c.active, c.drivers, c.shown,
                                                                  c.loading),
                  QString::fromUtf8(c.expected));
    }
}

} // namespace office_drivers_list_data_test
