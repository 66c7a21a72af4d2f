/*
 * Builds the Supabase repositories for walkaround checks and defects, handing each to the caller
 * as its sole owner; the company scope is moved in, and each defect repository gets a storage
 * gateway of its own.
 */
#include "backend/repository_factory.h"

#include "backend/supabase_storage_gateway.h"
#include "checks/supabase_defect_repository.h"
#include "checks/supabase_walkaround_check_repository.h"

// RepositoryFactory's members for the checks repositories, declared with the others in
// backend/repository_factory.h.
std::unique_ptr<WalkaroundCheckRepository> RepositoryFactory::walkaroundCheck(CompanyScope scope)
{
    return make<SupabaseWalkaroundCheckRepository>(std::move(scope));
}

std::unique_ptr<DefectRepository> RepositoryFactory::defect(CompanyScope scope)
{
    return make<SupabaseDefectRepository>(std::move(scope),
                                          std::make_unique<SupabaseStorageGateway>());
}
