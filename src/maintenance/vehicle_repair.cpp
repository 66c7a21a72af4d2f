/*
 * Maps repair stages to their wire text and back through one table, which also supplies the list
 * of stages, so a stage added to the enum needs its row here.
 */
#include "maintenance/vehicle_repair.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<RepairStatus> kRepairStatusWire[] = {
    {RepairStatus::reported, "reported"},
    {RepairStatus::reviewed, "reviewed"},
    {RepairStatus::assigned, "assigned"},
    {RepairStatus::inProgress, "in_progress"},
    {RepairStatus::awaitingParts, "awaiting_parts"},
    {RepairStatus::repaired, "repaired"},
    {RepairStatus::verified, "verified"},
    {RepairStatus::closed, "closed"},
    {RepairStatus::reopened, "reopened"},
};

} // namespace

namespace RepairStatusX {

const QList<RepairStatus> &values()
{
    // Built once, on the first call; callers get a reference that stays valid for the rest of the
    // run.
    static const QList<RepairStatus> all = wireTableValues(kRepairStatusWire);
    return all;
}

QString wireValue(RepairStatus status)
{
    return wireTableText(kRepairStatusWire, status);
}

} // namespace RepairStatusX

RepairStatus repairStatusFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kRepairStatusWire, text).value_or(RepairStatus::reported);
}
