#pragma once

#include <QString>

#include "platform/time/date_time.h"
#include "rota/shift.h"

// A colleague's shift at the same depot: a driver sees only the name and the times.
struct DepotCoShift
{
    QString displayName; // never empty
    platform::DateTime scheduledStart;
    platform::DateTime scheduledEnd;

    // Trims the name and falls back to "Driver", so a blank name never reaches a screen.
    static DepotCoShift create(const QString &displayName, const platform::DateTime &start,
                               const platform::DateTime &end);

    bool operator==(const DepotCoShift &) const = default;
};

namespace DepotCoShiftPolicy {

// Co-shifts are offered at one depot only, and never for standby shifts.
bool showsCoShifts(const Shift &shift);

} // namespace DepotCoShiftPolicy
