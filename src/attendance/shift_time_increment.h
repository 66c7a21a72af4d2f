#pragma once

#include "platform/time/date_time.h"
#include "time/time_of_day.h"

// Payroll quarter hours: to the nearest 15 minutes, a remainder of 7 going down and one of 8
// going up.
class ShiftTimeIncrement
{
public:
    ShiftTimeIncrement() = delete;

    // Signed: the sign is kept and the size snapped (-8 gives -15).
    static int snapDurationMinutes(int minutes);
    // Seconds and below are dropped first; the hour and minute are those of the value's own
    // zone, and the result keeps that zone (23:53 gives 00:00 of the next day).
    static platform::DateTime snapDateTime(const platform::DateTime &value);
    // Wraps within the day: 23:53 gives 00:00.
    static TimeOfDay snapTimeOfDay(int hour, int minute);
};
