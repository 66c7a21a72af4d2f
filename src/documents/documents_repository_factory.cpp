/*
 * Builds the Supabase-backed repositories for documents, driver notes, driver compliance and the
 * compliance dashboard, handing each out through its abstract type so callers do not depend on the
 * backend. The caller owns the result.
 */
#include "backend/repository_factory.h"

#include "backend/supabase_storage_gateway.h"
#include "documents/supabase_company_document_repository.h"
#include "documents/supabase_compliance_dashboard_repository.h"
#include "documents/supabase_driver_compliance_repository.h"
#include "documents/supabase_driver_note_repository.h"

// RepositoryFactory's members for the documents repositories, declared with the others in
// backend/repository_factory.h.
std::unique_ptr<CompanyDocumentRepository>
RepositoryFactory::companyDocument(CompanyScope scope, QList<AppUser> drivers)
{
    // The one repository here that works in a scope chosen by the caller; the others take the
    // factory's ownScope(). It also receives a storage gateway of its own, and the driver list is
    // moved in rather than copied.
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

std::unique_ptr<ComplianceDashboardRepository> RepositoryFactory::complianceDashboard()
{
    return make<SupabaseComplianceDashboardRepository>(ownScope());
}
