/*
 * Holds the counts that availabilityDashboardFromJson fills; 0 is both the initial value and that
 * reader's fallback.
 */
#pragma once

// The office's availability counts.
struct AvailabilityDashboardSummary
{
    int pending = 0;
    int approvedUpcoming = 0;
    int sicknessOpen = 0;
    int returnToWorkOutstanding = 0;
    int rotaConflicts = 0;
    int unavailableToday = 0;

    bool operator==(const AvailabilityDashboardSummary &) const = default;
};
