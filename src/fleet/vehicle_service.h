#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "fleet/vehicle.h"

// The fleet list and vehicle records of the active workplace; each call builds its repository
// afresh, so a workplace switch takes effect on the next call. Failures pass through unchanged.
class VehicleService
{
public:
    explicit VehicleService(CompanyScope companyScope = CompanyScope());

    QCoro::Task<QList<Vehicle>> getVehicles();
    QCoro::Task<QList<Vehicle>> getActiveVehicles();
    QCoro::Task<QList<Vehicle>> getDriverSelectableVehicles();
    QCoro::Task<std::optional<Vehicle>> getVehicleById(QString vehicleId);
    QCoro::Task<> saveVehicle(Vehicle vehicle);
    QCoro::Task<Vehicle> setOperationalStatus(VehicleOperationalStatus status, QString vehicleId);
    QCoro::Task<> setVehicleActive(bool active, QString vehicleId);

private:
    CompanyScope m_scope;
};
