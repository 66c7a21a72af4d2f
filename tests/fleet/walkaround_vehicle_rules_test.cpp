#include <gtest/gtest.h>

#include "fleet/driver_vehicle_selection.h"
#include "fleet/fluid_level_stops.h"
#include "fleet/vehicle_adblue_configuration.h"

namespace walkaround_vehicle_rules_test {

namespace {

Vehicle vehicleWith(std::optional<QString> fuelType, QList<VehicleFeatures::Entry> flags)
{
    Vehicle vehicle;
    vehicle.id = QStringLiteral("v1");
    vehicle.registration = QStringLiteral("AB12 CDE");
    vehicle.fuelType = std::move(fuelType);
    vehicle.features = VehicleFeatures(std::move(flags));
    return vehicle;
}

Vehicle named(const char *registration, std::optional<QString> nickname)
{
    Vehicle vehicle;
    vehicle.registration = QString::fromUtf8(registration);
    vehicle.nickname = std::move(nickname);
    return vehicle;
}

QStringList registrations(const QList<Vehicle> &vehicles)
{
    QStringList out;
    for (const Vehicle &vehicle : vehicles)
        out.append(vehicle.registration);
    return out;
}

} // namespace

TEST(VehicleAdBlueConfiguration, ElectricOrGaugelessVehiclesNeedNoReading)
{
    const QString electric = QStringLiteral("electricVehicle");
    const QString noGauge = QStringLiteral("adBlueNoLevelGauge");
    struct Case
    {
        const char *name;
        std::optional<QString> fuelType;
        QList<VehicleFeatures::Entry> flags;
        bool electric;
        bool noGauge;
        bool required;
    };
    const Case cases[] = {
        {"diesel", QStringLiteral("Diesel"), {}, false, false, true},
        {"no fuel type", std::nullopt, {}, false, false, true},
        {"electric flag", QStringLiteral("Diesel"), {{electric, true}}, true, false, false},
        {"flag false is not set",
         QStringLiteral("Diesel"),
         {{electric, false}},
         false,
         false,
         true},
        {"ev", QStringLiteral("ev"), {}, true, false, false},
        {"hybrid electric", QStringLiteral("Hybrid electric"), {}, true, false, false},
        {"plain hybrid", QStringLiteral("Hybrid"), {}, false, false, true},
        {"no level gauge", QStringLiteral("Diesel"), {{noGauge, true}}, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const VehicleAdBlueConfiguration config(vehicleWith(c.fuelType, c.flags));
        EXPECT_EQ(config.isElectric(), c.electric);
        EXPECT_EQ(config.isAdBlueRelevant(), !c.electric);
        EXPECT_EQ(config.hasNoLevelGauge(), c.noGauge);
        EXPECT_EQ(config.requiresLevelReading(), c.required);
    }
}

TEST(VehicleAdBlueConfiguration, DisplayLabelTakesTheFirstRuleThatApplies)
{
    const Vehicle diesel = vehicleWith(QStringLiteral("Diesel"), {});
    const Vehicle ev = vehicleWith(QStringLiteral("ev"), {});
    const Vehicle gaugeless
        = vehicleWith(QStringLiteral("Diesel"), {{QStringLiteral("adBlueNoLevelGauge"), true}});
    struct Case
    {
        const char *name;
        Vehicle vehicle;
        std::optional<AdBlueLevelReading> reading;
        const char *label;
    };
    const Case cases[] = {
        {"electric with a reading", ev, AdBlueLevelReading::full, "Not applicable"},
        {"no gauge, none", gaugeless, std::nullopt, "No level gauge"},
        {"no gauge, na", gaugeless, AdBlueLevelReading::na, "No level gauge"},
        {"no gauge, a reading", gaugeless, AdBlueLevelReading::quarter, "1/4"},
        {"reading", diesel, AdBlueLevelReading::half, "1/2"},
        {"na on a gauge", diesel, AdBlueLevelReading::na, "N/A"},
        {"nothing", diesel, std::nullopt, "Not recorded"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VehicleAdBlueConfiguration(c.vehicle).displayLabel(c.reading),
                  QString::fromUtf8(c.label));
    }
}

TEST(FluidLevelStops, ATouchTakesTheNearestStopAlongTheInsetTrack)
{
    const double width = 328; // a track of 300 between the insets
    const QStringList labels = FluidLevelStops::fuelLabels();
    struct Case
    {
        const char *name;
        double x;
        const char *label;
    };
    const Case cases[] = {
        {"far left, before the track", 0, "Empty"},
        {"far right, past the track", width, "Full"},
        {"40 % rounds up to the middle", 14 + 0.4 * 300, "1/2"},
        {"just under an eighth stays empty", 14 + 0.12 * 300, "Empty"},
        {"three quarters", 14 + 0.75 * 300, "3/4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<int> index = FluidLevelStops::stopIndexAt(c.x, width, 5);
        ASSERT_TRUE(index.has_value());
        EXPECT_EQ(labels.at(*index), QString::fromUtf8(c.label));
    }
    EXPECT_EQ(FluidLevelStops::stopIndexAt(100, width, 1), std::nullopt);
    EXPECT_EQ(FluidLevelStops::stopIndexAt(100, 0, 5), std::nullopt);
    EXPECT_DOUBLE_EQ(FluidLevelStops::stopX(2, 5, width), 164);
    EXPECT_EQ(FluidLevelStops::clampedIndex(9, 5), 4);
    EXPECT_EQ(FluidLevelStops::clampedIndex(-1, 5), 0);
}

TEST(FluidLevelStops, TheAdBlueStopsLeaveOutNaAndMapBothWays)
{
    EXPECT_EQ(FluidLevelStops::adBlueLabels(), (QStringList{"Empty", "1/4", "1/2", "3/4", "Full"}));
    EXPECT_EQ(FluidLevelStops::adBlueIndexOf(AdBlueLevelReading::na), std::nullopt);
    EXPECT_EQ(FluidLevelStops::adBlueIndexOf(AdBlueLevelReading::quarter), 1);
    EXPECT_EQ(FluidLevelStops::adBlueAt(0), AdBlueLevelReading::empty);
    EXPECT_EQ(FluidLevelStops::fuelIndexOf(FuelLevelReading::full), 4);
    EXPECT_EQ(FluidLevelStops::fuelAt(2), FuelLevelReading::half);
    EXPECT_EQ(FluidLevelStops::fuelAt(5), std::nullopt);
}

TEST(FilterDriverVehicles, MatchesRegistrationOrANicknameThatIsNotBlank)
{
    const QList<Vehicle> fleet = {
        named("AB12 CDE", QStringLiteral("Big Bertha")),
        named("XY99 ZZZ", QStringLiteral("   ")),
        named("BE12 RTH", std::nullopt),
    };
    struct Case
    {
        const char *name;
        const char *search;
        QStringList expected;
    };
    const Case cases[] = {
        {"empty keeps all", "", {"AB12 CDE", "XY99 ZZZ", "BE12 RTH"}},
        {"blank keeps all", "   ", {"AB12 CDE", "XY99 ZZZ", "BE12 RTH"}},
        {"part of a nickname", " bert ", {"AB12 CDE"}},
        {"registration in lower case", "12 rt", {"BE12 RTH"}},
        {"registration only, the blank nickname left alone", "xy9", {"XY99 ZZZ"}},
        {"registration and nickname both", "be", {"AB12 CDE", "BE12 RTH"}},
        {"nothing", "qq", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(registrations(filterDriverVehicles(fleet, QString::fromUtf8(c.search))),
                  c.expected);
    }
}

TEST(DriverVehicleSelection, DefectSummaryIsSingularForOneAndTheCardLineJoinsWhatIsThere)
{
    EXPECT_EQ(outstandingDefectsSummary(QStringLiteral("AB12 CDE"), 1),
              QStringLiteral("AB12 CDE has 1 unresolved defect."));
    EXPECT_EQ(outstandingDefectsSummary(QStringLiteral("AB12 CDE"), 3),
              QStringLiteral("AB12 CDE has 3 unresolved defects."));

    Vehicle vehicle = named("AB12 CDE", QStringLiteral("  Bertha "));
    EXPECT_EQ(driverVehicleCardMeta(vehicle), QStringLiteral("Bertha"));
    vehicle.vehicleType = VehicleType::rigidHgv;
    EXPECT_EQ(vehicleTypeLabel(vehicle), QStringLiteral("Lorry / HGV"));
    EXPECT_EQ(driverVehicleCardMeta(vehicle), QStringLiteral("Bertha · Lorry / HGV"));
    vehicle.nickname = QStringLiteral(" ");
    vehicle.vehicleType.reset();
    EXPECT_EQ(vehicleTypeLabel(vehicle), std::nullopt);
    EXPECT_EQ(driverVehicleCardMeta(vehicle), std::nullopt);
}

} // namespace walkaround_vehicle_rules_test
