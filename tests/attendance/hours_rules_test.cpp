/*
 * Pins down the arithmetic of working time: snapping to quarter hours, net minutes, period totals,
 * lateness, status, overtime and holiday days. The calculators are static functions on plain
 * values, so a test builds shifts and records with timedShift and recordFor, passes them in and
 * compares the result. Quarter-hour figures snap the clocked times, while the summaries keep them
 * to the minute. Totals over several shifts depend on time order, because the end of one shift
 * limits where the next begins to count.
 */
#include <QTimeZone>
#include <gtest/gtest.h>

#include "attendance/attendance_calculator.h"
#include "attendance/hours_calculator.h"
#include "attendance/overtime_decision.h"
#include "attendance/shift_time_increment.h"
#include "platform/time/clock.h"
#include "rota/shift.h"

namespace hours_rules_test {

using platform::DateTime;

namespace {

// 2025-01-06 is a Monday in winter, when London time is UTC.
DateTime at(int hour, int minute, int second = 0, int day = 6)
{
    return DateTime::utc(2025, 1, day, hour, minute, second);
}

// Kind and status keep their defaults, so the result is an ordinary shift until a test changes
// them.
Shift timedShift(const QString &id, const DateTime &start, const DateTime &end,
                 int breakMinutes = 0)
{
    Shift shift;
    shift.id = id;
    shift.scheduledStart = start;
    shift.scheduledEnd = end;
    shift.breakMinutes = breakMinutes;
    return shift;
}

// Copies the shift's schedule into the record, so a shift that is moved afterwards no longer
// matches it. An empty actual time means that the clock-in or clock-out has not happened.
AttendanceRecord recordFor(const Shift &shift, std::optional<DateTime> actualStart,
                           std::optional<DateTime> actualEnd, int breakMinutes = 0)
{
    AttendanceRecord record;
    record.id = shift.id;
    record.shiftId = shift.id;
    record.scheduledStart = shift.scheduledStart;
    record.scheduledEnd = shift.scheduledEnd;
    record.actualStart = actualStart;
    record.actualEnd = actualEnd;
    record.breakMinutes = breakMinutes;
    return record;
}

// The rules read no zone but the one a value carries: a device zone far from the company's
// shows any place they would.
class HoursRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // New York is five hours behind UTC in January, so a rule that used the device's hours
        // would see an 8:00 start as 3:00.
        platform::Clock::setDeviceTimeZone(QTimeZone("America/New_York"));
        platform::Clock::setFixedNow(at(12, 0));
    }
};

} // namespace

TEST(HoursCalculatorFormat, WritesHoursAndMinutesWithASignForNegatives)
{
    // Hours appear from 60 minutes up and are not folded into days, as 1440 shows. A negative
    // value gets one sign in front, so -90 is not "-1h -30m".
    const std::pair<int, const char *> cases[] = {
        {0, "0m"},        {45, "45m"}, {60, "1h 0m"},    {125, "2h 5m"},
        {-90, "-1h 30m"}, {-5, "-5m"}, {1440, "24h 0m"},
    };
    for (const auto &[minutes, text] : cases)
        EXPECT_EQ(HoursCalculator::formatMinutes(minutes), text) << minutes;
}

TEST_F(HoursRules, SnapsDurationsAndTimesToTheNearestQuarterWithSevenGoingDown)
{
    // 22 is 7 past a quarter and falls back to 15, while 23 is 8 past and goes up to 30. Negative
    // values mirror the positive ones, so -8 goes to -15.
    const std::pair<int, int> durations[]
        = {{0, 0}, {7, 0}, {8, 15}, {22, 15}, {23, 30}, {-7, 0}, {-8, -15}, {465, 465}};
    for (const auto &[minutes, snapped] : durations)
        EXPECT_EQ(ShiftTimeIncrement::snapDurationMinutes(minutes), snapped) << minutes;

    // Seconds are dropped before rounding: 8:07:59 counts as 7 past and goes down, although it
    // lies nearer to 8:15.
    EXPECT_EQ(ShiftTimeIncrement::snapDateTime(at(8, 7, 59)), at(8, 0));
    EXPECT_EQ(ShiftTimeIncrement::snapDateTime(at(8, 8)), at(8, 15));
    // 53 is 8 past the quarter at 45, so the time goes up to the full hour and the date moves on
    // to the 7th.
    EXPECT_EQ(ShiftTimeIncrement::snapDateTime(at(23, 53)), at(0, 0, 0, 7));
    // A device-local value is snapped on its own wall clock and stays local.
    const DateTime local = ShiftTimeIncrement::snapDateTime(DateTime::local(2025, 1, 6, 8, 8, 30));
    EXPECT_FALSE(local.isUtc());
    EXPECT_EQ(local, DateTime::local(2025, 1, 6, 8, 15));

    // There is no date to carry into here, so 23:53 simply wraps to 0:00.
    EXPECT_EQ(ShiftTimeIncrement::snapTimeOfDay(23, 53), (TimeOfDay{0, 0}));
    EXPECT_EQ(ShiftTimeIncrement::snapTimeOfDay(8, 7), (TimeOfDay{8, 0}));
    EXPECT_EQ(ShiftTimeIncrement::snapTimeOfDay(8, 8), (TimeOfDay{8, 15}));
}

TEST_F(HoursRules, QuarterHourNetFollowsSnappingOfficeAdjustmentsAndMovedShifts)
{
    const Shift shift = timedShift(QStringLiteral("s1"), at(8, 0), at(16, 0), 30);
    const AttendanceRecord clocked = recordFor(shift, at(7, 50), at(16, 10), 30);
    AttendanceRecord adjusted = clocked;
    // The clock times stay the same as in clocked, so the step from 465 to 470 minutes below comes
    // from this flag alone.
    adjusted.officeAdjusted = true;
    const Shift moved = timedShift(QStringLiteral("s1"), at(9, 0), at(17, 0), 30);
    struct Case
    {
        const char *name;
        AttendanceRecord record;
        Shift shift;
        std::optional<DateTime> notBefore;
        int minutes;
    };
    // In the first row 7:50 is lifted to 8:00 and 16:10 goes to 16:15: 495 less a break of 30.
    // Adjusted, 7:50 to 16:10 is 500 less 30. The moved shift no longer matches the record's
    // schedule, so 9:00 to 17:00 counts, 480 less 30. The guard at 10:07 snaps to 10:00, giving
    // 375 less 30. In the last row 8:20 goes to 8:15, and 15 less 30 is held at 0.
    const Case cases[] = {
        {"early clock-in counts from the start, end snapped", clocked, shift, {}, 465},
        {"office-adjusted counts the actual window unsnapped", adjusted, shift, {}, 470},
        {"a shift moved after the record counts its own window", adjusted, moved, {}, 450},
        {"no clock-out counts nothing", recordFor(shift, at(7, 50), {}, 30), shift, {}, 0},
        {"a snapped overlap guard moves the start", clocked, shift, at(10, 7), 345},
        {"a break longer than the window gives 0",
         recordFor(shift, at(8, 0), at(8, 20), 30),
         shift,
         {},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HoursCalculator::quarterNetMinutes(c.record, c.notBefore, c.shift), c.minutes);
    }
}

TEST_F(HoursRules, OverlappingShiftsAreCountedOnceAndStandbyOrCancelledAddNothing)
{
    const Shift early = timedShift(QStringLiteral("a"), at(8, 0), at(16, 0));
    const Shift late = timedShift(QStringLiteral("b"), at(12, 0), at(20, 0));
    const Shift inside = timedShift(QStringLiteral("c"), at(9, 0), at(10, 0));
    Shift standby = timedShift(QStringLiteral("d"), at(6, 0), at(22, 0));
    standby.kind = ShiftKind::standby;
    Shift cancelled = timedShift(QStringLiteral("e"), at(20, 0), at(23, 0));
    cancelled.status = ShiftStatus::cancelled;

    // The shifts share 12:00 to 16:00, so the total is 8:00 to 20:00, or 720, and not 960. The
    // later one is listed first, so the result must not depend on the caller's order.
    EXPECT_EQ(HoursCalculator::totalScheduledMinutes({late, early}), 720);
    // A shift inside another adds nothing, and its earlier end must not shorten the time already
    // covered.
    EXPECT_EQ(HoursCalculator::totalScheduledMinutes({early, inside}), 480);
    EXPECT_EQ(HoursCalculator::totalScheduledMinutes({standby, early, cancelled}), 480);

    const DriverHoursSummary summary
        = HoursCalculator::summarize({}, 5, {late, standby, cancelled, early});
    EXPECT_EQ(summary.scheduledMinutes, 720);
    // Three of the four shifts are counted: the cancelled one drops out, while the standby one
    // counts as a shift but adds no minutes.
    EXPECT_EQ(summary.shiftCount, 3);
    EXPECT_EQ(summary.completedCount, 0);
}

TEST_F(HoursRules, SummaryOfAShiftCountsWorkedTimeLatenessAndMisses)
{
    Shift shift = timedShift(QStringLiteral("s1"), at(8, 0), at(16, 0), 30);
    shift.nonWorkingStart = at(12, 0);
    shift.nonWorkingEnd = at(12, 45);
    const AttendanceRecord record = recordFor(shift, at(8, 10, 30), at(16, 20), 20);

    const DriverHoursSummary summary = HoursCalculator::summarizeShift(record, 5, shift);
    // Scheduled time is 480 less the shift's break of 30. From 8:10:30 to 16:20 is 489 and a half
    // minutes, cut to 489; less the record's own break of 20 that is 469, or 19 over the scheduled
    // 450. Lateness runs from 8:05, so 5 and a half minutes become 5. The 45 non-working minutes
    // are reported but not taken off.
    const DriverHoursSummary expected{450, 489, 30, 45, 469, 19, 5, 1, 1, 0};
    EXPECT_EQ(summary, expected);

    Shift missed = shift;
    missed.status = ShiftStatus::missed;
    AttendanceRecord noShow = recordFor(shift, {}, {});
    noShow.status = AttendanceStatus::missed;
    // Either side can carry the miss: here the shift's status without a record, and next the
    // record's status while the shift itself is not marked missed.
    EXPECT_EQ(HoursCalculator::summarizeShift(std::nullopt, 5, missed).missedCount, 1);
    EXPECT_EQ(HoursCalculator::summarizeShift(noShow, 5, shift).missedCount, 1);
    // A no-show has no worked time to compare, so the variance stays 0 instead of becoming -450.
    EXPECT_EQ(HoursCalculator::summarizeShift(noShow, 5, shift).varianceMinutes, 0);
    Shift cancelled = shift;
    cancelled.status = ShiftStatus::cancelled;
    // Cancelling outweighs the record: its full clock times add nothing to the summary.
    EXPECT_EQ(HoursCalculator::summarizeShift(record, 5, cancelled), DriverHoursSummary{});
}

TEST_F(HoursRules, PeriodSummaryChainsClockOutsAndAsksEachShiftForItsGrace)
{
    const Shift first = timedShift(QStringLiteral("a"), at(8, 0), at(12, 0));
    const Shift second = timedShift(QStringLiteral("b"), at(12, 0), at(16, 0));
    const HoursCalculator::RecordsByShift records{
        {QStringLiteral("a"), recordFor(first, at(8, 0), at(13, 0))},
        {QStringLiteral("b"), recordFor(second, at(12, 20), at(16, 0))},
    };
    // Only "b" has a grace of its own. If it were not asked for, the 0 passed to summarize would
    // make "b" 20 minutes late.
    const auto graceFor = [](const Shift &shift) -> std::optional<int> {
        if (shift.id == QLatin1String("b"))
            return 15;
        return std::nullopt;
    };
    // The shifts are listed backwards, and the clock-out of "a" can only limit "b" if "a" is
    // counted first.
    const DriverHoursSummary summary
        = HoursCalculator::summarize(records, 0, {second, first}, graceFor);
    // The first clock-out at 13:00 guards the second shift: 300 + 180 worked, not 300 + 220,
    // and 240 + 180 scheduled.
    EXPECT_EQ(summary.actualMinutes, 480);
    EXPECT_EQ(summary.scheduledMinutes, 420);
    // Lateness is taken from the real clock-in: 12:20 is 5 minutes past 12:15. Measured from the
    // guarded start at 13:00 it would be 45.
    EXPECT_EQ(summary.lateMinutes, 5);
    EXPECT_EQ(summary.completedCount, 2);
    // The quarter-hour total applies the same guard, and since these times already fit the
    // quarters it also comes to 300 + 180.
    EXPECT_EQ(HoursCalculator::totalQuarterNetMinutes(records, {second, first}), 480);
}

TEST(HolidayHours, DividesByAFifthOfTheWeeklyHoursOrByEight)
{
    // A fifth of 37.5 weekly hours is a day of 7.5, so 15 hours make two days.
    EXPECT_DOUBLE_EQ(HolidayHours::hoursToDays(37.5, 15), 2.0);
    EXPECT_DOUBLE_EQ(HolidayHours::hoursToDays(std::nullopt, 16), 2.0);
    // Weekly hours of zero are treated like missing ones, since a fifth of zero cannot be divided
    // by. With a day of 8 hours, 4 hours are half a day.
    EXPECT_DOUBLE_EQ(HolidayHours::hoursToDays(0.0, 4), 0.5);
}

TEST_F(HoursRules, LatenessAndClockOutTimingCountWholeMinutes)
{
    // The grace ends at 8:05, and the 59 seconds after it do not fill a minute. 8:06 is the first
    // time that counts as late.
    EXPECT_EQ(AttendanceCalculator::lateMinutes(at(8, 5, 59), 5, at(8, 0)), 0);
    EXPECT_EQ(AttendanceCalculator::lateMinutes(at(8, 6), 5, at(8, 0)), 1);
    // An early clock-in gives 0, not -30, so it cannot offset lateness elsewhere in a sum.
    EXPECT_EQ(AttendanceCalculator::lateMinutes(at(7, 30), 0, at(8, 0)), 0);

    // 15:44 is 16 whole minutes early and needs confirming. One second later, 15 minutes and 59
    // seconds are left, which count as 15 and do not.
    EXPECT_TRUE(AttendanceCalculator::requiresEarlyClockOutConfirmation(at(15, 44), at(16, 0)));
    EXPECT_FALSE(AttendanceCalculator::requiresEarlyClockOutConfirmation(at(15, 44, 1), at(16, 0)));
    EXPECT_EQ(AttendanceCalculator::earlyEndMinutes(at(15, 44, 1), at(16, 0)), 15);
    // Early and late minutes are both held at 0 or above, so one clock-out cannot count as early
    // and late at once.
    EXPECT_EQ(AttendanceCalculator::earlyEndMinutes(at(16, 30), at(16, 0)), 0);
    EXPECT_EQ(AttendanceCalculator::lateEndMinutes(at(16, 30), at(16, 0)), 30);
    EXPECT_EQ(AttendanceCalculator::lateEndMinutes(at(15, 0), at(16, 0)), 0);
}

TEST_F(HoursRules, DerivedStatusFollowsTheShiftTheRecordAndTheGrace)
{
    const Shift shift = timedShift(QStringLiteral("s1"), at(8, 0), at(16, 0));
    Shift cancelled = shift;
    cancelled.status = ShiftStatus::cancelled;
    Shift standby = shift;
    standby.kind = ShiftKind::standby;
    Shift completedShift = shift;
    completedShift.status = ShiftStatus::completed;
    // Created an hour after its own start, so nobody could have clocked in on time. That is why
    // its row below expects completed and not missed once the end has passed.
    Shift addedLate = shift;
    addedLate.createdAt = at(9, 0);
    AttendanceRecord adjusted = recordFor(shift, at(8, 0), at(16, 0));
    adjusted.officeAdjusted = true;
    AttendanceRecord recordMissed = recordFor(shift, {}, {});
    recordMissed.status = AttendanceStatus::missed;
    struct Case
    {
        const char *name;
        Shift shift;
        std::optional<AttendanceRecord> record;
        DateTime now;
        AttendanceStatus status;
    };
    // Without a clock-in the answer turns from expected to late at 8:06, and to missed just after
    // 16:00. The row clocked out at 16:00 began at 8:30, beyond the grace, but a finished shift is
    // completed rather than late. Cancelled and standby are decided by the shift even when a
    // record has clock times.
    const Case cases[] = {
        {"before start plus grace", shift, {}, at(8, 5), AttendanceStatus::expected},
        {"a minute after start plus grace", shift, {}, at(8, 6), AttendanceStatus::late},
        {"a second after the end", shift, {}, at(16, 0, 1), AttendanceStatus::missed},
        {"clocked in at start plus grace", shift, recordFor(shift, at(8, 5, 59), {}), at(9, 0),
         AttendanceStatus::onShift},
        {"clocked in a minute later", shift, recordFor(shift, at(8, 6), {}), at(9, 0),
         AttendanceStatus::late},
        {"clocked out", shift, recordFor(shift, at(8, 30), at(16, 0)), at(17, 0),
         AttendanceStatus::completed},
        {"office-adjusted with a clock-out", shift, adjusted, at(17, 0),
         AttendanceStatus::manuallyAdjusted},
        {"record marked missed", shift, recordMissed, at(9, 0), AttendanceStatus::missed},
        {"cancelled", cancelled, recordFor(shift, at(8, 0), {}), at(9, 0),
         AttendanceStatus::missed},
        {"standby whatever its record", standby, adjusted, at(17, 0), AttendanceStatus::expected},
        {"completed shift without a record",
         completedShift,
         {},
         at(17, 0),
         AttendanceStatus::completed},
        {"added after its start without a record",
         addedLate,
         {},
         at(17, 0),
         AttendanceStatus::completed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AttendanceCalculator::deriveStatus(c.record, 5, c.now, c.shift), c.status);
    }
}

TEST_F(HoursRules, OvertimeProposesASnappedPaidEndNeverBeforeTheClockIn)
{
    struct Case
    {
        const char *name;
        std::optional<DateTime> actualStart;
        DateTime proposed;
        std::optional<DateTime> officeEnd;
        DateTime paidEnd;
    };
    // 17:07 goes down to 17:00, and an office end of 18:08 replaces the request and goes up to
    // 18:15. 7:50 would snap to 7:45, before the clock-in, so the paid end is held at 8:00 and the
    // paid time cannot be negative. Without a clock-in there is no such limit, and 7:52 goes to
    // 7:45.
    const Case cases[] = {
        {"requested end snapped down", at(8, 0), at(17, 7), {}, at(17, 0)},
        {"office end wins and is snapped", at(8, 0), at(17, 7), at(18, 8), at(18, 15)},
        {"an end before the clock-in gives the clock-in", at(8, 0), at(7, 50), {}, at(8, 0)},
        {"no clock-in", {}, at(7, 52), {}, at(7, 45)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OvertimeDecision::approvedActualEnd(c.actualStart, c.proposed, c.officeEnd),
                  c.paidEnd);
    }
    // The 30 seconds left over are dropped, and an end before the scheduled one gives 0 instead of
    // -60.
    EXPECT_EQ(OvertimeDecision::extraMinutes(at(17, 45, 30), at(17, 0)), 45);
    EXPECT_EQ(OvertimeDecision::extraMinutes(at(16, 0), at(17, 0)), 0);
}

TEST(OvertimeDecision, ReasonLabelTitlesTheKeyAndAppendsTheDetails)
{
    struct Case
    {
        std::optional<QString> details;
        std::optional<QString> key;
        const char *label;
    };
    // The key is split at underscores, empty parts are dropped and each word gets one capital
    // whatever its case was. "___" leaves no word, so the general label is used. Details are
    // trimmed first, and blank ones add no colon.
    const Case cases[] = {
        {{}, {}, "Late clock-out"},
        {QStringLiteral(" Stuck at depot "), {}, "Late clock-out: Stuck at depot"},
        {{}, QStringLiteral(" traffic_delay "), "Traffic Delay"},
        {QStringLiteral("  "), QStringLiteral("BREAKDOWN"), "Breakdown"},
        {QStringLiteral("M6 closed"), QStringLiteral("__traffic__DELAY_"),
         "Traffic Delay: M6 closed"},
        {QStringLiteral("Flat tyre"), QStringLiteral("___"), "Late clock-out: Flat tyre"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OvertimeDecision::reasonLabel(c.details, c.key), c.label);
}

} // namespace hours_rules_test
