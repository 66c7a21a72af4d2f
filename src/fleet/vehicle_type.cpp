/*
 * Gives vehicle types and fuel types their wire names, display labels and parsers. One table per
 * enum supplies both the list of values and the names, while the labels come from switches and are
 * for display only. The parsers differ on purpose: a vehicle type must match its name in the
 * table, whereas a fuel type is worked out from keywords in free text.
 */
#include "fleet/vehicle_type.h"

#include "backend/wire_value_table.h"

namespace {

// The order of the rows is the order values() gives, so it has to follow the enum's declaration. A
// type without a row would be missing from that list and could not be parsed.
constexpr WireValue<VehicleType> kVehicleTypeWire[] = {
    {VehicleType::car, "car"},
    {VehicleType::van, "van"},
    {VehicleType::minibus, "minibus"},
    {VehicleType::bus, "bus"},
    {VehicleType::doubleDeckerBus, "doubleDeckerBus"},
    {VehicleType::coach, "coach"},
    {VehicleType::doubleDeckerCoach, "doubleDeckerCoach"},
    {VehicleType::rigidHgv, "rigidHgv"},
    {VehicleType::articulatedHgv, "articulatedHgv"},
    {VehicleType::tractorUnit, "tractorUnit"},
    {VehicleType::trailer, "trailer"},
    {VehicleType::electricBus, "electricBus"},
    {VehicleType::electricCoach, "electricCoach"},
};

constexpr WireValue<VehicleFuelType> kVehicleFuelTypeWire[] = {
    {VehicleFuelType::diesel, "diesel"},     {VehicleFuelType::petrol, "petrol"},
    {VehicleFuelType::electric, "electric"}, {VehicleFuelType::hybrid, "hybrid"},
    {VehicleFuelType::other, "other"},
};

} // namespace

namespace VehicleTypeX {

const QList<VehicleType> &values()
{
    // Built from the table on the first call and then shared, so the returned reference stays
    // valid for later use.
    static const QList<VehicleType> all = wireTableValues(kVehicleTypeWire);
    return all;
}

QString name(VehicleType type)
{
    return wireTableText(kVehicleTypeWire, type);
}

QString label(VehicleType type)
{
    // There is no default case, which lets the compiler warn when a new type has no label. The
    // empty text after the switch is reached only by a value outside the enum.
    switch (type) {
    case VehicleType::car:
        return QStringLiteral("Car");
    case VehicleType::van:
        return QStringLiteral("Van");
    case VehicleType::minibus:
        return QStringLiteral("Minibus");
    case VehicleType::bus:
        return QStringLiteral("Bus");
    case VehicleType::doubleDeckerBus:
        return QStringLiteral("Double decker bus");
    case VehicleType::coach:
        return QStringLiteral("Coach");
    case VehicleType::doubleDeckerCoach:
        return QStringLiteral("Double decker coach");
    case VehicleType::rigidHgv:
        return QStringLiteral("Lorry / HGV");
    case VehicleType::articulatedHgv:
        return QStringLiteral("Articulated HGV");
    case VehicleType::tractorUnit:
        return QStringLiteral("Tractor unit");
    case VehicleType::trailer:
        return QStringLiteral("Trailer");
    case VehicleType::electricBus:
        return QStringLiteral("Electric bus");
    case VehicleType::electricCoach:
        return QStringLiteral("Electric coach");
    }
    return {};
}

std::optional<VehicleType> tryParse(const std::optional<QString> &text)
{
    // " van " gives van, but "Van" gives none.
    return wireTableMatch(kVehicleTypeWire, wireTextTrimmed(text));
}

} // namespace VehicleTypeX

namespace VehicleFuelTypeX {

const QList<VehicleFuelType> &values()
{
    static const QList<VehicleFuelType> all = wireTableValues(kVehicleFuelTypeWire);
    return all;
}

QString name(VehicleFuelType type)
{
    return wireTableText(kVehicleFuelTypeWire, type);
}

QString label(VehicleFuelType type)
{
    // As with the vehicle types, a default case would silence the warning about a missing label.
    switch (type) {
    case VehicleFuelType::diesel:
        return QStringLiteral("Diesel");
    case VehicleFuelType::petrol:
        return QStringLiteral("Petrol");
    case VehicleFuelType::electric:
        return QStringLiteral("Electric");
    case VehicleFuelType::hybrid:
        return QStringLiteral("Hybrid");
    case VehicleFuelType::other:
        return QStringLiteral("Other");
    }
    return {};
}

// Works on trimmed, lower-case text and takes the first keyword that fits, so the order of the
// tests decides mixed descriptions. "ev" counts only as the whole text, since as a fragment it
// could turn up inside other words.
std::optional<VehicleFuelType> tryParse(const std::optional<QString> &text)
{
    // A missing text becomes an empty one, so null, "" and "   " all leave by the same early
    // return.
    const QString value = text.value_or(QString()).trimmed().toLower();
    if (value.isEmpty())
        return std::nullopt;
    // Office staff type this freely, so the keyword tests come first; electric is tested
    // before hybrid so that "hybrid electric" reads as electric.
    if (value == QLatin1String("ev") || value.contains(QLatin1String("electric")))
        return VehicleFuelType::electric;
    // Tested before diesel and petrol, so "Diesel hybrid" reads as hybrid.
    if (value.contains(QLatin1String("hybrid")))
        return VehicleFuelType::hybrid;
    // Text naming both fuels, such as "petrol/diesel", reads as diesel because this test comes
    // first.
    if (value.contains(QLatin1String("diesel")))
        return VehicleFuelType::diesel;
    if (value.contains(QLatin1String("petrol")) || value.contains(QLatin1String("gasoline")))
        return VehicleFuelType::petrol;
    // Every other name holds its keyword, so what is left, "other" included, is other.
    return VehicleFuelType::other;
}

} // namespace VehicleFuelTypeX
