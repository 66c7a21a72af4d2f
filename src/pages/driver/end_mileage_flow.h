#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "checks/check_service.h"
#include "fleet/driver_vehicle_job.h"
#include "fleet/level_readings.h"
#include "fleet/shift_vehicle_usage.h"
#include "fleet/shift_vehicle_usage_service.h"
#include "fleet/vehicle.h"
#include "fleet/vehicle_service.h"
#include "workplace/company.h"

// What the end-mileage dialog answers.
struct EndMileageReading
{
    double mileage = 0;
    FuelLevelReading fuelLevel = FuelLevelReading::empty;
    AdBlueLevelReading adblueLevel = AdBlueLevelReading::na;
    bool overrideConfirmed = false;
    std::optional<QString> overrideReason{};
};

// The driver a driver-side action acts for. One rule for every walkaround flow:
// CompanyScope::currentDriverId.
class AbandonedEndOfUse
{
public:
    AbandonedEndOfUse() = delete;

    static QString currentDriverId();

    // A check of a vehicle another driver left in use: closes that use with the check's
    // readings (only where the company asks for end readings; otherwise the vehicle is in use)
    // and starts this driver's use on the shift. The new use's id, or none without a shift.
    static QCoro::Task<std::optional<QString>>
    closePriorAndStartUsage(bool restricted, std::optional<AdBlueLevelReading> adblueLevel,
                            CheckService checks, Company company, QString driverId,
                            QString driverName, std::optional<FuelLevelReading> fuelLevel,
                            double mileage, QString shiftId, ShiftVehicleUsageService usages,
                            Vehicle vehicle);
};

// Ends the driver's vehicle use with its end readings. The dialog is the caller's (this layer
// shows no widgets): it is asked for the readings of the use and answers none when the driver
// backs out.
class EndMileageFlow
{
public:
    EndMileageFlow() = delete;

    using AskReadings = std::function<QCoro::Task<std::optional<EndMileageReading>>(
        ShiftVehicleUsage usage, Vehicle vehicle)>;

    // True when the caller may go on, false when the driver backed out or the page went.
    static QCoro::Task<bool>
    completeIfRequired(Company company, QPointer<QObject> context, AskReadings ask,
                       ShiftVehicleUsageService usages, VehicleService vehicles,
                       std::optional<CheckService> checks = std::nullopt,
                       bool forceMileagePrompt = false,
                       std::optional<QString> skipIfVehicleId = std::nullopt);

    // The driver home's end of use: the readings are asked for whatever the company's setting.
    static QCoro::Task<bool> completeEndOfUse(CheckService checks, Company company,
                                              QPointer<QObject> context, AskReadings ask,
                                              ShiftVehicleUsageService usages,
                                              VehicleService vehicles);
    // Clock-out: with keepUsage nothing is ended; where the company asks for end readings the
    // full flow runs, otherwise the active use ends without a mileage. False when the driver
    // backed out.
    static QCoro::Task<bool> completeOnClockOut(CheckService checks, Company company,
                                                QPointer<QObject> context, AskReadings ask,
                                                bool keepUsage, ShiftVehicleUsageService usages,
                                                VehicleService vehicles);

    // Where the vehicle record cannot be had: the vehicle as the use names it.
    static Vehicle fallbackVehicle(const ShiftVehicleUsage &usage);
    // The readings record of an ended use, as the check service saves or attaches it.
    static WalkaroundCheck readingsRecord(const ShiftVehicleUsage &usage, const Vehicle &vehicle,
                                          const QString &driverId, const QString &driverName,
                                          const EndMileageReading &reading);
};

// After a use with a check, the end-of-use cleaning job when the company wants one.
class EndOfUseCleaning
{
public:
    EndOfUseCleaning() = delete;

    // None when not wanted; never fails.
    static QCoro::Task<std::optional<DriverVehicleJob>>
    tryAllocate(ShiftVehicleUsage usage, std::optional<Company> company = std::nullopt);
};
