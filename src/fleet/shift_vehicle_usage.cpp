#include "fleet/shift_vehicle_usage.h"

ShiftVehicleUsageStatus shiftVehicleUsageStatusFromString(const std::optional<QString> &text)
{
    if (text == QLatin1String("active"))
        return ShiftVehicleUsageStatus::active;
    if (text == QLatin1String("cancelled"))
        return ShiftVehicleUsageStatus::cancelled;
    return ShiftVehicleUsageStatus::completed;
}

QString shiftVehicleUsageStatusWireValue(ShiftVehicleUsageStatus status)
{
    switch (status) {
    case ShiftVehicleUsageStatus::active:
        return QStringLiteral("active");
    case ShiftVehicleUsageStatus::completed:
        return QStringLiteral("completed");
    case ShiftVehicleUsageStatus::cancelled:
        return QStringLiteral("cancelled");
    }
    return QStringLiteral("completed");
}

std::optional<std::chrono::microseconds> ShiftVehicleUsage::duration() const
{
    if (!endedAt)
        return std::nullopt;
    return std::chrono::microseconds(endedAt->microsecondsSince(startedAt));
}
