#include "backend/repository_factory.h"

#include "devices/supabase_company_device_repository.h"
#include "devices/supabase_device_token_repository.h"

// RepositoryFactory's members for the devices repositories, declared with the others in
// backend/repository_factory.h.
std::unique_ptr<CompanyDeviceRepository> RepositoryFactory::companyDevice()
{
    return make<SupabaseCompanyDeviceRepository>(ownScope());
}

std::unique_ptr<DeviceTokenRepository> RepositoryFactory::deviceToken(CompanyScope)
{
    return make<SupabaseDeviceTokenRepository>();
}
