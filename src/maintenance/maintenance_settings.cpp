/*
 * Converts maintenance modes and defect workflow stages to and from their wire texts, each through
 * one table that also supplies the list of values. The two treat unknown text differently: a mode
 * falls back to disabled, while a stage stays empty and leaves the decision to the caller.
 */
#include "maintenance/maintenance_settings.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<MaintenanceMode> kMaintenanceModeWire[] = {
    {MaintenanceMode::disabled, "disabled"},
    {MaintenanceMode::externalRepairProvider, "external_repair_provider"},
    {MaintenanceMode::internalWorkshop, "internal_workshop"},
};

// Row order counts: values() is built from this table and is the default stage list of
// MaintenanceSettings.
constexpr WireValue<DefectWorkflowStage> kDefectWorkflowStageWire[] = {
    {DefectWorkflowStage::reported, "reported"},
    {DefectWorkflowStage::reviewed, "reviewed"},
    {DefectWorkflowStage::assigned, "assigned"},
    {DefectWorkflowStage::inProgress, "in_progress"},
    {DefectWorkflowStage::awaitingParts, "awaiting_parts"},
    {DefectWorkflowStage::repaired, "repaired"},
    {DefectWorkflowStage::verified, "verified"},
    {DefectWorkflowStage::closed, "closed"},
    {DefectWorkflowStage::reopened, "reopened"},
};

} // namespace

namespace MaintenanceModeX {

const QList<MaintenanceMode> &values()
{
    static const QList<MaintenanceMode> all = wireTableValues(kMaintenanceModeWire);
    return all;
}

QString wireValue(MaintenanceMode mode)
{
    return wireTableText(kMaintenanceModeWire, mode);
}

} // namespace MaintenanceModeX

MaintenanceMode maintenanceModeFromString(const std::optional<QString> &text)
{
    // The fallback equals the default of MaintenanceSettings::mode.
    return wireTableMatch(kMaintenanceModeWire, text).value_or(MaintenanceMode::disabled);
}

namespace DefectWorkflowStageX {

const QList<DefectWorkflowStage> &values()
{
    static const QList<DefectWorkflowStage> all = wireTableValues(kDefectWorkflowStageWire);
    return all;
}

QString wireValue(DefectWorkflowStage stage)
{
    return wireTableText(kDefectWorkflowStageWire, stage);
}

} // namespace DefectWorkflowStageX

std::optional<DefectWorkflowStage> defectWorkflowStageFromString(const std::optional<QString> &text)
{
    // Without a fallback, "in_progress" gives inProgress and "inProgress" gives nullopt.
    return wireTableMatch(kDefectWorkflowStageWire, text);
}
