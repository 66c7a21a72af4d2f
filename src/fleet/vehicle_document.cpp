#include "fleet/vehicle_document.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<VehicleDocumentStatus> vehicleDocumentStatuses[] = {
    {VehicleDocumentStatus::current, "current"},
    {VehicleDocumentStatus::expiringSoon, "expiring_soon"},
    {VehicleDocumentStatus::expired, "expired"},
    {VehicleDocumentStatus::archived, "archived"},
    {VehicleDocumentStatus::superseded, "superseded"},
};

constexpr WireValue<VehicleDocumentVisibility> visibilities[] = {
    {VehicleDocumentVisibility::officeOnly, "office_only"},
    {VehicleDocumentVisibility::driverVisible, "driver_visible"},
};

} // namespace

namespace VehicleDocumentStatusX {

const QList<VehicleDocumentStatus> &values()
{
    static const QList<VehicleDocumentStatus> all = wireTableValues(vehicleDocumentStatuses);
    return all;
}

QString wireValue(VehicleDocumentStatus status)
{
    return wireTableText(vehicleDocumentStatuses, status);
}

} // namespace VehicleDocumentStatusX

VehicleDocumentStatus vehicleDocumentStatusFromString(const std::optional<QString> &text)
{
    return wireTableMatch(vehicleDocumentStatuses, text).value_or(VehicleDocumentStatus::current);
}

namespace VehicleDocumentVisibilityX {

QString wireValue(VehicleDocumentVisibility visibility)
{
    return wireTableText(visibilities, visibility);
}

} // namespace VehicleDocumentVisibilityX

VehicleDocumentVisibility vehicleDocumentVisibilityFromString(const std::optional<QString> &text)
{
    return text == QLatin1String("driver_visible") ? VehicleDocumentVisibility::driverVisible
                                                   : VehicleDocumentVisibility::officeOnly;
}
