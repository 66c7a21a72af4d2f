#pragma once

#include <QString>
#include <optional>

// What approving a request that clashes with rota shifts does.
enum class AvailabilityConflictBehaviour { warningOnly, blockApproval, allowWithOverride };

// "block_approval" and "allow_with_override" match exactly; anything else is warningOnly.
AvailabilityConflictBehaviour
availabilityConflictBehaviourFromString(const std::optional<QString> &text);
QString availabilityConflictBehaviourWireValue(AvailabilityConflictBehaviour behaviour);

// A company's leave rules; the defaults stand in for values the backend does not give.
struct DriverAvailabilitySettings
{
    int minimumNoticeDays = 7;
    int maximumRequestDays = 28;
    bool allowOverlappingRequests = false;
    bool allowDriverCancelApproved = true;
    bool requireReason = true;
    int holidayYearStartMonth = 1;
    int holidayYearStartDay = 1;
    std::optional<double> annualHolidayAllowanceDays;
    AvailabilityConflictBehaviour conflictBehaviour = AvailabilityConflictBehaviour::warningOnly;

    bool operator==(const DriverAvailabilitySettings &) const = default;
};
