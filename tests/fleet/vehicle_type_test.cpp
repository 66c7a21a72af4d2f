/*
 * Checks how text becomes a vehicle type, a fuel type or a gauge reading, three conversions that
 * differ in strictness. Vehicle types are trimmed and then matched exactly, gauge readings must
 * match without trimming, and fuel types are found by keyword in any case. Unmatched text gives no
 * value for types and readings, but non-blank fuel text falls back to other. Round trips through
 * name() tie the enumerators to the spellings the parsers accept.
 */
#include "fleet/vehicle_type.h"

#include <gtest/gtest.h>

#include "fleet/level_readings.h"

namespace vehicle_type_test {

namespace {

// Keeps null (absent) apart from "" (present but empty).
std::optional<QString> text(const char *value)
{
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(value);
}

} // namespace

TEST(VehicleType, TryParseTrimsButMatchesNamesExactly)
{
    struct Case
    {
        const char *text;
        std::optional<VehicleType> expected;
    };
    // Surrounding spaces and tabs are removed, but "Coach" still fails on its capital, and text
    // that is blank after trimming gives no value.
    const Case cases[] = {
        {"  coach\t", VehicleType::coach},
        {"doubleDeckerBus", VehicleType::doubleDeckerBus},
        {"electricCoach", VehicleType::electricCoach},
        {"Coach", std::nullopt},
        {"double_decker_bus", std::nullopt},
        {"   ", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "<null>");
        EXPECT_EQ(VehicleTypeX::tryParse(text(c.text)), c.expected);
    }
}

TEST(VehicleType, EveryNameParsesBackToItsValue)
{
    // Stops the test when the list isn't 13 long; an empty list would otherwise let the loop pass
    // without checking anything.
    ASSERT_EQ(VehicleTypeX::values().size(), 13);
    for (VehicleType type : VehicleTypeX::values())
        EXPECT_EQ(VehicleTypeX::tryParse(VehicleTypeX::name(type)), type);
}

TEST(VehicleType, RigidLorryIsLabelledWithoutMentionOfRigid)
{
    EXPECT_EQ(VehicleTypeX::label(VehicleType::rigidHgv), QStringLiteral("Lorry / HGV"));
    EXPECT_EQ(VehicleTypeX::label(VehicleType::doubleDeckerCoach),
              QStringLiteral("Double decker coach"));
}

TEST(VehicleFuelType, FreeTextIsInterpretedByKeywordsThenLabels)
{
    struct Case
    {
        const char *text;
        std::optional<VehicleFuelType> expected;
    };
    // Keyword order decides mixed text: "hybrid electric" is electric, so electric has to be tried
    // before hybrid. "Plug-in Hybrid" has no electric keyword and reaches hybrid. "LPG" matches
    // nothing and becomes other, whereas blank text stays absent.
    const Case cases[] = {
        {nullptr, std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"EV", VehicleFuelType::electric},
        {"Battery ELECTRIC", VehicleFuelType::electric},
        {"hybrid electric", VehicleFuelType::electric},
        {"Plug-in Hybrid", VehicleFuelType::hybrid},
        {"DIESEL", VehicleFuelType::diesel},
        {"gasoline", VehicleFuelType::petrol},
        {"Unleaded petrol", VehicleFuelType::petrol},
        {" Other ", VehicleFuelType::other},
        {"LPG", VehicleFuelType::other},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "<null>");
        EXPECT_EQ(VehicleFuelTypeX::tryParse(text(c.text)), c.expected);
    }
}

TEST(LevelReadings, ParseExactNamesOnlyAndOnlyAdBlueKnowsNa)
{
    // The same text is a valid AdBlue reading but not a fuel reading, so the two parsers aren't
    // interchangeable.
    EXPECT_EQ(FuelLevelReadingX::tryParse(QStringLiteral("na")), std::nullopt);
    EXPECT_EQ(AdBlueLevelReadingX::tryParse(QStringLiteral("na")), AdBlueLevelReading::na);
    EXPECT_EQ(FuelLevelReadingX::tryParse(QStringLiteral("threeQuarter")),
              FuelLevelReading::threeQuarter);
    EXPECT_EQ(AdBlueLevelReadingX::tryParse(QStringLiteral("full")), AdBlueLevelReading::full);

    for (const char *junk : {"Half", " half", "", "three_quarter"}) {
        SCOPED_TRACE(junk);
        EXPECT_EQ(FuelLevelReadingX::tryParse(text(junk)), std::nullopt);
        EXPECT_EQ(AdBlueLevelReadingX::tryParse(text(junk)), std::nullopt);
    }
    EXPECT_EQ(FuelLevelReadingX::tryParse(std::nullopt), std::nullopt);
    EXPECT_EQ(AdBlueLevelReadingX::tryParse(std::nullopt), std::nullopt);
}

TEST(LevelReadings, AdBlueHasNaFirstAndOneMoreValueThanFuel)
{
    // The one extra value is na. As the size is at least one once this holds, first() below has an
    // element to return.
    ASSERT_EQ(AdBlueLevelReadingX::values().size(), FuelLevelReadingX::values().size() + 1);
    EXPECT_EQ(AdBlueLevelReadingX::values().first(), AdBlueLevelReading::na);
    for (FuelLevelReading reading : FuelLevelReadingX::values())
        EXPECT_EQ(FuelLevelReadingX::tryParse(FuelLevelReadingX::name(reading)), reading);
}

} // namespace vehicle_type_test
