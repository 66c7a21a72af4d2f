/*
 * Maps the server's effective status to its wire text and back through a single table, so the two
 * directions cannot drift apart.
 */
#include "fleet/vehicle_status.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<EffectiveVehicleStatus> kEffectiveVehicleStatusWire[] = {
    {EffectiveVehicleStatus::available, "available"},
    {EffectiveVehicleStatus::availableWithAdvisory, "available_with_advisory"},
    {EffectiveVehicleStatus::scheduledMaintenance, "scheduled_maintenance"},
    {EffectiveVehicleStatus::inWorkshop, "in_workshop"},
    {EffectiveVehicleStatus::awaitingParts, "awaiting_parts"},
    {EffectiveVehicleStatus::defectDoNotUse, "defect_do_not_use"},
    {EffectiveVehicleStatus::offRoad, "off_road"},
    {EffectiveVehicleStatus::complianceBlocked, "compliance_blocked"},
};

} // namespace

namespace EffectiveVehicleStatusX {

QString wireValue(EffectiveVehicleStatus status)
{
    return wireTableText(kEffectiveVehicleStatusWire, status);
}

} // namespace EffectiveVehicleStatusX

EffectiveVehicleStatus effectiveVehicleStatusFromString(const std::optional<QString> &text)
{
    // Text missing from the table, such as "Off_Road" with capitals, does not fail the read.
    // Whether the vehicle may be used is carried separately by blocksUse, so this fallback does
    // not lift a block.
    return wireTableMatch(kEffectiveVehicleStatusWire, text)
        .value_or(EffectiveVehicleStatus::available);
}
