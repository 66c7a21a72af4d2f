#pragma once

#include <QList>
#include <QString>
#include <optional>

// How a workplace runs maintenance.
enum class MaintenanceMode {
    disabled,
    externalRepairProvider,
    internalWorkshop,
};

namespace MaintenanceModeX {
const QList<MaintenanceMode> &values();
QString wireValue(MaintenanceMode mode);
} // namespace MaintenanceModeX

// Exact match of a wire value; anything else, and no text, is disabled.
MaintenanceMode maintenanceModeFromString(const std::optional<QString> &text);

// A stage of the defect-handling workflow that a workplace uses.
enum class DefectWorkflowStage {
    reported,
    reviewed,
    assigned,
    inProgress,
    awaitingParts,
    repaired,
    verified,
    closed,
    reopened,
};

namespace DefectWorkflowStageX {
// All nine, in declaration order: the stages of a workplace that has chosen none.
const QList<DefectWorkflowStage> &values();
QString wireValue(DefectWorkflowStage stage);
} // namespace DefectWorkflowStageX

// Exact match of a wire value; no stage for anything else.
std::optional<DefectWorkflowStage>
defectWorkflowStageFromString(const std::optional<QString> &text);

// The workplace's maintenance settings.
struct MaintenanceSettings
{
    MaintenanceMode mode = MaintenanceMode::disabled;
    // Never empty: a workplace that lists none uses all of them.
    QList<DefectWorkflowStage> defectWorkflowStages = DefectWorkflowStageX::values();
    // Reminder lead time for new items.
    int defaultReminderDays = 30;

    bool operator==(const MaintenanceSettings &) const = default;
};
