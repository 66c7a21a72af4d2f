#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "comms/notification_test.h"
#include "comms/office_notification_settings.h"

// The workplace's missed-attendance notification settings and the office's test messages.
class OfficeNotificationSettingsRepository
{
public:
    virtual ~OfficeNotificationSettingsRepository() = default;

    // The stored settings, or the defaults of a workplace without a row. Failures unmapped.
    virtual QCoro::Task<OfficeNotificationSettings> getSettings() = 0;
    // Replaces the workplace's one row and answers it as stored. Settings of another workplace
    // are refused before any request; every failure arrives as a StateError with the
    // write-error mapper's sentence.
    virtual QCoro::Task<OfficeNotificationSettings>
    saveSettings(OfficeNotificationSettings settings) = 0;
    // Whether the signed-in user has a phone of their workplace that can receive pushes. Never
    // fails: any failure answers false.
    virtual QCoro::Task<bool> hasActivePushTokenForCurrentUser() = 0;
    virtual QCoro::Task<NotificationTestResult> requestTestNotification(NotificationChannel channel)
        = 0;
    virtual QCoro::Task<NotificationTestStatus>
    getTestNotificationStatus(NotificationChannel channel, QString outboxId) = 0;
};
