/*
 * Builds the comms repositories, handing each Supabase implementation to the caller as a uniquely
 * owned pointer to its general repository type. They differ in where the company scope comes from.
 */
#include "backend/repository_factory.h"

#include "comms/supabase_alert_repository.h"
#include "comms/supabase_announcement_repository.h"
#include "comms/supabase_driver_notification_repository.h"
#include "comms/supabase_office_broadcast_repository.h"
#include "comms/supabase_office_notification_settings_repository.h"

// RepositoryFactory's members for the comms repositories, declared with the others in
// backend/repository_factory.h.
std::unique_ptr<AnnouncementRepository> RepositoryFactory::announcements()
{
    // The caller passes no scope, so the factory supplies ownScope().
    return make<SupabaseAnnouncementRepository>(ownScope());
}

std::unique_ptr<OfficeBroadcastRepository> RepositoryFactory::officeBroadcast()
{
    return make<SupabaseOfficeBroadcastRepository>();
}

std::unique_ptr<OfficeNotificationSettingsRepository>
RepositoryFactory::officeNotificationSettings(CompanyScope scope)
{
    // The scope arrives by value and is moved on, so it must not be read after this line; the
    // alert and driver notification members do the same.
    return make<SupabaseOfficeNotificationSettingsRepository>(std::move(scope));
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
