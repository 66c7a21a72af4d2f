#include "backend/repository_factory.h"

#include "backend/supabase_realtime_gateway.h"
#include "backend/supabase_storage_gateway.h"
#include "devices/supabase_company_device_repository.h"
#include "devices/supabase_device_token_repository.h"
#include "documents/supabase_company_document_repository.h"
#include "documents/supabase_driver_compliance_repository.h"
#include "documents/supabase_driver_note_repository.h"
#include "fleet/supabase_vehicle_repository.h"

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

std::unique_ptr<CompanyDeviceRepository> RepositoryFactory::companyDevice()
{
    return make<SupabaseCompanyDeviceRepository>(ownScope());
}

std::unique_ptr<DeviceTokenRepository> RepositoryFactory::deviceToken(CompanyScope)
{
    return make<SupabaseDeviceTokenRepository>();
}

std::unique_ptr<CompanyDocumentRepository>
RepositoryFactory::companyDocument(CompanyScope scope, QList<AppUser> drivers)
{
    return make<SupabaseCompanyDocumentRepository>(
        std::move(scope), std::make_unique<SupabaseStorageGateway>(), std::move(drivers));
}

std::unique_ptr<DriverNoteRepository> RepositoryFactory::driverNotes()
{
    return make<SupabaseDriverNoteRepository>(ownScope());
}

std::unique_ptr<DriverComplianceRepository> RepositoryFactory::driverCompliance()
{
    return make<SupabaseDriverComplianceRepository>(ownScope());
}
