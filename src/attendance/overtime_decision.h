#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// The office's decision on a late clock-out: the paid end to propose, the extra minutes it
// gives and the reason as read by people.
class OvertimeDecision
{
public:
    OvertimeDecision() = delete;

    // The office's end when given, else the proposed one, snapped to the quarter hour; never
    // before the actual start (a paid end at or before it gives the actual start).
    static platform::DateTime
    approvedActualEnd(const std::optional<platform::DateTime> &actualStart,
                      const platform::DateTime &proposedEnd,
                      const std::optional<platform::DateTime> &officeEnd = std::nullopt);
    static int extraMinutes(const platform::DateTime &paidEnd,
                            const platform::DateTime &scheduledEnd);
    // "Traffic Delay: Stuck on the M6" from the key traffic_delay and its details; no key gives
    // "Late clock-out".
    static QString reasonLabel(const std::optional<QString> &details,
                               const std::optional<QString> &reasonKey);
};
