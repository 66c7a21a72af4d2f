/*
 * Maps the two depot enums to and from their stored names and makes altered copies of a depot.
 * Each enum has one table that serves both directions, so writer and reader can't drift apart. An
 * enumerator added without a table row would read back as the fallback.
 */
#include "sites/depot.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<DepotGeofenceType> kDepotGeofenceTypeWire[] = {
    {DepotGeofenceType::radius, "radius"},
    {DepotGeofenceType::polygon, "polygon"},
};

constexpr WireValue<DepotVerificationMode> kDepotVerificationModeWire[] = {
    {DepotVerificationMode::geofenceOnly, "geofenceOnly"},
    {DepotVerificationMode::geofenceOrBluetooth, "geofenceOrBluetooth"},
    {DepotVerificationMode::geofenceAndBluetooth, "geofenceAndBluetooth"},
    {DepotVerificationMode::anyVerifiedMethod, "anyVerifiedMethod"},
};

} // namespace

QString depotGeofenceTypeName(DepotGeofenceType type)
{
    return wireTableText(kDepotGeofenceTypeWire, type);
}

DepotGeofenceType depotGeofenceTypeFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kDepotGeofenceTypeWire, text).value_or(DepotGeofenceType::radius);
}

QString depotVerificationModeName(DepotVerificationMode mode)
{
    return wireTableText(kDepotVerificationModeWire, mode);
}

DepotVerificationMode depotVerificationModeFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kDepotVerificationModeWire, text)
        .value_or(DepotVerificationMode::geofenceOnly);
}

Depot Depot::copyWith(const Changes &changes) const
{
    // Each test asks whether the optional holds a value, not what it holds: active set to false or
    // id set to an empty string still replaces the field.
    Depot copy = *this;
    if (changes.id)
        copy.id = *changes.id;
    if (changes.companyId)
        copy.companyId = *changes.companyId;
    if (changes.active)
        copy.active = *changes.active;
    return copy;
}
