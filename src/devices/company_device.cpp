/*
 * Converts device usage modes to their wire text and back through one table, so that writing and
 * reading cannot drift apart in spelling.
 */
#include "devices/company_device.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<DeviceUsageMode> kDeviceUsageModeWire[] = {
    {DeviceUsageMode::personal, "personal"},
    {DeviceUsageMode::shared, "shared"},
};

} // namespace

namespace DeviceUsageModeX {

QString name(DeviceUsageMode mode)
{
    return wireTableText(kDeviceUsageModeWire, mode);
}

std::optional<DeviceUsageMode> maybeParse(const QString &text)
{
    return wireTableMatch(kDeviceUsageModeWire, text);
}

} // namespace DeviceUsageModeX
