/*
 * Maps usage alert types and statuses between wire text and enums. Statuses use one table in both
 * directions. Types do too, except mileageDecreased, which the writer handles by hand and the
 * parser reaches as its fallback.
 */
#include "fleet/fleet_usage_alert.h"

#include "backend/wire_value_table.h"

namespace {

// A new type needs a row here, or its text would be read as mileageDecreased.
constexpr WireValue<FleetUsageAlertType> kFleetUsageAlertTypeWire[] = {
    {FleetUsageAlertType::fuelAbnormal, "fuel_abnormal"},
    {FleetUsageAlertType::adblueAbnormal, "adblue_abnormal"},
    {FleetUsageAlertType::vehicleUnused, "vehicle_unused"},
    {FleetUsageAlertType::largeMileageJump, "large_mileage_jump"},
    {FleetUsageAlertType::duplicateOdometer, "duplicate_odometer"},
    {FleetUsageAlertType::fuelWithoutProgression, "fuel_without_progression"},
    {FleetUsageAlertType::repeatedOverride, "repeated_override"},
};

// Unlike the types' fallback, open has a row of its own, since wireValue has no special case for
// it.
constexpr WireValue<FleetUsageAlertStatus> kFleetUsageAlertStatusWire[] = {
    {FleetUsageAlertStatus::open, "open"},
    {FleetUsageAlertStatus::acknowledged, "acknowledged"},
    {FleetUsageAlertStatus::dismissed, "dismissed"},
};

} // namespace

namespace FleetUsageAlertTypeX {

QString wireValue(FleetUsageAlertType type)
{
    // mileageDecreased is the reading of every unlisted text, so it is not in the table that
    // the parser matches against.
    if (type == FleetUsageAlertType::mileageDecreased)
        return QStringLiteral("mileage_decreased");
    return wireTableText(kFleetUsageAlertTypeWire, type);
}

} // namespace FleetUsageAlertTypeX

FleetUsageAlertType fleetUsageAlertTypeFromString(const std::optional<QString> &text)
{
    // "mileage_decreased" matches no row and gets its type from this fallback, exactly as an
    // unknown text does, so the two cannot be told apart afterwards.
    return wireTableMatch(kFleetUsageAlertTypeWire, text)
        .value_or(FleetUsageAlertType::mileageDecreased);
}

namespace FleetUsageAlertStatusX {

QString wireValue(FleetUsageAlertStatus status)
{
    return wireTableText(kFleetUsageAlertStatusWire, status);
}

} // namespace FleetUsageAlertStatusX

FleetUsageAlertStatus fleetUsageAlertStatusFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kFleetUsageAlertStatusWire, text).value_or(FleetUsageAlertStatus::open);
}
