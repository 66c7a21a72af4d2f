#pragma once

#include <optional>

#include "attendance/attendance_record.h"
#include "platform/time/date_time.h"

struct Shift;

// The attendance questions driver and office screens ask about one shift. Minute counts are
// whole minutes truncated toward zero and never negative.
class AttendanceCalculator
{
public:
    AttendanceCalculator() = delete;

    // Minutes past the scheduled start beyond the grace: 5 min 59 s late with 5 grace is 0.
    static int lateMinutes(const platform::DateTime &actualStart, int graceMinutes,
                           const platform::DateTime &scheduledStart);
    static AttendanceStatus deriveStatus(const std::optional<AttendanceRecord> &record,
                                         int graceMinutes, const platform::DateTime &now,
                                         const Shift &shift);
    // The same for a record held elsewhere (none: no record), without copying it.
    static AttendanceStatus deriveStatus(const AttendanceRecord *record, int graceMinutes,
                                         const platform::DateTime &now, const Shift &shift);
    static int earlyEndMinutes(const platform::DateTime &now,
                               const platform::DateTime &scheduledEnd);
    static int lateEndMinutes(const platform::DateTime &now,
                              const platform::DateTime &scheduledEnd);
    // More than 15 whole minutes early.
    static bool requiresEarlyClockOutConfirmation(const platform::DateTime &now,
                                                  const platform::DateTime &scheduledEnd);
};
