#include "backend/repository_factory.h"

#include "maintenance/supabase_maintenance_repository.h"

// RepositoryFactory's members for the maintenance repositories, declared with the others in
// backend/repository_factory.h.
std::unique_ptr<MaintenanceRepository> RepositoryFactory::maintenance()
{
    return make<SupabaseMaintenanceRepository>(ownScope());
}
