#pragma once

#include <QList>
#include <memory>

#include "backend/company_scope.h"
#include "workplace/app_user.h"

class CompanyDeviceRepository;
class DeviceTokenRepository;
class RealtimeGateway;
class AlertRepository;
class StorageGateway;
class VehicleRepository;
class AttendanceRepository;
class PresenceEvidenceRepository;
class DepotRepository;
class DepotVerificationZoneRepository;
class CompanyRepository;
class UserRepository;
class AnnouncementRepository;
class OfficeBroadcastRepository;
class OfficeNotificationSettingsRepository;
class CompanyDocumentRepository;
class DriverNoteRepository;
class DriverComplianceRepository;
class ShiftRepository;
class RotaWeekRepository;
class ShiftTemplateRepository;
class DriverAvailabilityRepository;
class CompanyClock;

class IncidentRepository;
class VehicleDocumentRepository;
class MaintenanceRepository;
class DriverVehicleJobRepository;
class FleetUsageRepository;

class WalkaroundCheckRepository;
class DefectRepository;
class ShiftVehicleUsageRepository;

class DriverNotificationRepository;

class WorkAvailabilityRepository;
class ComplianceDashboardRepository;

// The only place where the backend implementations of the repository interfaces are built.
// Every member builds a new object (nothing is cached or shared); building touches neither the
// backend nor its client, so it succeeds before configuration and the first operation of the
// result fails with the client guard instead.
//
// A member takes the caller's scope ("given scope") or builds its own over the process-wide
// session. Adding a domain is one declaration here, beside a forward declaration of its
// interface, and its definition in its area's `<area>_repository_factory.cpp` (the backend sits
// below the areas and includes none of their implementations):
//     std::unique_ptr<UserRepository> RepositoryFactory::user(CompanyScope scope)
//     { return make<SupabaseUserRepository>(std::move(scope)); }
class RepositoryFactory
{
public:
    RepositoryFactory() = delete;

    // A new stateless storage gateway.
    static std::unique_ptr<StorageGateway> storage();
    // A new realtime gateway: disconnected, no subscriptions; its owner disposes of it.
    static std::unique_ptr<RealtimeGateway> realtime();
    static std::unique_ptr<VehicleRepository> vehicle(CompanyScope scope);
    // Over its own scope: the device screens run before and outside any workplace choice.
    static std::unique_ptr<CompanyDeviceRepository> companyDevice();
    // The scope is accepted and not kept: the repository takes the workplace and user per call.
    static std::unique_ptr<DeviceTokenRepository> deviceToken(CompanyScope scope);
    static std::unique_ptr<AttendanceRepository> attendance(CompanyScope scope);
    static std::unique_ptr<PresenceEvidenceRepository> presenceEvidence(CompanyScope scope);
    static std::unique_ptr<DepotRepository> depot(CompanyScope scope);
    static std::unique_ptr<DepotVerificationZoneRepository>
    depotVerificationZone(CompanyScope scope);
    static std::unique_ptr<CompanyRepository> company(CompanyScope scope);
    static std::unique_ptr<UserRepository> user(CompanyScope scope);
    static std::unique_ptr<AnnouncementRepository> announcements();
    // No scope: both operations name the workplace.
    static std::unique_ptr<OfficeBroadcastRepository> officeBroadcast();
    static std::unique_ptr<OfficeNotificationSettingsRepository>
    officeNotificationSettings(CompanyScope scope);
    // With a new storage gateway; the drivers are the workplace's active drivers as the caller
    // last loaded them (may be empty): who "all drivers" means, and the names in reports.
    static std::unique_ptr<CompanyDocumentRepository> companyDocument(CompanyScope scope,
                                                                      QList<AppUser> drivers);
    static std::unique_ptr<DriverNoteRepository> driverNotes();
    static std::unique_ptr<DriverComplianceRepository> driverCompliance();
    static std::unique_ptr<ShiftRepository> shift(CompanyScope scope);
    // The clock places each instant in its company week.
    static std::unique_ptr<RotaWeekRepository> rotaWeek(CompanyClock clock, CompanyScope scope);
    static std::unique_ptr<ShiftTemplateRepository> shiftTemplate(CompanyScope scope);
    // Over its own scope: it names the active workplace to the server functions, which scope the
    // data to it, and serves the office checks.
    static std::unique_ptr<DriverAvailabilityRepository> driverAvailability();

    // Over their own scope.
    static std::unique_ptr<IncidentRepository> incidents();
    static std::unique_ptr<VehicleDocumentRepository> vehicleDocuments();
    static std::unique_ptr<MaintenanceRepository> maintenance();
    static std::unique_ptr<FleetUsageRepository> fleetUsage();
    static std::unique_ptr<DriverVehicleJobRepository> driverVehicleJobs(CompanyScope scope);

    static std::unique_ptr<WalkaroundCheckRepository> walkaroundCheck(CompanyScope scope);
    // With a new storage gateway for the photos.
    static std::unique_ptr<DefectRepository> defect(CompanyScope scope);
    static std::unique_ptr<ShiftVehicleUsageRepository> shiftVehicleUsage(CompanyScope scope);
    static std::unique_ptr<AlertRepository> alert(CompanyScope scope);

    static std::unique_ptr<DriverNotificationRepository> driverNotification(CompanyScope scope);

    // Over their own scope: it names the active workplace to the server functions, which scope the
    // data to it, and serves the guards.
    static std::unique_ptr<WorkAvailabilityRepository> workAvailability();
    static std::unique_ptr<ComplianceDashboardRepository> complianceDashboard();

private:
    template <typename Implementation, typename... Arguments>
    static std::unique_ptr<Implementation> make(Arguments &&...arguments)
    {
        return std::make_unique<Implementation>(std::forward<Arguments>(arguments)...);
    }
    // The scope of a member that builds its own: over the process-wide session.
    static CompanyScope ownScope() { return CompanyScope(); }
};
