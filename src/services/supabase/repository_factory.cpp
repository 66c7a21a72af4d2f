/*
 * Pairs each repository or gateway interface with its Supabase implementation, so callers depend
 * on the interface alone and own what they get.
 */
#include "services/supabase/repository_factory.h"

#include "services/realtime/supabase_realtime_gateway.h"
#include "services/storage/supabase_storage_gateway.h"
#include "services/supabase/supabase_company_device_repository.h"
#include "services/supabase/supabase_device_token_repository.h"
#include "services/supabase/supabase_vehicle_repository.h"

std::unique_ptr<StorageGateway> RepositoryFactory::storage()
{
    return make<SupabaseStorageGateway>();
}

std::unique_ptr<RealtimeGateway> RepositoryFactory::realtime()
{
    return make<SupabaseRealtimeGateway>();
}

std::unique_ptr<VehicleRepository> RepositoryFactory::vehicle(CompanyScope scope)
{
    return make<SupabaseVehicleRepository>(std::move(scope));
}

// The scope comes from ownScope(), whereas vehicle() takes its caller's.
std::unique_ptr<CompanyDeviceRepository> RepositoryFactory::companyDevice()
{
    return make<SupabaseCompanyDeviceRepository>(ownScope());
}

// The scope parameter is unnamed because the repository is built without one.
std::unique_ptr<DeviceTokenRepository> RepositoryFactory::deviceToken(CompanyScope)
{
    return make<SupabaseDeviceTokenRepository>();
}
