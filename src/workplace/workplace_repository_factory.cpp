#include "backend/repository_factory.h"

#include "workplace/supabase_company_repository.h"
#include "workplace/supabase_user_repository.h"

// RepositoryFactory's members for the workplace repositories, declared with the others in
// backend/repository_factory.h.
std::unique_ptr<CompanyRepository> RepositoryFactory::company(CompanyScope scope)
{
    return make<SupabaseCompanyRepository>(std::move(scope));
}

std::unique_ptr<UserRepository> RepositoryFactory::user(CompanyScope scope)
{
    return make<SupabaseUserRepository>(std::move(scope));
}
