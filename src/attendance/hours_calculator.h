#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "attendance/attendance_record.h"
#include "platform/time/date_time.h"
#include "rota/driver_hours_summary.h"

struct Shift;

// Scheduled, worked and net minutes of shifts and their attendance records. Minute counts are
// whole minutes truncated toward zero.
//
// notBefore is the overlap guard: when later than the start that would otherwise count,
// counting starts there. The list operations pass the latest end seen so far, so time covered by
// an earlier shift of the same driver is never counted twice.
class HoursCalculator
{
public:
    // Attendance records by the id of their shift (which is the record's id).
    using RecordsByShift = QHash<QString, AttendanceRecord>;
    // A shift's own grace minutes, or nothing for the default.
    using GraceMinutesFor = std::function<std::optional<int>(const Shift &)>;

    HoursCalculator() = delete;

    // A standby shift is 0; the break is subtracted.
    static int scheduledMinutes(const Shift &shift,
                                const std::optional<platform::DateTime> &notBefore = std::nullopt);
    // Nothing without both an actual start and end; the break is not subtracted.
    static std::optional<int> actualMinutes(const AttendanceRecord &record,
                                            const std::optional<platform::DateTime> &notBefore
                                            = std::nullopt);
    // Actual minutes less the record's break, never below 0.
    static int netMinutes(const AttendanceRecord &record,
                          const std::optional<platform::DateTime> &notBefore = std::nullopt);
    // A cancelled shift gives the all-zero summary.
    static DriverHoursSummary summarizeShift(const std::optional<AttendanceRecord> &record,
                                             int graceMinutes, const Shift &shift,
                                             const std::optional<platform::DateTime> &notBefore
                                             = std::nullopt);
    // The same for a record held elsewhere (none: no record), without copying it.
    static DriverHoursSummary
    summarizeShift(const AttendanceRecord *record, int graceMinutes, const Shift &shift,
                   const std::optional<platform::DateTime> &notBefore = std::nullopt);
    static DriverHoursSummary summarize(const RecordsByShift &records, int defaultGraceMinutes,
                                        const QList<Shift> &shifts,
                                        const GraceMinutesFor &graceMinutesFor = {});
    // A shift and its attendance record (none: no record), both held by the caller.
    struct ShiftRecord
    {
        const Shift *shift = nullptr;
        const AttendanceRecord *record = nullptr;
    };
    // The same summary over shifts paired with their records, in any order.
    static DriverHoursSummary summarize(QList<ShiftRecord> shifts, int defaultGraceMinutes,
                                        const GraceMinutesFor &graceMinutesFor = {});
    static int totalScheduledMinutes(const QList<Shift> &shifts);
    // Payroll minutes: quarter-hour snapped unless the office set the hours.
    static int totalQuarterNetMinutes(const RecordsByShift &records, const QList<Shift> &shifts);
    static int quarterNetMinutes(const AttendanceRecord &record,
                                 const std::optional<platform::DateTime> &notBefore,
                                 const Shift &shift);
    // Every duration shown to users: 45m, 2h 5m, -1h 30m.
    static QString formatMinutes(int minutes);
};

// Holiday taken in hours, shown in days of the driver's contracted length.
class HolidayHours
{
public:
    HolidayHours() = delete;

    // A day is a fifth of the weekly hours when those are above 0, else 8 hours.
    static double hoursToDays(const std::optional<double> &weeklyContractedHours, double hours);
};
