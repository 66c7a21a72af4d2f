#include "backend/repository_factory.h"

#include "sites/supabase_depot_repository.h"
#include "sites/supabase_depot_verification_zone_repository.h"

// RepositoryFactory's members for the sites repositories, declared with the others in
// backend/repository_factory.h.
std::unique_ptr<DepotRepository> RepositoryFactory::depot(CompanyScope scope)
{
    return make<SupabaseDepotRepository>(std::move(scope));
}

std::unique_ptr<DepotVerificationZoneRepository>
RepositoryFactory::depotVerificationZone(CompanyScope scope)
{
    return make<SupabaseDepotVerificationZoneRepository>(std::move(scope));
}
