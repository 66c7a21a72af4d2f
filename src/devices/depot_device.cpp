#include "devices/depot_device.h"

#include "time/company_date_time.h"

namespace {
constexpr qint64 kOnlineWindowMicros = 300LL * 1000 * 1000;
}

DepotDeviceType depotDeviceTypeFromString(const std::optional<QString> &text)
{
    if (text == QLatin1String("officeKiosk"))
        return DepotDeviceType::officeKiosk;
    if (text == QLatin1String("other"))
        return DepotDeviceType::other;
    return DepotDeviceType::teaHutGateway;
}

QString depotDeviceTypeName(DepotDeviceType type)
{
    switch (type) {
    case DepotDeviceType::teaHutGateway:
        return QStringLiteral("teaHutGateway");
    case DepotDeviceType::officeKiosk:
        return QStringLiteral("officeKiosk");
    case DepotDeviceType::other:
        return QStringLiteral("other");
    }
    return {};
}

bool DepotDevice::isOnline(const CompanyDateTime &now) const
{
    if (!lastHeartbeatAt)
        return false;
    return now.microsecondsSinceEpoch() - lastHeartbeatAt->microsecondsSinceEpoch()
        <= kOnlineWindowMicros;
}
