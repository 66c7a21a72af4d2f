/*
 * Builds device structs from the backend's JSON rows with two degrees of strictness. The depot
 * mapper insists on three ids and gives the other columns a default or no value when they are
 * missing. The company mapper goes through the strict column readers, where one bad column fails
 * the whole row.
 */
#include "devices/device_rows.h"

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"

namespace SupabaseRowMappers {

DepotDevice depotDeviceFromRow(const Json &row)
{
    requireIds(row, QStringLiteral("Depot device"), {"id", "company_id", "depot_id"});
    DepotDevice device;
    device.id = idText(platform::json::valueAt(row, "id"));
    device.companyId = idText(platform::json::valueAt(row, "company_id"));
    device.depotId = idText(platform::json::valueAt(row, "depot_id"));
    device.name = textOrNull(row, "name").value_or(QString());
    device.deviceType = depotDeviceTypeFromString(textOrNull(row, "device_type"));
    device.hardwareId = textOrNull(row, "hardware_id");
    device.isActive = StrictColumns::tolerantBool(row, "is_active", true);
    device.lastHeartbeatAt = StrictColumns::tolerantInstant(row, "last_heartbeat_at");
    device.firmwareVersion = textOrNull(row, "firmware_version");
    device.createdAt = StrictColumns::tolerantInstant(row, "created_at");
    device.updatedAt = StrictColumns::tolerantInstant(row, "updated_at");
    return device;
}

CompanyDevice companyDeviceFromRow(const Json &row)
{
    using namespace StrictColumns;
    CompanyDevice device;
    device.id = requiredText(row, "id");
    device.companyId = requiredText(row, "company_id");
    device.friendlyName
        = optionalText(row, "friendly_name").value_or(QStringLiteral("Company device"));
    device.deviceIdentifier = requiredText(row, "device_identifier");
    // A missing mode and an unknown one such as "kiosk" both end as shared. The match is
    // case-sensitive, so "Personal" becomes shared as well.
    device.mode = DeviceUsageModeX::maybeParse(optionalText(row, "device_mode").value_or(QString()))
                      .value_or(DeviceUsageMode::shared);
    device.active = boolOr(row, "active", true);
    device.registeredBy = optionalText(row, "registered_by");
    device.registeredAt = dateTime(row, "registered_at");
    device.lastSeenAt = optionalDateTime(row, "last_seen_at");
    device.lastDriverId = optionalText(row, "last_driver_id");
    const Json &lastDriver = platform::json::valueAt(row, "last_driver");
    // Without an embedded object the name stays none and the row is still accepted, even when
    // last_driver_id is set.
    if (lastDriver.is_object())
        device.lastDriverName = optionalText(lastDriver, "display_name");
    // Called only for its check: the result is dropped, but a malformed value still throws.
    optionalDateTime(row, "updated_at");
    return device;
}

} // namespace SupabaseRowMappers
