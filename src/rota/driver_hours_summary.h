#pragma once

// A driver's hour totals, in whole minutes and counts. The default value (all zero) starts every
// sum and is the summary of a cancelled shift.
struct DriverHoursSummary
{
    int scheduledMinutes = 0;
    int actualMinutes = 0;
    int breakMinutes = 0;
    int nonWorkingMinutes = 0;
    int netMinutes = 0;
    int varianceMinutes = 0; // may be negative
    int lateMinutes = 0;
    int shiftCount = 0;
    int completedCount = 0;
    int missedCount = 0;

    friend DriverHoursSummary operator+(const DriverHoursSummary &a, const DriverHoursSummary &b)
    {
        return {a.scheduledMinutes + b.scheduledMinutes,
                a.actualMinutes + b.actualMinutes,
                a.breakMinutes + b.breakMinutes,
                a.nonWorkingMinutes + b.nonWorkingMinutes,
                a.netMinutes + b.netMinutes,
                a.varianceMinutes + b.varianceMinutes,
                a.lateMinutes + b.lateMinutes,
                a.shiftCount + b.shiftCount,
                a.completedCount + b.completedCount,
                a.missedCount + b.missedCount};
    }

    bool operator==(const DriverHoursSummary &) const = default;
};
