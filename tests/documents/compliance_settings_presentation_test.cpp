/*
 * Checks how dashboard settings become labelled weight rows, and how settings are copied with
 * chosen flags changed. Both tests fill a settings value by hand and call the functions directly,
 * so no backend takes part. A helper flattens the rows into text, which lets one comparison cover
 * label, order and weight together.
 */
#include "documents/compliance_settings_presentation.h"

#include <gtest/gtest.h>

namespace compliance_settings_presentation_test {

namespace CSP = ComplianceSettingsPresentation;

namespace {

QStringList settingsWeightTexts(const QList<CSP::WeightRow> &rows)
{
    QStringList texts;
    for (const CSP::WeightRow &row : rows)
        texts.append(row.label + QLatin1Char('=') + CSP::weightText(row.weight));
    return texts;
}

} // namespace

TEST(ComplianceSettingsPresentation,
     MissingWeightsTakeTheDefaultsAndStoredOnesStandWhateverTheirSum)
{
    ComplianceDashboardSettings settings;
    // Zero must stand as a stored weight and not count as missing. Nothing is rescaled either:
    // with attendance at 40 and fleet usage at 0, the ten rows below add up to 123.
    settings.categoryWeights
        = {{ComplianceCategoryKey::attendance, 40}, {ComplianceCategoryKey::fleetUsage, 0}};
    EXPECT_EQ(settingsWeightTexts(CSP::weightRows(settings)),
              (QStringList{"Plimsorra compliance=18%", "Attendance=40%", "Vehicle safety=18%",
                           "Maintenance & PMI=14%", "Driver compliance=10%", "Documents=10%",
                           "Communications=5%", "Incidents=5%", "Availability=3%",
                           "Fleet usage quality=0%"}));
    // The defaults alone must total 100, so changing one means adjusting another.
    int sum = 0;
    for (const CSP::WeightRow &row : CSP::defaultWeights())
        sum += row.weight;
    EXPECT_EQ(sum, 100);
}

TEST(ComplianceSettingsPresentation, ACopyChangesOnlyTheFlagGiven)
{
    ComplianceDashboardSettings settings;
    settings.idleVehicleDays = 9;
    settings.incidentInvestigationTargetDays = 21;
    settings.pmiWarningAffectsScore = true;
    settings.showLowSeverityRisks = false;
    settings.driverNotesAggregateEnabled = false;
    settings.categoryWeights = {{ComplianceCategoryKey::plimsorra, 30}};
    settings.calculationVersion = QStringLiteral("stage46_v2");
    // A flag left out of the changes keeps its stored value, so the other two must come through as
    // true and false.
    const ComplianceDashboardSettings copied
        = CSP::copy(settings, CSP::FlagChanges{.driverNotesAggregateEnabled = true});
    EXPECT_TRUE(copied.driverNotesAggregateEnabled);
    EXPECT_TRUE(copied.pmiWarningAffectsScore);
    EXPECT_FALSE(copied.showLowSeverityRisks);
    EXPECT_EQ(copied.idleVehicleDays, 9);
    EXPECT_EQ(copied.incidentInvestigationTargetDays, 21);
    EXPECT_EQ(copied.categoryWeights, settings.categoryWeights);
    EXPECT_EQ(copied.calculationVersion, "stage46_v2");
    const ComplianceDashboardSettings unchanged = CSP::copy(settings, {});
    EXPECT_EQ(unchanged.driverNotesAggregateEnabled, settings.driverNotesAggregateEnabled);
    EXPECT_EQ(unchanged.pmiWarningAffectsScore, settings.pmiWarningAffectsScore);
    EXPECT_EQ(unchanged.showLowSeverityRisks, settings.showLowSeverityRisks);
}

} // namespace compliance_settings_presentation_test
