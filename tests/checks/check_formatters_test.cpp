/*
 * Pins the exact texts that checks and defects are shown with. Most cases sit in one table of
 * actual and expected strings, while results that may have no value are checked on their own
 * because they do not fit a string comparison.
 */
#include <gtest/gtest.h>

#include "checks/check_formatters.h"

namespace {

// Upper-case hexadecimal in the usual UUID layout, used as the id at the end of event notes.
const QString kId = QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301");

TEST(CheckFormatters, TextsOfDurationsMileagesAndFluids)
{
    struct Case
    {
        const char *name;
        QString actual;
        QString expected;
    };
    // The separator is a middle dot with a space on each side. A fluids suffix starts with it, so
    // it can be put straight after other text.
    const QString dot = QStringLiteral(" \u00b7 ");
    // Zero counts as not recorded for durations and mileage alike. 125 seconds split into 2 × 60 +
    // 5, and 3600 stay 60 minutes with no hours. In the summer time case London is an hour ahead
    // of UTC, so 23:30 on 31 March becomes 00:30 on 1 April.
    const Case cases[] = {
        {"no duration", CheckFormatters::duration(0), "Not recorded"},
        {"59 s", CheckFormatters::duration(59), "59 seconds"},
        {"60 s", CheckFormatters::duration(60), "1 min"},
        {"125 s", CheckFormatters::duration(125), "2 min 5 sec"},
        {"an hour", CheckFormatters::duration(3600), "60 min"},
        {"own empty label", CheckFormatters::duration(std::nullopt, "Under 1 minute"),
         "Under 1 minute"},
        {"mileage 0", CheckFormatters::mileageDisplay(0, OdometerUnit::miles), "Not recorded"},
        {"mileage", CheckFormatters::mileageDisplay(84210.3, OdometerUnit::miles),
         "84,210.3 miles"},
        {"fluids",
         CheckFormatters::fluidsSuffix(FuelLevelReading::threeQuarter, AdBlueLevelReading::na),
         dot + "Fuel 3/4" + dot + "AdBlue N/A"},
        {"AdBlue only", CheckFormatters::fluidsSuffix(std::nullopt, AdBlueLevelReading::na),
         dot + "AdBlue N/A"},
        {"no fluids", CheckFormatters::fluidsSuffix(std::nullopt, std::nullopt), ""},
        {"fuel none", CheckFormatters::fuelLevelDisplay(std::nullopt), "Not recorded"},
        {"item ok", CheckFormatters::itemStatusLabel(ChecklistItemStatus::ok), "OK / N/A"},
        {"item defect", CheckFormatters::itemStatusLabel(ChecklistItemStatus::defect), "Fault"},
        {"date", CheckFormatters::date(platform::DateTime::utc(2025, 3, 5, 9, 5)), "05/03/2025"},
        {"time", CheckFormatters::time(platform::DateTime::utc(2025, 3, 5, 9, 5)), "09:05"},
        {"history in summer time",
         CheckFormatters::historyDateTime(
             platform::DateTime::utc(2025, 3, 31, 23, 30),
             CompanyClock::forTimezone(QStringLiteral("Europe/London"))),
         "1 Apr 2025" + dot + "00:30"},
        {"repaired", DefectFormatters::statusLabel(DefectStatus::repaired), "Rectified"},
        {"open", DefectFormatters::statusLabel(DefectStatus::open), "Reported"},
        {"critical", DefectFormatters::severityLabel(DefectSeverity::critical), "Critical"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
    // For a zero mileage the history gets no value at all, where mileageDisplay gives a text.
    EXPECT_FALSE(CheckFormatters::historyMileage(0, OdometerUnit::km).has_value());
    EXPECT_EQ(DefectFormatters::statusColor(DefectStatus::open), AppPaletteArgb::red);
    EXPECT_FALSE(DefectFormatters::statusColor(DefectStatus::closed).has_value());
}

TEST(DefectFormatters, EventNotesLoseTheirTrailingRecordId)
{
    // Two changes at once: the id and the space before it go, and the first letter becomes a
    // capital.
    EXPECT_EQ(DefectFormatters::eventNotesLabel("reported from walkaround " + kId),
              QStringLiteral("Reported from walkaround"));
    EXPECT_EQ(DefectFormatters::eventNotesLabel("Brake light out " + kId),
              QStringLiteral("Brake light out"));
    // Notes that are nothing but an id are kept, since cutting it would leave no text.
    EXPECT_EQ(DefectFormatters::eventNotesLabel(kId), kId);
    EXPECT_FALSE(DefectFormatters::eventNotesLabel(QStringLiteral("  ")).has_value());

    Defect defect;
    // A category of spaces counts as missing, so the title falls back to a general word.
    defect.category = QStringLiteral("  ");
    EXPECT_EQ(DriverDefectPresentation::title(defect), QStringLiteral("Defect"));
    EXPECT_FALSE(DriverDefectPresentation::description(defect).has_value());
}

} // namespace
