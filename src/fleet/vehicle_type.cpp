#include "fleet/vehicle_type.h"

namespace VehicleTypeX {

const QList<VehicleType> &values()
{
    static const QList<VehicleType> all = {
        VehicleType::car,
        VehicleType::van,
        VehicleType::minibus,
        VehicleType::bus,
        VehicleType::doubleDeckerBus,
        VehicleType::coach,
        VehicleType::doubleDeckerCoach,
        VehicleType::rigidHgv,
        VehicleType::articulatedHgv,
        VehicleType::tractorUnit,
        VehicleType::trailer,
        VehicleType::electricBus,
        VehicleType::electricCoach,
    };
    return all;
}

QString name(VehicleType type)
{
    switch (type) {
    case VehicleType::car:
        return QStringLiteral("car");
    case VehicleType::van:
        return QStringLiteral("van");
    case VehicleType::minibus:
        return QStringLiteral("minibus");
    case VehicleType::bus:
        return QStringLiteral("bus");
    case VehicleType::doubleDeckerBus:
        return QStringLiteral("doubleDeckerBus");
    case VehicleType::coach:
        return QStringLiteral("coach");
    case VehicleType::doubleDeckerCoach:
        return QStringLiteral("doubleDeckerCoach");
    case VehicleType::rigidHgv:
        return QStringLiteral("rigidHgv");
    case VehicleType::articulatedHgv:
        return QStringLiteral("articulatedHgv");
    case VehicleType::tractorUnit:
        return QStringLiteral("tractorUnit");
    case VehicleType::trailer:
        return QStringLiteral("trailer");
    case VehicleType::electricBus:
        return QStringLiteral("electricBus");
    case VehicleType::electricCoach:
        return QStringLiteral("electricCoach");
    }
    return {};
}

QString label(VehicleType type)
{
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
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (VehicleType type : values()) {
        if (name(type) == trimmed)
            return type;
    }
    return std::nullopt;
}

} // namespace VehicleTypeX

namespace VehicleFuelTypeX {

const QList<VehicleFuelType> &values()
{
    static const QList<VehicleFuelType> all = {
        VehicleFuelType::diesel, VehicleFuelType::petrol, VehicleFuelType::electric,
        VehicleFuelType::hybrid, VehicleFuelType::other,
    };
    return all;
}

QString name(VehicleFuelType type)
{
    switch (type) {
    case VehicleFuelType::diesel:
        return QStringLiteral("diesel");
    case VehicleFuelType::petrol:
        return QStringLiteral("petrol");
    case VehicleFuelType::electric:
        return QStringLiteral("electric");
    case VehicleFuelType::hybrid:
        return QStringLiteral("hybrid");
    case VehicleFuelType::other:
        return QStringLiteral("other");
    }
    return {};
}

QString label(VehicleFuelType type)
{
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

std::optional<VehicleFuelType> tryParse(const std::optional<QString> &text)
{
    const QString value = text.value_or(QString()).trimmed().toLower();
    if (value.isEmpty())
        return std::nullopt;
    // Office staff type this freely, so the keyword tests come first; electric is tested
    // before hybrid so that "hybrid electric" reads as electric.
    if (value == QLatin1String("ev") || value.contains(QLatin1String("electric")))
        return VehicleFuelType::electric;
    if (value.contains(QLatin1String("hybrid")))
        return VehicleFuelType::hybrid;
    if (value.contains(QLatin1String("diesel")))
        return VehicleFuelType::diesel;
    if (value.contains(QLatin1String("petrol")) || value.contains(QLatin1String("gasoline")))
        return VehicleFuelType::petrol;
    if (value == QLatin1String("other"))
        return VehicleFuelType::other;
    for (VehicleFuelType type : values()) {
        if (value == label(type).toLower() || value == name(type))
            return type;
    }
    return VehicleFuelType::other;
}

} // namespace VehicleFuelTypeX
