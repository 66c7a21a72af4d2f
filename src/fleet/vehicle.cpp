/*
 * Converts the operational status to and from its wire text and makes changed copies of a vehicle.
 */
#include "fleet/vehicle.h"

#include "backend/wire_value_table.h"

namespace {

// Serves both directions, so a new status needs a row here to be written and to be read back.
constexpr WireValue<VehicleOperationalStatus> kVehicleOperationalStatusWire[] = {
    {VehicleOperationalStatus::available, "available"},
    {VehicleOperationalStatus::restricted, "restricted"},
    {VehicleOperationalStatus::outOfService, "outOfService"},
};

} // namespace

namespace VehicleOperationalStatusX {

QString name(VehicleOperationalStatus status)
{
    return wireTableText(kVehicleOperationalStatusWire, status);
}

} // namespace VehicleOperationalStatusX

VehicleOperationalStatus vehicleOperationalStatusFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kVehicleOperationalStatusWire, text)
        .value_or(VehicleOperationalStatus::available);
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
    // An empty optional already means "leave as is", so removing the template takes a flag of its
    // own. With the flag set and a template id given as well, the copy ends up with none.
    if (changes.clearChecklistTemplateId)
        copy.checklistTemplateId.reset();
    else if (changes.checklistTemplateId)
        copy.checklistTemplateId = changes.checklistTemplateId;
    return copy;
}
