#include "backend/repository_factory.h"

#include "backend/supabase_realtime_gateway.h"
#include "backend/supabase_storage_gateway.h"
#include "comms/supabase_alert_repository.h"
#include "comms/supabase_announcement_repository.h"
#include "comms/supabase_office_broadcast_repository.h"
#include "comms/supabase_office_notification_settings_repository.h"
#include "devices/supabase_company_device_repository.h"
#include "devices/supabase_device_token_repository.h"
#include "documents/supabase_company_document_repository.h"
#include "documents/supabase_driver_compliance_repository.h"
#include "documents/supabase_driver_note_repository.h"
#include "fleet/supabase_vehicle_repository.h"
#include "workplace/supabase_company_repository.h"
#include "workplace/supabase_user_repository.h"

#include "attendance/supabase_attendance_repository.h"
#include "attendance/supabase_presence_evidence_repository.h"
#include "sites/supabase_depot_repository.h"
#include "sites/supabase_depot_verification_zone_repository.h"

#include "availability/supabase_driver_availability_repository.h"
#include "rota/supabase_rota_week_repository.h"
#include "rota/supabase_shift_repository.h"
#include "rota/supabase_shift_template_repository.h"

#include "fleet/supabase_driver_vehicle_job_repository.h"
#include "fleet/supabase_fleet_usage_repository.h"
#include "fleet/supabase_vehicle_document_repository.h"
#include "incidents/supabase_incident_repository.h"
#include "maintenance/supabase_maintenance_repository.h"

#include "checks/supabase_defect_repository.h"
#include "checks/supabase_walkaround_check_repository.h"
#include "fleet/supabase_shift_vehicle_usage_repository.h"

#include "comms/supabase_driver_notification_repository.h"

#include "availability/supabase_work_availability_repository.h"
#include "documents/supabase_compliance_dashboard_repository.h"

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

std::unique_ptr<AttendanceRepository> RepositoryFactory::attendance(CompanyScope scope)
{
    return make<SupabaseAttendanceRepository>(std::move(scope));
}

std::unique_ptr<PresenceEvidenceRepository> RepositoryFactory::presenceEvidence(CompanyScope scope)
{
    return make<SupabasePresenceEvidenceRepository>(std::move(scope));
}

std::unique_ptr<DepotRepository> RepositoryFactory::depot(CompanyScope scope)
{
    return make<SupabaseDepotRepository>(std::move(scope));
}

std::unique_ptr<DepotVerificationZoneRepository>
RepositoryFactory::depotVerificationZone(CompanyScope scope)
{
    return make<SupabaseDepotVerificationZoneRepository>(std::move(scope));
}

std::unique_ptr<CompanyRepository> RepositoryFactory::company(CompanyScope scope)
{
    return make<SupabaseCompanyRepository>(std::move(scope));
}

std::unique_ptr<UserRepository> RepositoryFactory::user(CompanyScope scope)
{
    return make<SupabaseUserRepository>(std::move(scope));
}

std::unique_ptr<AnnouncementRepository> RepositoryFactory::announcements()
{
    return make<SupabaseAnnouncementRepository>(ownScope());
}

std::unique_ptr<OfficeBroadcastRepository> RepositoryFactory::officeBroadcast()
{
    return make<SupabaseOfficeBroadcastRepository>();
}

std::unique_ptr<OfficeNotificationSettingsRepository>
RepositoryFactory::officeNotificationSettings(CompanyScope scope)
{
    return make<SupabaseOfficeNotificationSettingsRepository>(std::move(scope));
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

std::unique_ptr<ShiftRepository> RepositoryFactory::shift(CompanyScope scope)
{
    return make<SupabaseShiftRepository>(std::move(scope));
}

std::unique_ptr<RotaWeekRepository> RepositoryFactory::rotaWeek(CompanyClock clock,
                                                                CompanyScope scope)
{
    return make<SupabaseRotaWeekRepository>(std::move(clock), std::move(scope));
}

std::unique_ptr<ShiftTemplateRepository> RepositoryFactory::shiftTemplate(CompanyScope scope)
{
    return make<SupabaseShiftTemplateRepository>(std::move(scope));
}

std::unique_ptr<DriverAvailabilityRepository> RepositoryFactory::driverAvailability()
{
    return make<SupabaseDriverAvailabilityRepository>(ownScope());
}

std::unique_ptr<IncidentRepository> RepositoryFactory::incidents()
{
    return make<SupabaseIncidentRepository>(ownScope());
}

std::unique_ptr<VehicleDocumentRepository> RepositoryFactory::vehicleDocuments()
{
    return make<SupabaseVehicleDocumentRepository>(ownScope());
}

std::unique_ptr<MaintenanceRepository> RepositoryFactory::maintenance()
{
    return make<SupabaseMaintenanceRepository>(ownScope());
}

std::unique_ptr<FleetUsageRepository> RepositoryFactory::fleetUsage()
{
    return make<SupabaseFleetUsageRepository>(ownScope());
}

std::unique_ptr<DriverVehicleJobRepository> RepositoryFactory::driverVehicleJobs(CompanyScope scope)
{
    return make<SupabaseDriverVehicleJobRepository>(std::move(scope));
}

std::unique_ptr<WalkaroundCheckRepository> RepositoryFactory::walkaroundCheck(CompanyScope scope)
{
    return make<SupabaseWalkaroundCheckRepository>(std::move(scope));
}

std::unique_ptr<DefectRepository> RepositoryFactory::defect(CompanyScope scope)
{
    return make<SupabaseDefectRepository>(std::move(scope),
                                          std::make_unique<SupabaseStorageGateway>());
}

std::unique_ptr<ShiftVehicleUsageRepository>
RepositoryFactory::shiftVehicleUsage(CompanyScope scope)
{
    return make<SupabaseShiftVehicleUsageRepository>(std::move(scope));
}

std::unique_ptr<AlertRepository> RepositoryFactory::alert(CompanyScope scope)
{
    return make<SupabaseAlertRepository>(std::move(scope));
}

std::unique_ptr<DriverNotificationRepository>
RepositoryFactory::driverNotification(CompanyScope scope)
{
    return make<SupabaseDriverNotificationRepository>(std::move(scope));
}

std::unique_ptr<WorkAvailabilityRepository> RepositoryFactory::workAvailability()
{
    return make<SupabaseWorkAvailabilityRepository>(ownScope());
}

std::unique_ptr<ComplianceDashboardRepository> RepositoryFactory::complianceDashboard()
{
    return make<SupabaseComplianceDashboardRepository>(ownScope());
}
