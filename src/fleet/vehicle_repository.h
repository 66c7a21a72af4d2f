#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/vehicle.h"

// The active workplace's vehicles. Reads let the backend's own failure through; writes fail with
// a StateError carrying the sentence the screens show. Every operation first needs an active
// workplace and fails with "No active workplace selected." before any traffic otherwise.
class VehicleRepository
{
public:
    virtual ~VehicleRepository() = default;

    // Active and inactive, by registration.
    virtual QCoro::Task<QList<Vehicle>> getVehicles() = 0;
    // Active only, by registration.
    virtual QCoro::Task<QList<Vehicle>> getActiveVehicles() = 0;
    // The active vehicles a driver may take out: restricted ones stay, out-of-service ones go.
    virtual QCoro::Task<QList<Vehicle>> getDriverSelectableVehicles() = 0;
    // None for the empty id (without asking for the workplace) and for an id not of this
    // workplace.
    virtual QCoro::Task<std::optional<Vehicle>> getVehicleById(QString vehicleId) = 0;
    // Inserts a vehicle whose id is empty, otherwise updates every column of it within the
    // workplace (the latest mileage only when the record has one); answers the stored row.
    virtual QCoro::Task<Vehicle> saveVehicle(Vehicle vehicle) = 0;
    virtual QCoro::Task<Vehicle> setOperationalStatus(VehicleOperationalStatus status,
                                                      QString vehicleId)
        = 0;
    virtual QCoro::Task<> setVehicleActive(bool isActive, QString vehicleId) = 0;
};
