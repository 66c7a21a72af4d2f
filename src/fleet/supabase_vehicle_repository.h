#pragma once

#include "backend/company_scope.h"
#include "fleet/vehicle_repository.h"

// The vehicles table of the backend, over the caller's scope. Holds nothing else: the client and
// the workplace are looked up at the start of every call.
class SupabaseVehicleRepository final : public VehicleRepository
{
public:
    explicit SupabaseVehicleRepository(CompanyScope scope);

    QCoro::Task<QList<Vehicle>> getVehicles() override;
    QCoro::Task<QList<Vehicle>> getActiveVehicles() override;
    QCoro::Task<QList<Vehicle>> getDriverSelectableVehicles() override;
    QCoro::Task<std::optional<Vehicle>> getVehicleById(QString vehicleId) override;
    QCoro::Task<Vehicle> saveVehicle(Vehicle vehicle) override;
    QCoro::Task<Vehicle> setOperationalStatus(VehicleOperationalStatus status,
                                              QString vehicleId) override;
    QCoro::Task<> setVehicleActive(bool isActive, QString vehicleId) override;

private:
    CompanyScope m_scope;
};
