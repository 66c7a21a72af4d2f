#pragma once

// A driver's holiday year in days; the backend computes remainingDays.
struct DriverHolidayAllowance
{
    int holidayYear = 0;
    double entitlementDays = 0;
    double carriedOverDays = 0;
    double usedDays = 0;
    double pendingDays = 0;
    double remainingDays = 0;

    bool operator==(const DriverHolidayAllowance &) const = default;
};
