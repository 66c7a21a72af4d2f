/*
 * Applies one quarter-hour rounding rule to durations, instants and times of day.
 */
#include "attendance/shift_time_increment.h"

#include <cstdlib>

namespace {

constexpr int kQuarter = 15;
constexpr int kRoundUpFrom = 7; // added before dividing: 7 stays down, 8 goes up
constexpr int kMinutesPerDay = 24 * 60;

int nearestQuarter(int minutes)
{
    // Integer division drops the rest: 22 gives 29 / 15 = 1, so 15; 23 gives 30 / 15 = 2, so 30.
    return kQuarter * ((minutes + kRoundUpFrom) / kQuarter);
}

} // namespace

int ShiftTimeIncrement::snapDurationMinutes(int minutes)
{
    if (minutes == 0)
        return 0;
    const int size = nearestQuarter(std::abs(minutes));
    return minutes < 0 ? -size : size;
}

platform::DateTime ShiftTimeIncrement::snapDateTime(const platform::DateTime &value)
{
    const qint64 belowMinute = qint64(value.second()) * 1'000'000
        + qint64(value.millisecond()) * 1'000 + value.microsecond();
    const platform::DateTime wholeMinute = value.addMicroseconds(-belowMinute);
    const int x = wholeMinute.hour() * 60 + wholeMinute.minute();
    // Adding the difference lets the date roll over: 23:53 is minute 1433, snaps to 1440 and moves
    // on 7 minutes.
    return wholeMinute.addMinutes(nearestQuarter(x) - x);
}

TimeOfDay ShiftTimeIncrement::snapTimeOfDay(int hour, int minute)
{
    int x = nearestQuarter(hour * 60 + minute) % kMinutesPerDay;
    // The remainder of a negative count is negative or zero; this brings it back into the day.
    if (x < 0)
        x += kMinutesPerDay;
    return {x / 60, x % 60};
}
