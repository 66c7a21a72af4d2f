/*
 * Translates depot device types to and from their wire names, and judges from the last heartbeat
 * whether a device is online.
 */
#include "devices/depot_device.h"

#include "backend/wire_value_table.h"
#include "time/company_date_time.h"

namespace {

// 300 seconds x 1000 x 1000 = 300,000,000 microseconds, the unit isOnline compares in.
constexpr qint64 kOnlineWindowMicros = 300LL * 1000 * 1000;

constexpr WireValue<DepotDeviceType> kDepotDeviceTypeWire[] = {
    {DepotDeviceType::teaHutGateway, "teaHutGateway"},
    {DepotDeviceType::officeKiosk, "officeKiosk"},
    {DepotDeviceType::other, "other"},
};

} // namespace

DepotDeviceType depotDeviceTypeFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kDepotDeviceTypeWire, text).value_or(DepotDeviceType::teaHutGateway);
}

QString depotDeviceTypeName(DepotDeviceType type)
{
    return wireTableText(kDepotDeviceTypeWire, type);
}

bool DepotDevice::isOnline(const CompanyDateTime &now) const
{
    if (!lastHeartbeatAt)
        return false;
    // The limit is inclusive: a gap of 300,000,000 is online, 300,000,001 is not.
    return now.microsecondsSinceEpoch() - lastHeartbeatAt->microsecondsSinceEpoch()
        <= kOnlineWindowMicros;
}
