#include "fleet/vehicle.h"

namespace VehicleOperationalStatusX {

QString name(VehicleOperationalStatus status)
{
    switch (status) {
    case VehicleOperationalStatus::available:
        return QStringLiteral("available");
    case VehicleOperationalStatus::restricted:
        return QStringLiteral("restricted");
    case VehicleOperationalStatus::outOfService:
        return QStringLiteral("outOfService");
    }
    return {};
}

} // namespace VehicleOperationalStatusX

VehicleOperationalStatus vehicleOperationalStatusFromString(const std::optional<QString> &text)
{
    if (text) {
        for (auto status :
             {VehicleOperationalStatus::available, VehicleOperationalStatus::restricted,
              VehicleOperationalStatus::outOfService}) {
            if (VehicleOperationalStatusX::name(status) == *text)
                return status;
        }
    }
    return VehicleOperationalStatus::available;
}

Vehicle Vehicle::copyWith(const Changes &changes) const
{
    Vehicle copy = *this;
    if (changes.id)
        copy.id = *changes.id;
    if (changes.companyId)
        copy.companyId = *changes.companyId;
    if (changes.isActive)
        copy.isActive = *changes.isActive;
    if (changes.operationalStatus)
        copy.operationalStatus = *changes.operationalStatus;
    if (changes.clearChecklistTemplateId)
        copy.checklistTemplateId.reset();
    else if (changes.checklistTemplateId)
        copy.checklistTemplateId = changes.checklistTemplateId;
    return copy;
}
