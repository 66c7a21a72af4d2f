/*
 * Derives attendance states and minute counts from scheduled and actual times. deriveStatus() lets
 * the shift's cancellation and kind decide first, then what the record holds, and turns to the
 * clock only when neither settles it. The minute functions never return less than 0. The current
 * time is always passed in.
 */
#include "attendance/attendance_calculator.h"

#include "attendance/minute_span.h"
#include "rota/shift.h"

namespace {

constexpr int kEarlyClockOutConfirmationMinutes = 15;

} // namespace

// With a start at 08:00 and 5 grace minutes, arriving at 08:12 is 7 minutes late and arriving at
// 08:04 is 0.
int AttendanceCalculator::lateMinutes(const platform::DateTime &actualStart, int graceMinutes,
                                      const platform::DateTime &scheduledStart)
{
    const qint64 late = wholeMinutesBetween(scheduledStart, actualStart) - graceMinutes;
    return late > 0 ? static_cast<int>(late) : 0;
}

AttendanceStatus AttendanceCalculator::deriveStatus(const std::optional<AttendanceRecord> &record,
                                                    int graceMinutes, const platform::DateTime &now,
                                                    const Shift &shift)
{
    // A null pointer stands for no record; the one passed here is used only during the call.
    return deriveStatus(record ? &*record : nullptr, graceMinutes, now, shift);
}

AttendanceStatus AttendanceCalculator::deriveStatus(const AttendanceRecord *record,
                                                    int graceMinutes, const platform::DateTime &now,
                                                    const Shift &shift)
{
    if (shift.status == ShiftStatus::cancelled)
        return AttendanceStatus::missed;
    if (shift.kind == ShiftKind::standby)
        return AttendanceStatus::expected;
    if (record) {
        // The order matters: an office adjustment hides the recorded times, and an end hides a
        // late start.
        if (record->officeAdjusted)
            return AttendanceStatus::manuallyAdjusted;
        if (record->actualEnd)
            return AttendanceStatus::completed;
        if (record->actualStart) {
            // Lateness is measured from the start kept in the record, not from the shift's.
            return lateMinutes(*record->actualStart, graceMinutes, record->scheduledStart) >= 1
                ? AttendanceStatus::late
                : AttendanceStatus::onShift;
        }
        if (record->status == AttendanceStatus::missed)
            return AttendanceStatus::missed;
    }
    // Nothing decisive was recorded, so the clock decides, unless the shift is completed or was
    // added after its start; those count as completed.
    if (shift.status != ShiftStatus::completed && !shift.wasAddedAfterStart()) {
        if (now.isAfter(shift.scheduledEnd))
            return AttendanceStatus::missed;
        // With a start at 08:00 and 5 grace minutes, 08:05 exactly is still expected.
        if (now.isAfter(shift.scheduledStart.addMinutes(graceMinutes)))
            return AttendanceStatus::late;
        return AttendanceStatus::expected;
    }
    return AttendanceStatus::completed;
}

int AttendanceCalculator::earlyEndMinutes(const platform::DateTime &now,
                                          const platform::DateTime &scheduledEnd)
{
    const qint64 minutes = wholeMinutesBetween(now, scheduledEnd);
    return minutes > 0 ? static_cast<int>(minutes) : 0;
}

int AttendanceCalculator::lateEndMinutes(const platform::DateTime &now,
                                         const platform::DateTime &scheduledEnd)
{
    const qint64 minutes = wholeMinutesBetween(scheduledEnd, now);
    return minutes > 0 ? static_cast<int>(minutes) : 0;
}

bool AttendanceCalculator::requiresEarlyClockOutConfirmation(const platform::DateTime &now,
                                                             const platform::DateTime &scheduledEnd)
{
    // Leaving 15 minutes early needs no confirmation; 16 minutes does.
    return earlyEndMinutes(now, scheduledEnd) > kEarlyClockOutConfirmationMinutes;
}
