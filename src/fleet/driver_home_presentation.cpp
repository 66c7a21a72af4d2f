/*
 * Decides from vehicle usage, attendance and a company setting whether a shift still owes its
 * walkaround; nothing is stored or fetched.
 */
#include "fleet/driver_home_presentation.h"

namespace DriverHomePresentation {

std::optional<ShiftVehicleUsage> usageForShift(const std::optional<ShiftVehicleUsage> &usage,
                                               const QString &shiftId)
{
    // The empty test must come first, as the other two read through the optional.
    if (!usage || usage->status != ShiftVehicleUsageStatus::active || usage->shiftId != shiftId)
        return std::nullopt;
    return usage;
}

bool isPlimSorraDue(const std::optional<ShiftVehicleUsage> &usage,
                    const std::optional<AttendanceRecord> &record, const Company &company,
                    const QString &shiftId)
{
    if (!company.requireWalkaroundForShift)
        return false;
    if (!record || !record->actualStart || record->actualEnd)
        return false;
    // A usage of another shift counts as none: active for shift 7 but asked about shift 8, the
    // walkaround is due.
    const std::optional<ShiftVehicleUsage> current = usageForShift(usage, shiftId);
    return !current || current->walkaroundCheckIds.isEmpty();
}

} // namespace DriverHomePresentation
