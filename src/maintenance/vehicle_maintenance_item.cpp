/*
 * Maps maintenance status values to their wire text and back through one table, and derives an
 * item's two badges from its status together with its free detail text.
 */
#include "maintenance/vehicle_maintenance_item.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<VehicleMaintenanceStatus> kVehicleMaintenanceStatusWire[] = {
    {VehicleMaintenanceStatus::current, "current"},
    {VehicleMaintenanceStatus::dueSoon, "due_soon"},
    {VehicleMaintenanceStatus::overdue, "overdue"},
    {VehicleMaintenanceStatus::completed, "completed"},
    {VehicleMaintenanceStatus::archived, "archived"},
};

// Only the detail is lowered, so the word must be passed in lower case; a missing detail mentions
// nothing.
bool detailMentions(const std::optional<QString> &detail, QLatin1String word)
{
    return detail.value_or(QString()).toLower().contains(word);
}

} // namespace

namespace VehicleMaintenanceStatusX {

const QList<VehicleMaintenanceStatus> &values()
{
    // The static keeps the returned reference valid after the call.
    static const QList<VehicleMaintenanceStatus> all
        = wireTableValues(kVehicleMaintenanceStatusWire);
    return all;
}

QString wireValue(VehicleMaintenanceStatus status)
{
    return wireTableText(kVehicleMaintenanceStatusWire, status);
}

} // namespace VehicleMaintenanceStatusX

VehicleMaintenanceStatus vehicleMaintenanceStatusFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kVehicleMaintenanceStatusWire, text)
        .value_or(VehicleMaintenanceStatus::current);
}

bool VehicleMaintenanceItem::hasAdvisoryIndicator() const
{
    // The stem finds both "Advisory" and "advisories", so an item whose status is current can
    // still show the badge through its detail.
    return status == VehicleMaintenanceStatus::dueSoon
        || detailMentions(statusDetail, QLatin1String("advisor"));
}

bool VehicleMaintenanceItem::hasBlockingIndicator() const
{
    return status == VehicleMaintenanceStatus::overdue
        || detailMentions(statusDetail, QLatin1String("block"));
}
