/*
 * Works out which vehicles the office list shows and the short texts that describe them. board()
 * gathers the fetched lists into one value, with usages, defect counts and level readings keyed by
 * vehicle id. filtered() then searches, filters through passes() and sorts, while the text
 * functions look up the same maps for one vehicle at a time. Results depend on the arguments
 * alone; what is kept between calls is a few constant lists, built on first use.
 */
#include "screens/office/fleet/office_vehicles_rules.h"

#include <algorithm>

#include "checks/check_formatters.h"
#include "checks/check_readings_derived.h"
#include "fleet/vehicle_adblue_configuration.h"
#include "fleet/vehicle_type.h"
#include "platform/json/text_form.h"

namespace OfficeVehiclesRules {

const QList<VehicleListFilter> &filters()
{
    // The order here is the order callers receive. The list is built once, so the returned
    // reference stays valid between calls.
    static const QList<VehicleListFilter> all{
        VehicleListFilter::all,          VehicleListFilter::active,
        VehicleListFilter::available,    VehicleListFilter::restricted,
        VehicleListFilter::outOfService, VehicleListFilter::inUse};
    return all;
}

QString filterLabel(VehicleListFilter filter)
{
    switch (filter) {
    case VehicleListFilter::all:
        return QStringLiteral("All");
    case VehicleListFilter::active:
        return QStringLiteral("Active");
    case VehicleListFilter::available:
        return QStringLiteral("Available");
    case VehicleListFilter::restricted:
        return QStringLiteral("Restricted");
    case VehicleListFilter::outOfService:
        return QStringLiteral("Out of service");
    case VehicleListFilter::inUse:
        return QStringLiteral("In use");
    }
    return {};
}

// Only "active" and "available" look at isActive: an inactive vehicle whose status is restricted
// still passes "restricted". "In use" goes by the board's active usages, not by the vehicle's
// status.
bool passes(VehicleListFilter filter, const Vehicle &vehicle, const VehiclesBoardData &data)
{
    switch (filter) {
    case VehicleListFilter::all:
        return true;
    case VehicleListFilter::active:
        return vehicle.isActive;
    case VehicleListFilter::available:
        return vehicle.isActive && vehicle.operationalStatus == VehicleOperationalStatus::available;
    case VehicleListFilter::restricted:
        return vehicle.operationalStatus == VehicleOperationalStatus::restricted;
    case VehicleListFilter::outOfService:
        return vehicle.operationalStatus == VehicleOperationalStatus::outOfService;
    case VehicleListFilter::inUse:
        return data.activeUsageByVehicleId.contains(vehicle.id);
    }
    // Reached only by a value outside the enumerators, which filters nothing out.
    return true;
}

VehiclesBoardData board(QList<Vehicle> vehicles, const QList<ShiftVehicleUsage> &activeUsages,
                        const QList<Defect> &openDefects, const QList<WalkaroundCheck> &checks)
{
    VehiclesBoardData data;
    data.vehicles = std::move(vehicles);
    // The first defect creates the entry at 0 and raises it to 1. A vehicle without open defects
    // gets no entry, so readers use value(), which gives 0 for it.
    for (const Defect &defect : openDefects)
        ++data.openDefectCountByVehicleId[defect.vehicleId];
    // One usage is kept per vehicle: if the list holds two for the same id, the later one replaces
    // the earlier.
    for (const ShiftVehicleUsage &usage : activeUsages)
        data.activeUsageByVehicleId.insert(usage.vehicleId, usage);
    data.latestFuelByVehicleId = CheckReadingsDerived::latestFuelByVehicleId(checks);
    data.latestAdblueByVehicleId = CheckReadingsDerived::latestAdblueByVehicleId(checks);
    return data;
}

// Both the search and the filter must match. A search of blanks only counts as no search.
QList<Vehicle> filtered(const VehiclesBoardData &data, const QString &search,
                        VehicleListFilter filter)
{
    const QString query = search.trimmed().toLower();
    QList<Vehicle> kept;
    for (const Vehicle &vehicle : data.vehicles) {
        if (!query.isEmpty()) {
            // Joining the two with a space lets a search run across them: "ab12 van" finds
            // registration "AB12" with nickname "Van 3". A missing nickname adds nothing to match.
            const QString haystack
                = (vehicle.registration + QLatin1Char(' ') + vehicle.nickname.value_or(QString()))
                      .toLower();
            if (!haystack.contains(query))
                continue;
        }
        if (passes(filter, vehicle, data))
            kept.append(vehicle);
    }
    // QString's operator< compares UTF-16 code units, so "AB2" sorts before "ab1".
    std::stable_sort(kept.begin(), kept.end(), [](const Vehicle &a, const Vehicle &b) {
        // The sort is stable, so vehicles with equal registrations stay in the board's order.
        return a.registration < b.registration;
    });
    return kept;
}

// Trims as filtered() does, so blanks that narrow nothing are not reported as a filter.
bool hasActiveFilters(const QString &search, VehicleListFilter filter)
{
    return !search.trimmed().isEmpty() || filter != VehicleListFilter::all;
}

// None only when there is no reading and neither AdBlue feature is set. A reading is enough by
// itself, and so is the feature for a tank without a gauge.
std::optional<QString> adblueDetail(const Vehicle &vehicle,
                                    const std::optional<AdBlueLevelReading> &reading)
{
    if (!reading && !vehicle.features.has(QString::fromLatin1(VehicleFeatureKeys::adBlueEquipped))
        && !vehicle.features.has(QString::fromLatin1(VehicleFeatureKeys::adBlueNoLevelGauge)))
        return std::nullopt;
    return QStringLiteral("AdBlue ") + VehicleAdBlueConfiguration(vehicle).displayLabel(reading);
}

QString unitShortText(OdometerUnit unit)
{
    // Every unit other than km reads as "mi".
    return unit == OdometerUnit::km ? QStringLiteral("km") : QStringLiteral("mi");
}

// None for a vehicle without a mileage, so callers leave the part out instead of showing 0.
std::optional<QString> mileageText(const Vehicle &vehicle)
{
    if (!vehicle.latestMileage)
        return std::nullopt;
    return platform::json::doubleText(*vehicle.latestMileage) + QLatin1Char(' ')
        + unitShortText(vehicle.odometerUnit);
}

// The plural just adds "s", so the noun must be one that forms it that way: 1 gives "1 defect",
// while 0 and 3 give "0 defects" and "3 defects".
QString defectCountText(int count, const QString &noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun
        + (count == 1 ? QString() : QStringLiteral("s"));
}

// The vehicle's latest fuel and AdBlue readings, where it has them.
static void appendLevels(QStringList &parts, const Vehicle &vehicle, const VehiclesBoardData &data)
{
    const auto fuel = data.latestFuelByVehicleId.constFind(vehicle.id);
    if (fuel != data.latestFuelByVehicleId.cend())
        parts.append(QStringLiteral("Fuel ") + CheckFormatters::fuelLevelDisplay(*fuel));
    const auto adblue = data.latestAdblueByVehicleId.constFind(vehicle.id);
    // A missing reading is passed on as none instead of ending here, because adblueDetail() may
    // still have something to say from the vehicle's features. The explicit optional gives both
    // branches one type.
    const std::optional<AdBlueLevelReading> reading = adblue == data.latestAdblueByVehicleId.cend()
        ? std::nullopt
        : std::optional<AdBlueLevelReading>(*adblue);
    if (const auto text = adblueDetail(vehicle, reading))
        parts.append(*text);
}

// The driver's name comes from the usage record itself. A vehicle not in use gets a dash, so the
// text is never empty.
QString activityText(const Vehicle &vehicle, const VehiclesBoardData &data)
{
    const auto usage = data.activeUsageByVehicleId.constFind(vehicle.id);
    if (usage == data.activeUsageByVehicleId.cend())
        return QStringLiteral("—");
    return QStringLiteral("In use · ") + usage->driverNameSnapshot;
}

// Defects come first, then the levels, then the mileage; a dash stands in when there is nothing to
// list.
QString indicatorsText(const Vehicle &vehicle, const VehiclesBoardData &data)
{
    QStringList parts;
    const int defects = data.openDefectCountByVehicleId.value(vehicle.id);
    if (defects > 0)
        parts.append(defectCountText(defects));
    appendLevels(parts, vehicle, data);
    if (const auto mileage = mileageText(vehicle))
        parts.append(*mileage);
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(QStringLiteral(" · "));
}

// Empty when the vehicle has neither a nickname nor a type; a nickname of blanks counts as none.
QString cardSubtitle(const Vehicle &vehicle)
{
    QStringList parts;
    const QString nickname = vehicle.nickname.value_or(QString()).trimmed();
    if (!nickname.isEmpty())
        parts.append(nickname);
    if (vehicle.vehicleType)
        parts.append(VehicleTypeX::label(*vehicle.vehicleType));
    return parts.join(QStringLiteral(" · "));
}

// Unlike indicatorsText(), this puts the mileage before the levels and returns an empty string,
// not a dash, when nothing applies. An inactive vehicle with two open defects and no other data
// reads "Inactive · 2 defects".
QString cardDetailText(const Vehicle &vehicle, const VehiclesBoardData &data)
{
    QStringList parts;
    if (!vehicle.isActive)
        parts.append(QStringLiteral("Inactive"));
    const auto usage = data.activeUsageByVehicleId.constFind(vehicle.id);
    if (usage != data.activeUsageByVehicleId.cend())
        parts.append(QStringLiteral("In use · ") + usage->driverNameSnapshot);
    const int defects = data.openDefectCountByVehicleId.value(vehicle.id);
    if (defects > 0)
        parts.append(defectCountText(defects, QStringLiteral("defect")));
    if (const auto mileage = mileageText(vehicle))
        parts.append(*mileage);
    appendLevels(parts, vehicle, data);
    return parts.join(QStringLiteral(" · "));
}

// With nothing shown the line falls back to the total: 0 of 12 gives "12 vehicles", 3 of 12 gives
// "3 of 12 vehicles", 1 of 1 gives "1 vehicle". It is empty only when both are zero or less.
QString countLine(int shown, int total)
{
    const int count = shown > 0 ? shown : total;
    if (count <= 0)
        return {};
    if (shown > 0 && shown != total)
        return QStringLiteral("%1 of %2 vehicles").arg(shown).arg(total);
    return QStringLiteral("%1 vehicle%2")
        .arg(count)
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

// equipmentOrder() inserts this list whole, so a change of order here also changes the order in
// equipmentText().
const QStringList &commonEquipmentKeys()
{
    namespace k = VehicleFeatureKeys;
    static const QStringList keys{k::beacon,
                                  k::racking,
                                  k::ticketMachine,
                                  k::destinationDisplay,
                                  k::toilet,
                                  k::luggageCompartments,
                                  k::emergencyRoofHatch,
                                  k::emergencyExitHammer,
                                  k::heightMarker,
                                  k::ancillaryEquipment,
                                  k::batteryAccessible,
                                  k::alternativeFuelSystem,
                                  k::towBar};
    return keys;
}

const QStringList &equipmentOrder()
{
    namespace k = VehicleFeatureKeys;
    // The lambda joins the three parts once, on first use: 3 accessibility keys, the 13 common
    // ones and 8 more, 24 in all.
    static const QStringList order = [] {
        QStringList keys{k::accessibilityEquipment, k::wheelchairRamp, k::wheelchairLift};
        keys += commonEquipmentKeys();
        keys += QStringList{k::spareTyre,          k::dualRearTyres,  k::curtainSider,
                            k::dropSides,          k::cageBody,       k::adBlueEquipped,
                            k::adBlueNoLevelGauge, k::electricVehicle};
        return keys;
    }();
    return order;
}

// Walks the fixed order and not the vehicle's own features, so two vehicles with the same
// equipment read alike. A feature whose key is missing from equipmentOrder() does not appear, even
// when it is set.
QString equipmentText(const VehicleFeatures &features)
{
    QStringList labels;
    for (const QString &key : equipmentOrder()) {
        if (features.has(key))
            labels.append(VehicleFeatureKeys::labelFor(key));
    }
    return labels.isEmpty() ? QStringLiteral("—") : labels.join(QStringLiteral(", "));
}

} // namespace OfficeVehiclesRules
