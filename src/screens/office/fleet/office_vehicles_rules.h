#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "checks/defect.h"
#include "checks/walkaround_check.h"
#include "fleet/level_readings.h"
#include "fleet/shift_vehicle_usage.h"
#include "fleet/vehicle.h"

// The status filter of the vehicle list, in the order its chips are offered.
enum class VehicleListFilter { all, active, available, restricted, outOfService, inUse };

// What one load of the vehicle list read, joined by vehicle id.
struct VehiclesBoardData
{
    QList<Vehicle> vehicles;
    QHash<QString, ShiftVehicleUsage> activeUsageByVehicleId;
    // Vehicles without an open defect have no entry.
    QHash<QString, int> openDefectCountByVehicleId;
    QHash<QString, FuelLevelReading> latestFuelByVehicleId;
    QHash<QString, AdBlueLevelReading> latestAdblueByVehicleId;
};

// The vehicle list's rules: joining a load, searching, filtering and the texts of a row.
namespace OfficeVehiclesRules {
const QList<VehicleListFilter> &filters();
QString filterLabel(VehicleListFilter filter);
bool passes(VehicleListFilter filter, const Vehicle &vehicle, const VehiclesBoardData &data);

// Usages arrive newest start first; the earliest start of a vehicle wins.
VehiclesBoardData board(QList<Vehicle> vehicles, const QList<ShiftVehicleUsage> &activeUsages,
                        const QList<Defect> &openDefects, const QList<WalkaroundCheck> &checks);

// Searches "<registration> <nickname>" so a query may span both; blank text is no search.
// Sorted by registration, code unit by code unit.
QList<Vehicle> filtered(const VehiclesBoardData &data, const QString &search,
                        VehicleListFilter filter);
bool hasActiveFilters(const QString &search, VehicleListFilter filter);

// "AdBlue …", or none for a vehicle with no reading and no AdBlue flags.
std::optional<QString> adblueDetail(const Vehicle &vehicle,
                                    const std::optional<AdBlueLevelReading> &reading);
// "48210.0 km"; none without a mileage.
std::optional<QString> mileageText(const Vehicle &vehicle);
QString unitShortText(OdometerUnit unit);
// "1 open defect", "3 open defects"; the compact card's word is "defect".
QString defectCountText(int count, const QString &noun = QStringLiteral("open defect"));
QString activityText(const Vehicle &vehicle, const VehiclesBoardData &data);
QString indicatorsText(const Vehicle &vehicle, const VehiclesBoardData &data);
// The compact card's lines: "<nickname> · <type>" (empty when both are missing), and its details
// ("Inactive · In use · Amy · 1 defect · 48210.0 km · Fuel 3/4 · AdBlue …"), empty for none.
QString cardSubtitle(const Vehicle &vehicle);
QString cardDetailText(const Vehicle &vehicle, const VehiclesBoardData &data);
// The compact toolbar's count: "7 of 12 vehicles" while some are hidden, "12 vehicles", or empty
// when the workplace has none. Nothing shown counts as all of them.
QString countLine(int shown, int total);
// The labels of the flags that are set, in the equipment order; "—" for none.
QString equipmentText(const VehicleFeatures &features);
// Every feature key in the order the list and the vehicle page show them.
const QStringList &equipmentOrder();
// The equipment any vehicle may carry, between the accessibility keys and the body-specific ones.
const QStringList &commonEquipmentKeys();
} // namespace OfficeVehiclesRules
