/*
 * Translates usage statuses to and from their wire text through one table, and works out how long
 * a usage lasted.
 */
#include "fleet/shift_vehicle_usage.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<ShiftVehicleUsageStatus> kShiftVehicleUsageStatusWire[] = {
    {ShiftVehicleUsageStatus::active, "active"},
    {ShiftVehicleUsageStatus::completed, "completed"},
    {ShiftVehicleUsageStatus::cancelled, "cancelled"},
};

} // namespace

ShiftVehicleUsageStatus shiftVehicleUsageStatusFromString(const std::optional<QString> &text)
{
    // Falling back to completed means an unknown status never makes a usage look open.
    return wireTableMatch(kShiftVehicleUsageStatusWire, text)
        .value_or(ShiftVehicleUsageStatus::completed);
}

QString shiftVehicleUsageStatusWireValue(ShiftVehicleUsageStatus status)
{
    return wireTableText(kShiftVehicleUsageStatusWire, status);
}

std::optional<std::chrono::microseconds> ShiftVehicleUsage::duration() const
{
    if (!endedAt)
        return std::nullopt;
    // The difference is end minus start: 08:00:00 to 08:00:01.5 gives 1500000 microseconds.
    return std::chrono::microseconds(endedAt->microsecondsSince(startedAt));
}
