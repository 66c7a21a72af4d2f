#include "devices/company_device.h"

namespace DeviceUsageModeX {

QString name(DeviceUsageMode mode)
{
    switch (mode) {
    case DeviceUsageMode::personal:
        return QStringLiteral("personal");
    case DeviceUsageMode::shared:
        return QStringLiteral("shared");
    }
    return {};
}

std::optional<DeviceUsageMode> maybeParse(const QString &text)
{
    if (text == QLatin1String("personal"))
        return DeviceUsageMode::personal;
    if (text == QLatin1String("shared"))
        return DeviceUsageMode::shared;
    return std::nullopt;
}

} // namespace DeviceUsageModeX
