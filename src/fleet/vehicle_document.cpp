/*
 * Translates document status and visibility between enums and the backend's text. Reading never
 * fails: unknown or missing text falls back to a fixed value.
 */
#include "fleet/vehicle_document.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<VehicleDocumentStatus> kVehicleDocumentStatusWire[] = {
    {VehicleDocumentStatus::current, "current"},
    {VehicleDocumentStatus::expiringSoon, "expiring_soon"},
    {VehicleDocumentStatus::expired, "expired"},
    {VehicleDocumentStatus::archived, "archived"},
    {VehicleDocumentStatus::superseded, "superseded"},
};

constexpr WireValue<VehicleDocumentVisibility> kVehicleDocumentVisibilityWire[] = {
    {VehicleDocumentVisibility::officeOnly, "office_only"},
    {VehicleDocumentVisibility::driverVisible, "driver_visible"},
};

} // namespace

namespace VehicleDocumentStatusX {

const QList<VehicleDocumentStatus> &values()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid and later calls cost nothing.
    static const QList<VehicleDocumentStatus> all = wireTableValues(kVehicleDocumentStatusWire);
    return all;
}

QString wireValue(VehicleDocumentStatus status)
{
    return wireTableText(kVehicleDocumentStatusWire, status);
}

} // namespace VehicleDocumentStatusX

VehicleDocumentStatus vehicleDocumentStatusFromString(const std::optional<QString> &text)
{
    // The match is exact: "expiring_soon" gives expiringSoon, while "expiringSoon" falls through
    // to current.
    return wireTableMatch(kVehicleDocumentStatusWire, text)
        .value_or(VehicleDocumentStatus::current);
}

namespace VehicleDocumentVisibilityX {

QString wireValue(VehicleDocumentVisibility visibility)
{
    return wireTableText(kVehicleDocumentVisibilityWire, visibility);
}

} // namespace VehicleDocumentVisibilityX

VehicleDocumentVisibility vehicleDocumentVisibilityFromString(const std::optional<QString> &text)
{
    // An empty optional equals no text, so it lands on officeOnly too. The fallback is the
    // narrower choice: a misspelt value such as "Driver_Visible" hides a document from drivers
    // instead of showing it.
    return text == QLatin1String("driver_visible") ? VehicleDocumentVisibility::driverVisible
                                                   : VehicleDocumentVisibility::officeOnly;
}
