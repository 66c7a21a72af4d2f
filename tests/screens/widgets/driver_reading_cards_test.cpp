/*
 * Builds the vehicle cards, the empty cards and the primary button of the driver reading screens
 * directly, and checks what they show and how they react to a tap. The two card tests and the
 * button test run a table of cases: a fresh widget is made for each row with a callback that
 * raises a counter, its text is compared, then one simulated click must leave the counter at the
 * expected value. The counter is declared before the widget because the callback holds a reference
 * to it.
 */
#include "widgets/driver_reading_cards.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace driver_reading_cards_test {

namespace {

// The id and registration are the same in each case, so differences in a card's lines come from
// the three arguments. The arguments are read as Latin-1, so keep them to plain ASCII.
Vehicle cardVehicle(const char *nickname, const char *make, const char *model)
{
    Vehicle vehicle;
    vehicle.id = QStringLiteral("v1");
    vehicle.registration = QStringLiteral("AB12 CDE");
    vehicle.nickname = QString::fromLatin1(nickname);
    vehicle.make = QString::fromLatin1(make);
    vehicle.model = QString::fromLatin1(model);
    return vehicle;
}

TEST(DriverFuelVehicleCard, ShowsTheMetaLineWhenThereIsOneAndTheLatestLevels)
{
    struct Case
    {
        const char *name;
        Vehicle vehicle;
        std::optional<FuelLevelReading> fuel;
        std::optional<AdBlueLevelReading> adBlue;
        QStringList lines;
    };
    // The first line is the trimmed nickname, so " Big Blue " becomes "Big Blue". A nickname of
    // spaces counts as none and the make takes its place. With nickname, make and model all empty
    // the line is dropped, not left blank, and the list starts at the fuel level. An absent
    // reading gives "not recorded", which differs from AdBlue's own "N/A" value.
    const Case cases[] = {
        {"nickname, nothing recorded",
         cardVehicle(" Big Blue ", "Ford", "Transit"),
         std::nullopt,
         std::nullopt,
         {"Big Blue", "Fuel not recorded", "AdBlue not recorded"}},
        {"blank nickname, half, no gauge",
         cardVehicle("   ", "Ford", ""),
         FuelLevelReading::half,
         AdBlueLevelReading::na,
         {"Ford", "Fuel 1/2", "AdBlue N/A"}},
        {"no meta",
         cardVehicle("", "", ""),
         FuelLevelReading::full,
         AdBlueLevelReading::empty,
         {"Fuel Full", "AdBlue Empty"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int taps = 0;
        DriverFuelVehicleCard card(c.vehicle, c.fuel, c.adBlue, [&taps] { ++taps; });
        card.resize(380, card.sizeHint().height());
        card.show();
        EXPECT_EQ(card.registration(), QStringLiteral("AB12 CDE"));
        EXPECT_EQ(card.lines(), c.lines);
        // The full text is the registration followed by the lines, joined by newlines.
        EXPECT_EQ(card.text(), (QStringList{QStringLiteral("AB12 CDE")} + c.lines).join('\n'));
        // Twenty pixels in from the right edge and ten down, well away from the centre that a
        // click without a position would hit.
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(card.width() - 20, 10));
        EXPECT_EQ(taps, 1) << "the whole card reacts, chevron corner included";
    }
}

TEST(DriverTreadVehicleCard, ShowsTheLatestTreadCheckOrThatNoneIsRecorded)
{
    WalkaroundCheck checked;
    // Noon UTC is the 7th in any zone the tests run in.
    checked.startedAt = platform::DateTime::utc(2025, 3, 7, 12);
    checked.submittedAt = checked.startedAt;
    // The depths differ so that the expected 1.5 can only be the smaller of 3.5 and 1.5.
    checked.tyreTreadDepths = {TyreTreadReading{QStringLiteral("Nearside front"), 3.5, false},
                               TyreTreadReading{QStringLiteral("Offside front"), 1.5, false}};
    struct Case
    {
        const char *name;
        std::optional<WalkaroundCheck> latest;
        QStringList lines;
    };
    const Case cases[] = {
        {"never checked", std::nullopt, {"Van 7", "Tread not recorded"}},
        {"checked", checked, {"Van 7", "Lowest 1.5 mm · 07/03/2025"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int taps = 0;
        DriverTreadVehicleCard card(cardVehicle("Van 7", "", ""), c.latest, [&taps] { ++taps; });
        card.show();
        EXPECT_EQ(card.lines(), c.lines);
        QTest::mouseClick(&card, Qt::LeftButton);
        EXPECT_EQ(taps, 1);
    }
}

TEST(DriverReadingEmptyCard, EachKindShowsItsMessageUnderItsOwnName)
{
    DriverFuelEmptyCard fuel(QStringLiteral("There are no vehicles you can log fuel for."));
    DriverTreadEmptyCard tread(QStringLiteral("There are no vehicles you can log tread for."));
    // The label is found by its object name, so renaming it in the widget breaks this lookup.
    EXPECT_EQ(fuel.findChild<QLabel *>(QStringLiteral("fuelMessageLabel"))->text(),
              QStringLiteral("There are no vehicles you can log fuel for."));
    EXPECT_EQ(tread.findChild<QLabel *>(QStringLiteral("treadMessageLabel"))->text(),
              QStringLiteral("There are no vehicles you can log tread for."));
    tread.setMessage(QStringLiteral("Enter the current mileage before saving."));
    EXPECT_EQ(tread.message(), QStringLiteral("Enter the current mileage before saving."));
}

TEST(DriverFuelPrimaryButton, WhileBusyShowsTheSpinnerAndIgnoresTapsEvenWhenEnabled)
{
    struct Case
    {
        const char *name;
        bool enabled;
        bool busy;
        bool runs;
        const char *text;
    };
    const Case cases[] = {
        {"ready", true, false, true, "Save readings"},
        {"busy", true, true, false, "Saving…"},
        {"not ready", false, false, false, "Save readings"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int ran = 0;
        DriverFuelPrimaryButton button(
            QStringLiteral("Save readings"), [&ran] { ++ran; }, c.enabled, c.busy);
        button.resize(360, DriverActionBar::barHeight);
        button.show();
        // Written as a number, so that a change to barHeight shows up here.
        EXPECT_EQ(button.height(), 58);
        // The busy text holds an ellipsis character outside Latin-1, hence the UTF-8 conversion.
        EXPECT_EQ(button.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(button.showsSpinner(), c.busy);
        EXPECT_EQ(button.iconName(), QStringLiteral("save"));
        QTest::mouseClick(&button, Qt::LeftButton);
        // The action runs for the enabled, idle row alone; being busy blocks it although that
        // button is enabled.
        EXPECT_EQ(ran, c.runs ? 1 : 0);
    }
}

} // namespace

} // namespace driver_reading_cards_test
