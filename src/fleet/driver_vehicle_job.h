#pragma once

#include <QString>
#include <optional>

#include "fleet/level_readings.h"
#include "platform/time/date_time.h"

enum class DriverVehicleJobKind { cleaning, runOut };
enum class DriverVehicleJobStatus { open, completed, cancelled };

// Exactly "run_out" is a run-out; any other text, or none, is a cleaning job.
DriverVehicleJobKind driverVehicleJobKindFromString(const std::optional<QString> &text);
QString driverVehicleJobKindWireValue(DriverVehicleJobKind kind);
// Exactly "completed" or "cancelled"; anything else is still open.
DriverVehicleJobStatus driverVehicleJobStatusFromString(const std::optional<QString> &text);
QString driverVehicleJobStatusWireValue(DriverVehicleJobStatus status);

// A job the office allocates to a driver on one vehicle: cleaning it, or taking it out on a
// run-out with start and end readings and an optional later clock-out elsewhere.
struct DriverVehicleJob
{
    QString id; // empty when the backend gives none
    QString companyId; // likewise for the three ids below
    QString driverId;
    QString vehicleId;
    DriverVehicleJobKind kind = DriverVehicleJobKind::cleaning;
    DriverVehicleJobStatus status = DriverVehicleJobStatus::open;
    std::optional<QString> notes;
    std::optional<platform::DateTime> dueAt;
    std::optional<platform::DateTime> startedAt;
    std::optional<double> startMileage;
    std::optional<FuelLevelReading> startFuelLevel;
    std::optional<AdBlueLevelReading> startAdBlueLevel;
    std::optional<double> endMileage;
    std::optional<FuelLevelReading> endFuelLevel;
    std::optional<AdBlueLevelReading> endAdBlueLevel;
    std::optional<platform::DateTime> completedAt;
    std::optional<QString> completedNotes;
    std::optional<platform::DateTime> cancelledAt;
    std::optional<QString> createdBy;
    platform::DateTime createdAt;
    std::optional<QString> vehicleRegistration;
    std::optional<QString> driverDisplayName;
    // Run-outs only: how long after the end the driver may still clock out, and where.
    std::optional<int> clockOutExtendMinutes;
    std::optional<double> clockOutLatitude;
    std::optional<double> clockOutLongitude;
    std::optional<double> clockOutRadiusMetres;
    std::optional<QString> clockOutZoneId;
    std::optional<QString> jobTypeId;
    std::optional<QString> jobTypeName;

    // The trimmed registration, else "Vehicle".
    QString vehicleLabel() const;
    // The trimmed display name, else "Driver".
    QString driverLabel() const;
    // "Clean <vehicle>", "<job name> · <vehicle>" or "Run out · <vehicle>".
    QString taskTitle() const;

    bool operator==(const DriverVehicleJob &) const = default;
};
