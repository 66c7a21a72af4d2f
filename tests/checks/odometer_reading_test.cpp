/*
 * Checks how typed odometer text becomes a number, how a number is printed again, and which
 * message blocks a save while readings are missing. Parsing and formatting run through tables; the
 * validator is called directly with different gaps.
 */
#include <gtest/gtest.h>

#include "checks/odometer_reading.h"

namespace {

TEST(OdometerReading, ParsesWholeUnitsOrOneTenthAboveZero)
{
    struct Case
    {
        const char *text;
        std::optional<double> value;
    };
    // Outer blanks and leading zeros are accepted, but a decimal point needs digits before it and
    // exactly one after it. Thousands separators are refused, so the formatted "84,210" does not
    // parse back. Zero is refused as well as negatives.
    const Case cases[] = {
        {" 84210.3 ", 84210.3},   {"007", 7.0},
        {"84210.", std::nullopt}, {".5", std::nullopt},
        {"84,210", std::nullopt}, {"84210.35", std::nullopt},
        {"-1", std::nullopt},     {"0", std::nullopt},
        {"0.0", std::nullopt},    {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OdometerReading::tryParse(QString::fromLatin1(c.text)), c.value);
    }
}

TEST(OdometerReading, FormatsWithThousandsAndATenthOnlyWhenThereIsOne)
{
    struct Case
    {
        std::optional<double> value;
        const char *text;
    };
    // The tenth is rounded first and dropped if it comes out as zero: 84210.96 rounds to 84211.0
    // and prints "84,211", while 12.04 becomes "12".
    const Case cases[] = {
        {84210, "84,210"},          {84210.3, "84,210.3"}, {84210.96, "84,211"}, {999, "999"},
        {1234567.8, "1,234,567.8"}, {12.04, "12"},         {12.05, "12.1"},      {std::nullopt, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OdometerReading::format(c.value), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(OdometerReading::formatWithUnit(84210.3, OdometerUnit::miles),
              QStringLiteral("84,210.3 miles"));
    EXPECT_EQ(OdometerReading::formatWithUnit(5, OdometerUnit::km), QStringLiteral("5 km"));
    // Without a value the unit is left out too.
    EXPECT_TRUE(OdometerReading::formatWithUnit(std::nullopt, OdometerUnit::km).isEmpty());
}

TEST(OperationalReadingsValidator, NamesTheOneMissingReadingOrCountsSeveral)
{
    EXPECT_EQ(
        OperationalReadingsValidator::validate(std::nullopt, std::nullopt, std::nullopt, true),
        (OperationalReadingsValidation{
            false, QStringLiteral("Complete all readings before saving (3 remaining).")}));
    // A mileage of 0 counts as missing, so one gap remains and is named.
    EXPECT_EQ(OperationalReadingsValidator::validate(AdBlueLevelReading::full,
                                                     FuelLevelReading::half, 0, true)
                  .blockingMessage,
              QStringLiteral("Complete Mileage before saving."));
    // With the last argument false, the missing AdBlue level is not counted, leaving fuel as the
    // one gap.
    EXPECT_EQ(OperationalReadingsValidator::validate(std::nullopt, std::nullopt, 10, false)
                  .blockingMessage,
              QStringLiteral("Complete Fuel level before saving."));
    EXPECT_EQ(
        OperationalReadingsValidator::validate(std::nullopt, FuelLevelReading::full, 10, false),
        OperationalReadingsValidation{});
}

} // namespace
