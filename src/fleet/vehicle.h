#pragma once

#include <QString>
#include <optional>

#include "fleet/odometer_unit.h"
#include "fleet/vehicle_features.h"
#include "fleet/vehicle_type.h"
#include "platform/time/date_time.h"

// The office's verdict on whether a vehicle may be driven. Wire value = the name. Restricted
// vehicles may be used after the driver confirms; out-of-service ones are never offered.
enum class VehicleOperationalStatus {
    available,
    restricted,
    outOfService,
};

namespace VehicleOperationalStatusX {
QString name(VehicleOperationalStatus status);
} // namespace VehicleOperationalStatusX

// Exact match of a name; anything else, and no text, is available.
VehicleOperationalStatus vehicleOperationalStatusFromString(const std::optional<QString> &text);

// A fleet asset of one workplace.
struct Vehicle
{
    QString id; // empty for a vehicle not yet saved
    QString registration; // trimmed and upper-case when stored
    QString companyId;
    std::optional<QString> make;
    std::optional<QString> model;
    std::optional<QString> nickname;
    bool isActive = true;
    VehicleOperationalStatus operationalStatus = VehicleOperationalStatus::available;
    std::optional<QString> vin;
    std::optional<int> year;
    // Free text; the office editor stores a VehicleFuelType label.
    std::optional<QString> fuelType;
    std::optional<platform::DateTime> motExpiry; // date-only, UTC midnight
    std::optional<platform::DateTime> serviceDueDate; // date-only, UTC midnight
    std::optional<int> serviceDueMileage;
    std::optional<QString> photoUrl;
    std::optional<QString> profileNotes;
    std::optional<double> latestMileage; // in odometerUnit, tenths allowed
    OdometerUnit odometerUnit = OdometerUnit::km;
    std::optional<VehicleType> vehicleType;
    VehicleFeatures features;
    // Null means the vehicle type's default checklist.
    std::optional<QString> checklistTemplateId;

    struct Changes
    {
        std::optional<QString> id{};
        std::optional<QString> companyId{};
        std::optional<bool> isActive{};
        std::optional<VehicleOperationalStatus> operationalStatus{};
        std::optional<QString> checklistTemplateId{};
        // Wins over checklistTemplateId.
        bool clearChecklistTemplateId = false;
    };
    // Only the fields of Changes can change; everything else is carried over.
    Vehicle copyWith(const Changes &changes) const;

    bool operator==(const Vehicle &other) const = default;
};
