/*
 * Passes each fleet request to a vehicle repository made for the service's company scope and hands
 * back its result. The service holds nothing but that scope: it caches no vehicles and does no
 * checking or filtering of its own. After an await the methods use only their own locals and
 * parameters.
 */
#include "fleet/vehicle_service.h"

#include "backend/repository_factory.h"
#include "fleet/vehicle_repository.h"

// Each coroutine keeps its repository alive across its own await.

VehicleService::VehicleService(CompanyScope companyScope)
    : m_scope(std::move(companyScope))
{ }

QCoro::Task<QList<Vehicle>> VehicleService::getVehicles()
{
    const auto repository = RepositoryFactory::vehicle(m_scope);
    const QList<Vehicle> vehicles = co_await repository->getVehicles();
    co_return vehicles;
}

QCoro::Task<QList<Vehicle>> VehicleService::getActiveVehicles()
{
    const auto repository = RepositoryFactory::vehicle(m_scope);
    const QList<Vehicle> vehicles = co_await repository->getActiveVehicles();
    co_return vehicles;
}

QCoro::Task<QList<Vehicle>> VehicleService::getDriverSelectableVehicles()
{
    const auto repository = RepositoryFactory::vehicle(m_scope);
    const QList<Vehicle> vehicles = co_await repository->getDriverSelectableVehicles();
    co_return vehicles;
}

// The id is taken by value so that the coroutine owns it while suspended; a reference could
// outlive the caller's string.
QCoro::Task<std::optional<Vehicle>> VehicleService::getVehicleById(QString vehicleId)
{
    const auto repository = RepositoryFactory::vehicle(m_scope);
    const std::optional<Vehicle> vehicle = co_await repository->getVehicleById(vehicleId);
    co_return vehicle;
}

// The stored row that the repository answers is dropped, so a caller who needs a new vehicle's id
// must read it back.
QCoro::Task<> VehicleService::saveVehicle(Vehicle vehicle)
{
    const auto repository = RepositoryFactory::vehicle(m_scope);
    co_await repository->saveVehicle(std::move(vehicle));
}

// Unlike saveVehicle, this hands on the vehicle the repository answers.
QCoro::Task<Vehicle> VehicleService::setOperationalStatus(VehicleOperationalStatus status,
                                                          QString vehicleId)
{
    const auto repository = RepositoryFactory::vehicle(m_scope);
    const Vehicle vehicle = co_await repository->setOperationalStatus(status, vehicleId);
    co_return vehicle;
}

QCoro::Task<> VehicleService::setVehicleActive(bool active, QString vehicleId)
{
    const auto repository = RepositoryFactory::vehicle(m_scope);
    co_await repository->setVehicleActive(active, vehicleId);
}
