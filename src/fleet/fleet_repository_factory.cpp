/*
 * Creates the Supabase implementations of the fleet repositories and returns them as their
 * abstract types, so callers need not know the concrete classes. The returned pointer gives the
 * caller sole ownership. Some members take the company scope from the caller, while the others use
 * the factory's ownScope().
 */
#include "backend/repository_factory.h"

#include "fleet/supabase_driver_vehicle_job_repository.h"
#include "fleet/supabase_fleet_usage_repository.h"
#include "fleet/supabase_shift_vehicle_usage_repository.h"
#include "fleet/supabase_vehicle_document_repository.h"
#include "fleet/supabase_vehicle_repository.h"

// RepositoryFactory's members for the fleet repositories, declared with the others in
// backend/repository_factory.h.
std::unique_ptr<VehicleRepository> RepositoryFactory::vehicle(CompanyScope scope)
{
    return make<SupabaseVehicleRepository>(std::move(scope));
}

std::unique_ptr<VehicleDocumentRepository> RepositoryFactory::vehicleDocuments()
{
    // The caller has no say in the scope here; ownScope() decides it.
    return make<SupabaseVehicleDocumentRepository>(ownScope());
}

std::unique_ptr<FleetUsageRepository> RepositoryFactory::fleetUsage()
{
    return make<SupabaseFleetUsageRepository>(ownScope());
}

std::unique_ptr<DriverVehicleJobRepository> RepositoryFactory::driverVehicleJobs(CompanyScope scope)
{
    // The parameter is already a copy, so it can be moved on.
    return make<SupabaseDriverVehicleJobRepository>(std::move(scope));
}

std::unique_ptr<ShiftVehicleUsageRepository>
RepositoryFactory::shiftVehicleUsage(CompanyScope scope)
{
    return make<SupabaseShiftVehicleUsageRepository>(std::move(scope));
}
