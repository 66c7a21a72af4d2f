#include "fleet/vehicle_status.h"

namespace EffectiveVehicleStatusX {

QString wireValue(EffectiveVehicleStatus status)
{
    switch (status) {
    case EffectiveVehicleStatus::available:
        return QStringLiteral("available");
    case EffectiveVehicleStatus::availableWithAdvisory:
        return QStringLiteral("available_with_advisory");
    case EffectiveVehicleStatus::scheduledMaintenance:
        return QStringLiteral("scheduled_maintenance");
    case EffectiveVehicleStatus::inWorkshop:
        return QStringLiteral("in_workshop");
    case EffectiveVehicleStatus::awaitingParts:
        return QStringLiteral("awaiting_parts");
    case EffectiveVehicleStatus::defectDoNotUse:
        return QStringLiteral("defect_do_not_use");
    case EffectiveVehicleStatus::offRoad:
        return QStringLiteral("off_road");
    case EffectiveVehicleStatus::complianceBlocked:
        return QStringLiteral("compliance_blocked");
    }
    return {};
}

} // namespace EffectiveVehicleStatusX

EffectiveVehicleStatus effectiveVehicleStatusFromString(const std::optional<QString> &text)
{
    if (text) {
        // available is the fallback as well, so it needs no test of its own.
        for (auto status :
             {EffectiveVehicleStatus::availableWithAdvisory,
              EffectiveVehicleStatus::scheduledMaintenance, EffectiveVehicleStatus::inWorkshop,
              EffectiveVehicleStatus::awaitingParts, EffectiveVehicleStatus::defectDoNotUse,
              EffectiveVehicleStatus::offRoad, EffectiveVehicleStatus::complianceBlocked}) {
            if (EffectiveVehicleStatusX::wireValue(status) == *text)
                return status;
        }
    }
    return EffectiveVehicleStatus::available;
}
