#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

enum class DriverVehicleAvailabilityKind {
    vehicleUnavailable, // the fallback
    safetyCriticalDefect,
    vehicleCleared,
    maintenanceScheduled,
};

DriverVehicleAvailabilityKind
driverVehicleAvailabilityKindFromString(const std::optional<QString> &text);

// A notice to drivers about a vehicle ("Vehicle updates").
struct DriverVehicleAvailability
{
    QString vehicleId;
    QString registration;
    DriverVehicleAvailabilityKind kind = DriverVehicleAvailabilityKind::vehicleUnavailable;
    QString message; // the sentence shown
    platform::DateTime occurredAt;
    bool highlight = false; // shown bold in the error colour
    std::optional<platform::DateTime> checkedAt;

    bool operator==(const DriverVehicleAvailability &) const = default;
};
