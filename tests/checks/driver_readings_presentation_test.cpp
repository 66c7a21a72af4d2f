/*
 * Pins the wording that the tread and fuel presentation helpers produce for drivers: reading
 * summaries, the line about the latest check, the vehicle's short description and the fuel
 * headline. Small builders make readings, checks and vehicles from just the values a case cares
 * about. Most expectations sit in tables that are looped over with a trace, so a failure says
 * which row broke. The vehicle description is asked of both helpers with the same rows, so the two
 * have to stay in agreement.
 */
#include <gtest/gtest.h>

#include "checks/driver_fuel_presentation.h"
#include "checks/driver_tread_presentation.h"

namespace driver_readings_presentation_test {

namespace {

TyreTreadReading reading(const char *position, std::optional<double> mm, bool na = false)
{
    return TyreTreadReading{
        .position = QString::fromUtf8(position), .millimetres = mm, .notApplicable = na};
}

// The start (6 March) and the submission (7 March) fall on different days, so a printed date
// reveals which of the two was used.
WalkaroundCheck treadCheck(QList<TyreTreadReading> readings)
{
    WalkaroundCheck check;
    check.startedAt = platform::DateTime::local(2025, 3, 6, 8, 0);
    check.submittedAt = platform::DateTime::local(2025, 3, 7, 9, 30);
    check.tyreTreadDepths = std::move(readings);
    return check;
}

Vehicle vehicle(std::optional<QString> nickname, std::optional<QString> make,
                std::optional<QString> model)
{
    Vehicle v;
    v.nickname = std::move(nickname);
    v.make = std::move(make);
    v.model = std::move(model);
    return v;
}

} // namespace

TEST(DriverTreadPresentation, LinesOfReadingsAndOfTheLatestCheck)
{
    // An empty list gives the prompt instead of a figure; with 4.5 and 2.5 the smaller one is
    // quoted.
    EXPECT_EQ(DriverTreadPresentation::readingsSummary({}),
              QStringLiteral("Set the lowest mm reading for each tyre."));
    EXPECT_EQ(DriverTreadPresentation::readingsSummary(
                  {reading("Nearside front", 4.5), reading("Offside front", 2.5)}),
              QStringLiteral("Lowest so far 2.5 mm."));

    struct Case
    {
        const char *name;
        std::optional<WalkaroundCheck> check;
        const char *line;
    };
    // Clearing the submission time makes the expected date fall back to the start, 06/03/2025,
    // while the submitted rows show 07/03/2025.
    WalkaroundCheck unsubmitted = treadCheck({reading("Nearside front", 3)});
    unsubmitted.submittedAt.reset();
    // A check whose only reading is a spare marked not applicable has no depth to quote, so its
    // line gives just the date. That differs from having no check at all.
    const Case cases[] = {
        {"no check", std::nullopt, "Tread not recorded"},
        {"spare n/a only", treadCheck({reading("Spare wheel", std::nullopt, true)}),
         "Last checked 07/03/2025"},
        {"lowest", treadCheck({reading("Nearside front", 6), reading("Offside front", 3)}),
         "Lowest 3 mm · 07/03/2025"},
        {"not submitted uses its start", unsubmitted, "Lowest 3 mm · 06/03/2025"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The expected lines contain a middle dot, which takes two bytes in UTF-8; reading them as
        // Latin-1 would turn it into two characters.
        EXPECT_EQ(DriverTreadPresentation::latestLine(c.check), QString::fromUtf8(c.line));
    }
}

TEST(DriverReadingsPresentation, VehicleMetaIsTheNicknameElseMakeAndModel)
{
    struct Case
    {
        const char *name;
        Vehicle vehicle;
        std::optional<QString> meta;
    };
    // A nickname of blanks counts as missing, so the make takes over. An empty make is skipped
    // without leaving a leading space before "Transit", and when nothing remains the result is no
    // value, not an empty string.
    const Case cases[] = {
        {"nickname trimmed", vehicle(QStringLiteral(" Bertha "), QStringLiteral("Ford"), {}),
         QStringLiteral("Bertha")},
        {"blank nickname, make only", vehicle(QStringLiteral("  "), QStringLiteral("Ford"), {}),
         QStringLiteral("Ford")},
        {"make and model", vehicle({}, QStringLiteral("Ford"), QStringLiteral("Transit")),
         QStringLiteral("Ford Transit")},
        {"empty make", vehicle({}, QString(), QStringLiteral("Transit")),
         QStringLiteral("Transit")},
        {"nothing", vehicle({}, {}, {}), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DriverTreadPresentation::vehicleMeta(c.vehicle), c.meta);
        EXPECT_EQ(DriverFuelPresentation::vehicleMeta(c.vehicle), c.meta);
    }
}

TEST(DriverFuelPresentation, HeadlineAndFluidLines)
{
    struct Case
    {
        bool enabled;
        bool loading;
        int count;
        const char *headline;
    };
    // The order of precedence shows in the first two rows: loading gives the plain title even when
    // checks are off, and being off hides the count of 3.
    const Case cases[] = {
        {false, true, 3, "Fuel & AdBlue"},      {false, false, 3, "Fuel checks are off"},
        {true, false, 0, "No vehicles to log"}, {true, false, 1, "1 vehicle"},
        {true, false, 2, "2 vehicles"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.headline);
        EXPECT_EQ(DriverFuelPresentation::overviewHeadline(c.enabled, c.loading, c.count),
                  QString::fromUtf8(c.headline));
    }
    EXPECT_EQ(DriverFuelPresentation::fuelLine(std::nullopt), QStringLiteral("Fuel not recorded"));
    EXPECT_EQ(DriverFuelPresentation::fuelLine(FuelLevelReading::half), QStringLiteral("Fuel 1/2"));
    EXPECT_EQ(DriverFuelPresentation::adblueLine(std::nullopt),
              QStringLiteral("AdBlue not recorded"));
    EXPECT_EQ(DriverFuelPresentation::adblueLine(AdBlueLevelReading::na),
              QStringLiteral("AdBlue N/A"));
}

} // namespace driver_readings_presentation_test
