#include "backend/repository_factory.h"

#include "availability/supabase_driver_availability_repository.h"
#include "availability/supabase_work_availability_repository.h"

// RepositoryFactory's members for the availability repositories, declared with the others in
// backend/repository_factory.h.
std::unique_ptr<DriverAvailabilityRepository> RepositoryFactory::driverAvailability()
{
    return make<SupabaseDriverAvailabilityRepository>(ownScope());
}

std::unique_ptr<WorkAvailabilityRepository> RepositoryFactory::workAvailability()
{
    return make<SupabaseWorkAvailabilityRepository>(ownScope());
}
