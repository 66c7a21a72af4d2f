/*
 * Pins down which days of the rota a driver may see, how far week navigation goes, and what
 * happens to a shift moved to another day or driver. Expected times are mostly built from London
 * wall-clock values, so the dates around the two clock changes show whether the code counts
 * calendar days or fixed hours. The fixture sets the device's zone and the current time before
 * each of its tests, and the policy counts from that time. The test of the preset values needs no
 * clock and stands outside the fixture.
 */
#include <QTimeZone>
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "rota/driver_rota_visibility_policy.h"
#include "rota/rota_shift_relocate.h"
#include "workplace/app_user.h"

namespace rota_visibility_test {

using platform::DateTime;
using Policy = DriverRotaVisibilityPolicy;

namespace {

// London: British Summer Time starts on Sunday 30 March 2025 and ends on Sunday 26 October.
const CompanyClock &london()
{
    // Built on the first call and then shared by all tests.
    static const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    return clock;
}

// The year is fixed at 2025, so an expected time in another year has to be written in UTC. In
// summer time the instant is an hour earlier than the same figures in UTC.
DateTime londonTime(int month, int day, int hour, int minute = 0)
{
    return london().combineLocal(QDate(2025, month, day), hour, minute).instant();
}

// Company time, never the device's: the device sits on the other side of the date line.
class RotaRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Auckland is 13 hours ahead of UTC on this date, so its midnight falls at 11:00 UTC the
        // day before. A day boundary taken from the device's zone would miss the expected
        // instants.
        platform::Clock::setDeviceTimeZone(QTimeZone("Pacific/Auckland"));
        // Monday 17 March 2025, 10:00 in London.
        platform::Clock::setFixedNow(DateTime::utc(2025, 3, 17, 10));
    }
};

AppUser driver(const char *id, const char *name)
{
    AppUser user;
    user.id = QString::fromLatin1(id);
    user.displayName = QString::fromLatin1(name);
    return user;
}

} // namespace

TEST_F(RotaRules, TheLastVisibleDayIsTodayPlusTheClampedDaysAcrossAClockChange)
{
    struct Case
    {
        int days;
        DateTime lastVisibleDay;
    };
    // Counted from 17 March, 14 days lead to 31 March and 1 day to the 18th. Zero and negative
    // values give the same day as 14. 400 is held to 365 days, which is 17 March 2026; London has
    // no summer time then, so its midnight is also midnight in UTC.
    const Case cases[] = {
        {14, londonTime(3, 31, 0)}, {0, londonTime(3, 31, 0)},         {-3, londonTime(3, 31, 0)},
        {1, londonTime(3, 18, 0)},  {400, DateTime::utc(2026, 3, 17)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(Policy::visibilityCutoffInclusive(london(), c.days).instant(), c.lastVisibleDay);
    }
    // The exclusive end is the midnight after the last visible day: 31 March is still in, 1 April
    // is not.
    EXPECT_EQ(Policy::visibilityRangeEndExclusive(london(), 14).instant(), londonTime(4, 1, 0));
    // 31 March is in summer time: its midnight is 23:00 UTC the day before.
    EXPECT_EQ(Policy::visibilityCutoffInclusive(london(), 14).instant(),
              DateTime::utc(2025, 3, 30, 23));
}

TEST_F(RotaRules, ShiftsAreVisibleUpToTheEndOfTheLastVisibleDay)
{
    EXPECT_TRUE(Policy::isShiftDateWithinCutoff(london(), 14, londonTime(3, 31, 23, 30)));
    EXPECT_FALSE(Policy::isShiftDateWithinCutoff(london(), 14, londonTime(4, 1, 0)));
    // The cutoff only limits the future: a shift from January is still within it.
    EXPECT_TRUE(Policy::isShiftDateWithinCutoff(london(), 14, londonTime(1, 2, 8)));
    EXPECT_TRUE(Policy::isShiftDateWithinCutoff(london(), 1, londonTime(3, 18, 23, 59)));
    EXPECT_FALSE(Policy::isShiftDateWithinCutoff(london(), 1, londonTime(3, 19, 0)));
}

TEST_F(RotaRules, WeekNavigationStopsAtTheCurrentWeekAndTheLastVisibleDay)
{
    const DateTime thisWeek = londonTime(3, 17, 0);
    EXPECT_EQ(Policy::earliestWeekMonday(london()).instant(), thisWeek);
    // Asked on Sunday evening, the week is still the one that began six days earlier.
    platform::Clock::setFixedNow(londonTime(3, 23, 23, 30));
    // At this moment it is already Monday 24 March, 12:30, in Auckland, so a week worked out in
    // the device's zone would be the next one.
    EXPECT_EQ(Policy::earliestWeekMonday(london()).instant(), thisWeek);
    // Set back because the checks below count 14 days from 17 March. From the 23rd the last
    // visible day would be 6 April and not 31 March.
    platform::Clock::setFixedNow(DateTime::utc(2025, 3, 17, 10));

    EXPECT_FALSE(Policy::canGoToPreviousWeek(london(), thisWeek));
    EXPECT_TRUE(Policy::canGoToPreviousWeek(london(), londonTime(3, 24, 0)));

    // The week after 24 March begins on the 31st, the last visible day itself, and one visible day
    // is enough. The week after that begins on 7 April, past the cutoff.
    EXPECT_TRUE(Policy::canGoToNextWeek(london(), 14, londonTime(3, 24, 0)));
    EXPECT_FALSE(Policy::canGoToNextWeek(london(), 14, londonTime(3, 31, 0)));
    EXPECT_TRUE(Policy::weekContainsVisibleDay(london(), 14, londonTime(3, 31, 0)));
    EXPECT_FALSE(Policy::weekContainsVisibleDay(london(), 14, londonTime(4, 7, 0)));
}

TEST(DriverRotaVisibilityPolicy, RecognisesTheTenPresets)
{
    for (const int days : {1, 3, 5, 7, 14, 21, 28, 42, 56, 84})
        EXPECT_TRUE(Policy::isPresetValue(days)) << days;
    // Values such as 10 and 30 lie within the range the cutoff accepts and still are not presets.
    for (const int days : {0, 2, 10, 30, 365})
        EXPECT_FALSE(Policy::isPresetValue(days)) << days;
}

TEST_F(RotaRules, RelocationKeepsWallClockTimesAcrossClockChanges)
{
    struct Case
    {
        const char *name;
        DateTime start, end;
        QDate target;
        DateTime movedStart, movedEnd;
    };
    // In the first case 22:00 on 28 March is 22:00 UTC, while 22:00 on 31 March is 21:00 UTC.
    // Adding three times 24 hours would land on 23:00. The end keeps its place on the day after
    // the start.
    const Case cases[] = {
        {"Friday night to Monday into summer time", londonTime(3, 28, 22), londonTime(3, 29, 6),
         QDate(2025, 3, 31), londonTime(3, 31, 22), londonTime(4, 1, 6)},
        {"Friday night to Monday out of summer time", londonTime(10, 24, 22), londonTime(10, 25, 6),
         QDate(2025, 10, 27), londonTime(10, 27, 22), londonTime(10, 28, 6)},
        {"back across the change", londonTime(4, 2, 9), londonTime(4, 2, 17), QDate(2025, 3, 26),
         londonTime(3, 26, 9), londonTime(3, 26, 17)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shift shift;
        shift.driverId = QStringLiteral("d1");
        shift.driverNameSnapshot = QStringLiteral("Ann");
        shift.depotId = QStringLiteral("depot");
        shift.breakMinutes = 30;
        shift.scheduledStart = c.start;
        shift.scheduledEnd = c.end;
        // The non-working span begins 60 minutes into the shift and ends at 90, and it must keep
        // that distance from the new start.
        shift.nonWorkingStart = c.start.addMinutes(60);
        shift.nonWorkingEnd = c.start.addMinutes(90);

        const Shift moved
            = RotaShiftRelocate::relocate(london(), driver("d2", "Bob"), shift, c.target);
        EXPECT_EQ(moved.scheduledStart, c.movedStart);
        EXPECT_EQ(moved.scheduledEnd, c.movedEnd);
        EXPECT_EQ(moved.nonWorkingStart, c.movedStart.addMinutes(60));
        EXPECT_EQ(moved.nonWorkingEnd, c.movedStart.addMinutes(90));
        EXPECT_EQ(moved.driverId, "d2");
        EXPECT_EQ(moved.driverNameSnapshot, "Bob");
        EXPECT_EQ(moved.depotId, shift.depotId);
        EXPECT_EQ(moved.breakMinutes, 30);
    }
}

TEST_F(RotaRules, ASameDayMoveIsANoOpForTheSameDriverAndADriverChangeOtherwise)
{
    Shift shift;
    shift.driverId = QStringLiteral("d1");
    // 00:30 in London is still the previous evening in UTC.
    shift.scheduledStart = londonTime(6, 10, 0, 30);
    shift.scheduledEnd = londonTime(6, 10, 8, 30);
    // Another time on the same London day: only the day counts for a move, not the hour. Compared
    // by their UTC dates the two would differ, 9 June against 10 June.
    const DateTime sameDay = londonTime(6, 10, 12);

    EXPECT_TRUE(RotaShiftRelocate::isNoOp(london(), driver("d1", "Ann"), shift, sameDay));
    EXPECT_FALSE(RotaShiftRelocate::isNoOp(london(), driver("d2", "Bob"), shift, sameDay));
    EXPECT_FALSE(
        RotaShiftRelocate::isNoOp(london(), driver("d1", "Ann"), shift, londonTime(6, 11, 0)));

    // With a new driver the move still goes through on the same day, and the times stay exactly as
    // they were.
    const Shift moved = RotaShiftRelocate::relocate(london(), driver("d2", "Bob"), shift,
                                                    london().toLocal(sameDay));
    EXPECT_EQ(moved.scheduledStart, shift.scheduledStart);
    EXPECT_EQ(moved.scheduledEnd, shift.scheduledEnd);
    EXPECT_EQ(moved.driverId, "d2");
}

TEST_F(RotaRules, CancelledShiftsCannotBeMoved)
{
    Shift shift;
    shift.status = ShiftStatus::cancelled;
    EXPECT_FALSE(RotaShiftRelocate::canRelocate(shift));
    try {
        // relocate refuses by itself with an exception, so a caller that did not ask canRelocate
        // first is stopped too.
        RotaShiftRelocate::relocate(london(), driver("d2", "Bob"), shift, QDate(2025, 3, 20));
        ADD_FAILURE() << "a cancelled shift was moved";
    } catch (const platform::ArgumentError &e) {
        EXPECT_EQ(e.message(), "Cancelled shifts cannot be moved.");
    }
}

} // namespace rota_visibility_test
