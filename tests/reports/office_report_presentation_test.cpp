/*
 * Checks the text, figures and row choices that the reports hub, the attendance report and the
 * overtime screens derive from plain rows and summaries. The fixtures turn Auckland wall-clock
 * times into instants, so a formatter working in UTC would print the wrong time and often the
 * wrong date. The tests call static functions directly and share only constants and row builders,
 * so they can run in any order. Several keep their cases in a table walked by a loop, where
 * SCOPED_TRACE names the case that failed.
 */
#include "reports/office_report_presentation.h"

#include <gtest/gtest.h>

#include "app/app_routes.h"

namespace office_report_presentation_test {

namespace {

using platform::DateTime;

// Joins the parts of a subtitle in the expected strings below; the hub captions write the same
// separator out in full.
const QString kDot = QStringLiteral(" \u00b7 ");

// A company well away from the machine's zone: 13 hours ahead of UTC in December.
CompanyClock aucklandClock()
{
    return CompanyClock::forTimezone(QStringLiteral("Pacific/Auckland"));
}

// Local wall-clock time in Auckland on 9 December 2026 (UTC+13).
DateTime aucklandDay(int hour, int minute, int dayOffset = 0)
{
    // The offset moves the calendar date before the time is combined with it, so it counts local
    // days. With no offset, 09:00 here is 20:00 UTC on 8 December.
    return aucklandClock()
        .combineLocal(QDate(2026, 12, 9).addDays(dayOffset), hour, minute)
        .instant();
}

// The shift runs 09:00 to 17:00 and leaves actualEnd unset, so any finish time a test sees must
// come from requestedEnd or the scheduled end.
AttendanceReportRow overtimeRow(std::optional<DateTime> requestedEnd)
{
    AttendanceReportRow row;
    row.shiftId = QStringLiteral("s1");
    row.driverName = QStringLiteral("Amy Driver");
    row.scheduledStart = aucklandDay(9, 0);
    row.scheduledEnd = aucklandDay(17, 0);
    row.actualStart = aucklandDay(9, 0);
    row.overtimeStatus = OvertimeStatus::pending;
    row.overtimeRequestedEnd = requestedEnd;
    return row;
}

} // namespace

// Arrivals are on-time plus late: 4 + 2 of 10 gives 60%. With no arrivals the rate uses
// completions, so 3 of 5 also gives 60% while the caption still says 0 arrived. 5 of 8 is 62.5%
// and rounds to 63%, and a total of zero must read 0%.
TEST(ReportsHubPresentation, AttendanceTileCountsArrivalsOrCompletionsOfTheExpectedShifts)
{
    struct Case
    {
        const char *name;
        AttendanceReportSummary summary;
        QString value;
        QString caption;
    };
    const Case cases[] = {
        {"arrivals",
         {.total = 10, .onTime = 4, .late = 2, .missed = 1},
         "60%",
         "6 arrived \u00b7 1 missed"},
        {"no check-ins, completions instead",
         {.total = 5, .completed = 3},
         "60%",
         "0 arrived \u00b7 0 missed"},
        {"half rounds up", {.total = 8, .onTime = 5}, "63%", "5 arrived \u00b7 0 missed"},
        {"nothing expected", {}, "0%", "0 arrived \u00b7 0 missed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportsHubSnapshot snapshot;
        snapshot.attendance = c.summary;
        // The tile is copied because the list is a temporary that ends with this statement; a
        // reference into it would dangle.
        const ReportsHubTile tile = ReportsHubPresentation::tiles(snapshot).first();
        EXPECT_EQ(tile.title, QStringLiteral("Attendance"));
        EXPECT_EQ(tile.value, c.value);
        EXPECT_EQ(tile.caption, c.caption);
        EXPECT_EQ(tile.route, AppRoutes::officeReportsAttendance);
    }
}

TEST(ReportsHubPresentation, TyreTreadTileOnlyForCompaniesThatRecordIt)
{
    // A reading count alone must not add the tile: with four readings but the flag off, the hub
    // keeps its 12 tiles.
    ReportsHubSnapshot snapshot;
    snapshot.tyreTreadReadingCount = 4;
    EXPECT_EQ(ReportsHubPresentation::tiles(snapshot).size(), 12);
    snapshot.tyreTreadEnabled = true;
    const QList<ReportsHubTile> tiles = ReportsHubPresentation::tiles(snapshot);
    // Stops the test on a wrong size, since the indexed reads below would then be out of range or
    // hit another tile.
    ASSERT_EQ(tiles.size(), 13);
    EXPECT_EQ(tiles.at(10).title, QStringLiteral("Tyre tread"));
    EXPECT_EQ(tiles.at(10).value, QStringLiteral("4"));
    EXPECT_EQ(tiles.at(10).route, AppRoutes::officeReportsTyreTread);
    // The extra tile goes in at index 10, so the compliance tile must still come last.
    EXPECT_EQ(tiles.last().route, AppRoutes::officeReportsCompliance);
}

TEST(ReportsHubPresentation, EmptyPeriodReadsZeroEverywhere)
{
    QStringList values;
    for (const ReportsHubTile &tile : ReportsHubPresentation::tiles(ReportsHubSnapshot()))
        values.append(tile.value);
    // The inner parentheses keep the commas of the braced list from being read as extra macro
    // arguments. The list also fixes the tile order and each tile's own zero format, such as "0m"
    // or "0 open".
    EXPECT_EQ(
        values,
        (QStringList{"0%", "0", "0m", "0%", "0 open", "0", "0", "0", "0 open", "0", "0", "0"}));
}

TEST(ReportsHubPresentation, ThreeColumnsOnlyOnAWideDesktopPage)
{
    // 1100 is the first width that gives three columns. The second argument matters as much as the
    // width: 1400 with false still gives two.
    EXPECT_EQ(ReportsHubPresentation::tileColumns(1100, true), 3);
    EXPECT_EQ(ReportsHubPresentation::tileColumns(1099, true), 2);
    EXPECT_EQ(ReportsHubPresentation::tileColumns(1400, false), 2);
}

TEST(AttendanceReportPresentation, PercentageHasOneDecimalAndFallsBackToCompletions)
{
    // One on-time and one late arrival out of 3 is 66.7%. With no arrivals, 1 completion out of 4
    // gives 25.0%, and an empty summary gives 0.0%.
    EXPECT_EQ(AttendanceReportPresentation::percentText({.total = 3, .onTime = 1, .late = 1}),
              QStringLiteral("66.7%"));
    EXPECT_EQ(AttendanceReportPresentation::percentText({.total = 4, .completed = 1}),
              QStringLiteral("25.0%"));
    EXPECT_EQ(AttendanceReportPresentation::percentText({}), QStringLiteral("0.0%"));
}

TEST(AttendanceReportPresentation, ListSubtitlesInCompanyTime)
{
    const CompanyClock clock = aucklandClock();
    // Leaves the depot and actual start unset, to exercise the "No depot" and dash placeholders.
    AttendanceReportRow plain;
    plain.driverName = QStringLiteral("Amy");
    plain.scheduledStart = aucklandDay(8, 0);
    plain.status = AttendanceStatus::expected;

    AttendanceReportRow late = plain;
    late.depotName = QStringLiteral("North yard");
    late.actualStart = aucklandDay(8, 20);
    late.status = AttendanceStatus::late;
    // Deliberately differs from the 20 minutes between 08:00 and 08:20: the subtitle must print
    // this stored figure, 75 as "1h 15m", and not work it out from the times.
    late.lateMinutes = 75;
    late.manualStartReason = QStringLiteral("Traffic");
    late.overtimeStatus = OvertimeStatus::pending;
    late.manualEndReason = QStringLiteral("Stayed for a delivery");

    struct Case
    {
        const char *name;
        AttendanceReportRow row;
        QString expected;
    };
    const Case cases[] = {
        {"not started, no depot", plain,
         QStringLiteral("No depot") + kDot + "Scheduled 09/12/2026 08:00" + kDot + "Actual \u2014"
             + kDot + "Not started"},
        {"late with every part", late,
         QStringLiteral("North yard") + kDot + "Scheduled 09/12/2026 08:00" + kDot + "Actual 08:20"
             + kDot + "Late" + kDot + late.lateReasonLabel() + kDot + "1h 15m late" + kDot
             + "OT pending" + kDot + "Stayed for a delivery"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AttendanceReportPresentation::listSubtitle(c.row, clock).toStdString(),
                  c.expected.toStdString());
    }
    // The expected subtitle above is built with this same label, so an empty label would pass
    // there unnoticed; this check rules that out.
    EXPECT_FALSE(late.lateReasonLabel().isEmpty());
    EXPECT_EQ(AttendanceReportPresentation::overtimeBannerText(2),
              QStringLiteral("2 overtime request(s) in this period. Review the paid finish before "
                             "approving."));
}

TEST(OvertimePaidFinish, OpensOnTheRequestedEndSnappedToTheQuarterHour)
{
    struct Case
    {
        const char *name;
        std::optional<DateTime> requested;
        QString time;
        QString pays;
    };
    // 17:38 is 7 minutes from 17:45 and 8 from 17:30, so it goes up; 17:37 is the mirror case and
    // goes down. Without a requested end the scheduled 17:00 is used, and zero extra minutes has
    // its own sentence.
    const Case cases[] = {
        {"17:38 rounds up", aucklandDay(17, 38), "17:45", "Pays 45m after the scheduled finish."},
        {"17:37 rounds down", aucklandDay(17, 37), "17:30", "Pays 30m after the scheduled finish."},
        {"no requested end", std::nullopt, "17:00",
         "No extra paid time beyond the scheduled finish."},
    };
    const CompanyClock clock = aucklandClock();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AttendanceReportRow row = overtimeRow(c.requested);
        const DateTime paid = OvertimePaidFinish::initial(row);
        EXPECT_EQ(clock.formatTime(paid), c.time);
        EXPECT_EQ(OvertimePaidFinish::paysText(paid, row.scheduledEnd), c.pays);
    }
}

TEST(OvertimePaidFinish, APickedTimeSnapsAndAFinishAfterMidnightLandsNextDay)
{
    const CompanyClock clock = aucklandClock();
    const DateTime started = aucklandDay(16, 0);
    const DateTime paid = aucklandDay(23, 30);
    struct Case
    {
        const char *name;
        QTime picked;
        DateTime expected;
    };
    // 01:00 on the 9th would fall before the 16:00 start, so it moves to the 10th. 16:00 equals
    // the start and moves too, because a finish must be strictly later. 23:52 is nearer 23:45 than
    // midnight, so it stays on the 9th.
    const Case cases[] = {
        {"01:00 is the next day", QTime(1, 0), aucklandDay(1, 0, 1)},
        {"23:45 stays the same day", QTime(23, 45), aucklandDay(23, 45)},
        {"23:52 snaps down", QTime(23, 52), aucklandDay(23, 45)},
        {"16:00 at the start moves on a day", QTime(16, 0), aucklandDay(16, 0, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OvertimePaidFinish::withTime(paid, c.picked, started, clock), c.expected);
    }
    // Changing the day keeps the 23:30 wall-clock time; 11 December is two days after the fixture
    // date.
    EXPECT_EQ(OvertimePaidFinish::withDay(paid, QDate(2026, 12, 11), clock),
              aucklandDay(23, 30, 2));
    EXPECT_EQ(OvertimePaidFinish::pickerTime(aucklandDay(23, 38), clock), QTime(23, 45));
}

TEST(OvertimePaidFinish, DecisionCarriesTheEndOnlyWhenApprovingAndATrimmedNote)
{
    const DateTime paid = aucklandDay(17, 45);
    struct Case
    {
        const char *name;
        bool approve;
        QString note;
        OfficeOvertimeDecisionResult expected;
    };
    // The same paid end is passed in for each case, so the decline case shows that result() drops
    // it. A note of only whitespace becomes nullopt, not an empty string.
    const Case cases[] = {
        {"approve with a note",
         true,
         "  Checked the tacho  ",
         {.approve = true, .paidEnd = paid, .note = QStringLiteral("Checked the tacho")}},
        {"decline sends no end",
         false,
         "Not agreed",
         {.approve = false, .paidEnd = std::nullopt, .note = QStringLiteral("Not agreed")}},
        {"blank note is none",
         true,
         "   \n ",
         {.approve = true, .paidEnd = paid, .note = std::nullopt}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OvertimePaidFinish::result(c.approve, paid, c.note), c.expected);
    }
}

TEST(OvertimeReportPresentation, RowsReadTheirReasonStatusAndExtraTime)
{
    const CompanyClock clock = aucklandClock();
    AttendanceReportRow keyed = overtimeRow(aucklandDay(17, 40));
    // The key is shown as words, "Traffic Delay", with the details after a colon.
    keyed.overtimeReasonKey = QStringLiteral("traffic_delay");
    keyed.overtimeDetails = QStringLiteral("Stuck on the M6");
    AttendanceReportRow bare = overtimeRow(std::nullopt);
    bare.overtimeStatus = OvertimeStatus::declined;
    // actualEnd is unset, so the signed-out time is the requested end: 17:40, or 40m past the
    // scheduled 17:00. Passing true gives a line without the status; passing false, as below, ends
    // it with the status.
    EXPECT_EQ(OvertimeReportPresentation::rowSubtitle(keyed, clock, true),
              QStringLiteral("No depot") + kDot + "Scheduled 09:00\u201317:00" + kDot
                  + "Signed out 09/12/2026 17:40" + kDot + "40m extra" + kDot
                  + "Traffic Delay: Stuck on the M6");
    EXPECT_EQ(OvertimeReportPresentation::rowSubtitle(bare, clock, false),
              QStringLiteral("No depot") + kDot + "Scheduled 09:00\u201317:00" + kDot
                  + "Late clock-out" + kDot + "Declined");

    // Both copies are given their own shiftId, because the builder gives each row "s1" and the
    // order could not be checked otherwise.
    AttendanceReportRow approvedEarly = bare;
    approvedEarly.overtimeStatus = OvertimeStatus::approved;
    approvedEarly.shiftId = QStringLiteral("early");
    AttendanceReportRow approvedLate = keyed;
    approvedLate.overtimeStatus = OvertimeStatus::approved;
    approvedLate.shiftId = QStringLiteral("late");
    // The pending row in the middle is dropped, and the two approved rows come back in the
    // opposite order to the input.
    const QList<AttendanceReportRow> decided
        = OvertimeReportPresentation::decidedRows({approvedEarly, keyed, approvedLate});
    ASSERT_EQ(decided.size(), 2);
    EXPECT_EQ(decided.at(0).shiftId, QStringLiteral("late"));
    EXPECT_EQ(decided.at(1).shiftId, QStringLiteral("early"));
}

} // namespace office_report_presentation_test
