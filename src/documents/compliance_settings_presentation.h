#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "documents/compliance_score.h"

// What the compliance settings page shows of the loaded settings and the copy it writes.
namespace ComplianceSettingsPresentation {

struct WeightRow
{
    ComplianceCategoryKey category;
    QString label;
    int weight = 0;

    bool operator==(const WeightRow &) const = default;
};

// The ten categories with their default weights, in the order the rows stand.
const QList<WeightRow> &defaultWeights();
// The rows with the settings' weight of each category, its default where the settings lack it.
QList<WeightRow> weightRows(const ComplianceDashboardSettings &settings);
// "18%".
QString weightText(int weight);

struct FlagChanges
{
    std::optional<bool> driverNotesAggregateEnabled{};
    std::optional<bool> pmiWarningAffectsScore{};
    std::optional<bool> showLowSeverityRisks{};
};
// The settings with only the flags given changed.
ComplianceDashboardSettings copy(const ComplianceDashboardSettings &settings,
                                 const FlagChanges &changes);

} // namespace ComplianceSettingsPresentation
