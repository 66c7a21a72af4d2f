/*
 * Checks the plain functions behind the vehicles list: searching, filtering and sorting a board,
 * and the texts for activity, AdBlue, defects and mileage. The helpers build small vehicles and
 * usages, which board() combines into the data that the filter, activity and indicator functions
 * read. No screen or backend takes part, so each expected text can be worked out from the values
 * set here.
 */
#include "screens/office/fleet/office_vehicles_rules.h"

#include <gtest/gtest.h>

namespace office_vehicles_rules_test {

// A null nickname leaves the field unset instead of storing an empty string. By default a vehicle
// is active and available.
Vehicle listedVehicle(const char *id, const char *registration, const char *nickname = nullptr,
                      bool active = true,
                      VehicleOperationalStatus status = VehicleOperationalStatus::available)
{
    Vehicle vehicle;
    vehicle.id = QString::fromLatin1(id);
    vehicle.registration = QString::fromLatin1(registration);
    if (nickname)
        vehicle.nickname = QString::fromLatin1(nickname);
    vehicle.isActive = active;
    vehicle.operationalStatus = status;
    return vehicle;
}

QStringList listedIds(const QList<Vehicle> &vehicles)
{
    QStringList ids;
    for (const Vehicle &vehicle : vehicles)
        ids.append(vehicle.id);
    return ids;
}

// The start hour also makes the id, so two uses on one board stay distinct as long as their hours
// differ: 9 gives "use-9".
ShiftVehicleUsage activeUse(const char *vehicleId, const char *driver, int startHour)
{
    ShiftVehicleUsage usage;
    usage.id = QStringLiteral("use-%1").arg(startHour);
    usage.vehicleId = QString::fromLatin1(vehicleId);
    usage.driverNameSnapshot = QString::fromLatin1(driver);
    usage.status = ShiftVehicleUsageStatus::active;
    usage.startedAt = platform::DateTime::utc(2026, 12, 16, startHour);
    return usage;
}

// The vehicles cover the status and activity cases the filters tell apart. "old" is inactive yet
// has two active uses, and "ab1" beside "AB2" shows how letter case affects the order.
VehiclesBoardData fleetBoard()
{
    const QList<Vehicle> vehicles{
        listedVehicle("bus", "AB12 CDE", "Blue Bus"),
        listedVehicle("van", "ZX70 VAN", "Spare"),
        listedVehicle("old", "OLD 1", nullptr, false),
        listedVehicle("limp", "RS12 TRC", nullptr, false, VehicleOperationalStatus::restricted),
        listedVehicle("dead", "OU75 SVC", nullptr, false, VehicleOperationalStatus::outOfService),
        listedVehicle("lower", "ab1"),
        listedVehicle("upper", "AB2"),
    };
    // Newest start first, as the service lists them.
    return OfficeVehiclesRules::board(
        vehicles, {activeUse("old", "Ben", 9), activeUse("old", "Amy", 7)}, {}, {});
}

TEST(OfficeVehiclesRules, SearchAndFilterNarrowTheFleetSortedByCodeUnit)
{
    const VehiclesBoardData board = fleetBoard();
    // Upper-case letters sort before lower-case ones, so "ab1" comes after "ZX70 VAN", and "AB12
    // CDE" precedes "AB2" because 1 is below 2. The search itself ignores case: "ab" finds all
    // three. "old" has the available status but is inactive, so the available filter leaves it
    // out, while the restricted, out of service and in use filters do list inactive vehicles.
    const struct
    {
        const char *search;
        VehicleListFilter filter;
        QStringList ids;
    } cases[] = {
        {"ab12", VehicleListFilter::all, {"bus"}},
        {"blue", VehicleListFilter::all, {"bus"}},
        // The query runs on across the registration into the nickname.
        {"cde blue", VehicleListFilter::all, {"bus"}},
        {"   ", VehicleListFilter::all, {"bus", "upper", "old", "dead", "limp", "van", "lower"}},
        {"", VehicleListFilter::active, {"bus", "upper", "van", "lower"}},
        {"", VehicleListFilter::available, {"bus", "upper", "van", "lower"}},
        {"", VehicleListFilter::restricted, {"limp"}},
        {"", VehicleListFilter::outOfService, {"dead"}},
        {"", VehicleListFilter::inUse, {"old"}},
        {"ab", VehicleListFilter::all, {"bus", "upper", "lower"}},
        {"nothing", VehicleListFilter::all, {}},
    };
    for (const auto &row : cases) {
        // Several rows share a search text, so the trace adds the filter's label to tell them
        // apart.
        SCOPED_TRACE(std::string(row.search) + " / "
                     + OfficeVehiclesRules::filterLabel(row.filter).toStdString());
        EXPECT_EQ(listedIds(OfficeVehiclesRules::filtered(board, QString::fromLatin1(row.search),
                                                          row.filter)),
                  row.ids);
    }
    // Blanks alone do not count as a search, matching the row above where three spaces list the
    // whole fleet.
    EXPECT_FALSE(
        OfficeVehiclesRules::hasActiveFilters(QStringLiteral("  "), VehicleListFilter::all));
    EXPECT_TRUE(
        OfficeVehiclesRules::hasActiveFilters(QStringLiteral(" a "), VehicleListFilter::all));
    EXPECT_TRUE(OfficeVehiclesRules::hasActiveFilters(QString(), VehicleListFilter::inUse));
}

TEST(OfficeVehiclesRules, TwoActiveUsesShowTheOneThatStartedFirst)
{
    const VehiclesBoardData board = fleetBoard();
    // Index 2 is "old". Ben's use from 9 comes first in the list, but Amy's began at 7, so the
    // start time decides and not the position.
    EXPECT_EQ(OfficeVehiclesRules::activityText(board.vehicles.at(2), board),
              QStringLiteral("In use · Amy"));
    EXPECT_EQ(OfficeVehiclesRules::activityText(board.vehicles.at(0), board), QStringLiteral("—"));
}

TEST(OfficeVehiclesRules, AdBlueTextFollowsTheFlagsAndTheReading)
{
    Vehicle electric = listedVehicle("ev", "EV1");
    electric.features = VehicleFeatures({{VehicleFeatureKeys::electricVehicle, true}});
    Vehicle equipped = listedVehicle("dsl", "DSL1");
    equipped.features = VehicleFeatures({{VehicleFeatureKeys::adBlueEquipped, true}});
    const Vehicle plain = listedVehicle("car", "CAR1");
    // The electric flag wins even over a recorded level. Equipped without a reading still yields a
    // text, while a vehicle with neither flag nor reading yields no text at all, which differs
    // from an empty one.
    const struct
    {
        const char *name;
        Vehicle vehicle;
        std::optional<AdBlueLevelReading> reading;
        std::optional<QString> text;
    } cases[] = {
        {"electric with a recorded level", electric, AdBlueLevelReading::half,
         QStringLiteral("AdBlue Not applicable")},
        {"equipped, never read", equipped, std::nullopt, QStringLiteral("AdBlue Not recorded")},
        {"no flags, never read", plain, std::nullopt, std::nullopt},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(OfficeVehiclesRules::adblueDetail(row.vehicle, row.reading), row.text);
    }
}

TEST(OfficeVehiclesRules, IndicatorsCountOpenDefectsAndPrintTheMileageWithItsPoint)
{
    Vehicle vehicle = listedVehicle("bus", "AB12 CDE");
    vehicle.latestMileage = 48210;
    Vehicle twice = listedVehicle("van", "ZX70 VAN");
    // The unit is set but no mileage is, so the text must leave the distance out altogether.
    twice.odometerUnit = OdometerUnit::miles;
    Defect first;
    first.vehicleId = QStringLiteral("bus");
    Defect second;
    second.vehicleId = QStringLiteral("van");
    // The same defect is passed twice for the van and counts twice, which gives the plural form.
    // The bus has one and gets the singular, followed by 48210 printed with one decimal.
    const VehiclesBoardData board
        = OfficeVehiclesRules::board({vehicle, twice}, {}, {first, second, second}, {});
    EXPECT_EQ(OfficeVehiclesRules::indicatorsText(vehicle, board),
              QStringLiteral("1 open defect · 48210.0 km"));
    EXPECT_EQ(OfficeVehiclesRules::indicatorsText(twice, board), QStringLiteral("2 open defects"));
    // This vehicle is not on the board and has no mileage, so just the dash remains.
    EXPECT_EQ(OfficeVehiclesRules::indicatorsText(listedVehicle("x", "X1"), board),
              QStringLiteral("—"));
}

} // namespace office_vehicles_rules_test
