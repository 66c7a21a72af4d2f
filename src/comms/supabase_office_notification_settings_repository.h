/*
 * Declares the office notification settings repository. Settings are loaded and saved whole for
 * the company given by the scope, and a test notification is requested and then followed through
 * separate calls.
 */
#pragma once

#include "backend/company_scope.h"
#include "comms/office_notification_settings_repository.h"

class SupabaseOfficeNotificationSettingsRepository final
    : public OfficeNotificationSettingsRepository
{
public:
    explicit SupabaseOfficeNotificationSettingsRepository(CompanyScope scope);

    QCoro::Task<OfficeNotificationSettings> getSettings() override;
    QCoro::Task<OfficeNotificationSettings>
    saveSettings(OfficeNotificationSettings settings) override;
    // A yes-or-no hint only: false may also mean that the check could not be made.
    QCoro::Task<bool> hasActivePushTokenForCurrentUser() override;
    QCoro::Task<NotificationTestResult>
    requestTestNotification(NotificationChannel channel) override;
    QCoro::Task<NotificationTestStatus> getTestNotificationStatus(NotificationChannel channel,
                                                                  QString outboxId) override;

private:
    // An object answer as it is; anything else an empty object.
    static Json _parseRpcMap(const Json &result);

    CompanyScope m_scope;
};
