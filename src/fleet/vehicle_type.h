#pragma once

#include <QList>
#include <QString>
#include <optional>

// The kind of vehicle; it decides which checklist a driver runs. The wire value of each value
// is its name exactly.
enum class VehicleType {
    car,
    van,
    minibus,
    bus,
    doubleDeckerBus,
    coach,
    doubleDeckerCoach,
    rigidHgv,
    articulatedHgv,
    tractorUnit,
    trailer,
    electricBus,
    electricCoach,
};

namespace VehicleTypeX {
// Every value, in declaration order.
const QList<VehicleType> &values();
QString name(VehicleType type);
QString label(VehicleType type);
// Trimmed, then an exact, case-sensitive match of a name; no fallback type.
std::optional<VehicleType> tryParse(const std::optional<QString> &text);
} // namespace VehicleTypeX

// How a vehicle's free-text fuel type is understood.
enum class VehicleFuelType {
    diesel,
    petrol,
    electric,
    hybrid,
    other,
};

namespace VehicleFuelTypeX {
const QList<VehicleFuelType> &values();
QString name(VehicleFuelType type);
QString label(VehicleFuelType type);
// Null only for blank text; text that matches nothing reads as other.
std::optional<VehicleFuelType> tryParse(const std::optional<QString> &text);
} // namespace VehicleFuelTypeX
