/*
 * Builds the weight rows and the changed settings for the compliance settings page. A fixed table
 * supplies row order, labels and default weights, and the loaded settings are laid over a copy of
 * it. Flag edits go the other way: a small set of optional changes is applied to a copy of the
 * loaded settings, so the caller's object stays as it was.
 */
#include "documents/compliance_settings_presentation.h"

namespace ComplianceSettingsPresentation {

const QList<WeightRow> &defaultWeights()
{
    // Built once on the first call and shared by reference afterwards. The defaults add up to 100,
    // so a changed default needs another one to move against it if the percentages are to keep
    // that total.
    static const QList<WeightRow> rows{
        {ComplianceCategoryKey::plimsorra, QStringLiteral("Plimsorra compliance"), 18},
        {ComplianceCategoryKey::attendance, QStringLiteral("Attendance"), 14},
        {ComplianceCategoryKey::vehicleSafety, QStringLiteral("Vehicle safety"), 18},
        {ComplianceCategoryKey::maintenance, QStringLiteral("Maintenance & PMI"), 14},
        {ComplianceCategoryKey::driverCompliance, QStringLiteral("Driver compliance"), 10},
        {ComplianceCategoryKey::documents, QStringLiteral("Documents"), 10},
        {ComplianceCategoryKey::announcements, QStringLiteral("Communications"), 5},
        {ComplianceCategoryKey::incidents, QStringLiteral("Incidents"), 5},
        {ComplianceCategoryKey::availability, QStringLiteral("Availability"), 3},
        {ComplianceCategoryKey::fleetUsage, QStringLiteral("Fleet usage quality"), 3},
    };
    return rows;
}

QList<WeightRow> weightRows(const ComplianceDashboardSettings &settings)
{
    // A copy, so overwriting weights below leaves the shared defaults untouched.
    QList<WeightRow> rows = defaultWeights();
    for (WeightRow &row : rows) {
        // The first entry for a category wins, and a category without a row here is passed over.
        // With only attendance set to 20, that row shows 20 instead of 14 and the others keep
        // their defaults, so the rows then total 106; nothing here rescales them.
        for (const auto &[category, weight] : settings.categoryWeights) {
            if (category == row.category) {
                row.weight = weight;
                break;
            }
        }
    }
    return rows;
}

QString weightText(int weight)
{
    return QString::number(weight) + QLatin1Char('%');
}

ComplianceDashboardSettings copy(const ComplianceDashboardSettings &settings,
                                 const FlagChanges &changes)
{
    ComplianceDashboardSettings copied = settings;
    // Tests whether a change was given, not its value: an optional holding false switches the flag
    // off, while an empty one keeps the loaded value.
    if (changes.driverNotesAggregateEnabled)
        copied.driverNotesAggregateEnabled = *changes.driverNotesAggregateEnabled;
    if (changes.pmiWarningAffectsScore)
        copied.pmiWarningAffectsScore = *changes.pmiWarningAffectsScore;
    if (changes.showLowSeverityRisks)
        copied.showLowSeverityRisks = *changes.showLowSeverityRisks;
    return copied;
}

} // namespace ComplianceSettingsPresentation
