#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "comms/notification_test.h"
#include "comms/office_broadcast_result.h"
#include "comms/office_notification_settings.h"

// The workplace's missed-attendance notification settings, checked before they are saved.
class OfficeNotificationSettingsService
{
public:
    explicit OfficeNotificationSettingsService(CompanyScope scope = CompanyScope());

    QCoro::Task<OfficeNotificationSettings> load();
    // Fails with a StateError carrying the validator's sentence before anything is sent.
    QCoro::Task<OfficeNotificationSettings> save(OfficeNotificationSettings settings);
    QCoro::Task<NotificationTestResult> requestTestNotification(NotificationChannel channel);
    QCoro::Task<NotificationTestStatus> getTestNotificationStatus(NotificationChannel channel,
                                                                  QString outboxId);
    QCoro::Task<bool> hasActivePushTokenForCurrentUser();

private:
    CompanyScope m_scope;
};

// One message to every active driver of the workplace.
class OfficeBroadcastService
{
public:
    explicit OfficeBroadcastService(CompanyScope scope = CompanyScope());

    QCoro::Task<int> countActiveDrivers();
    // The caller keeps one key until a send succeeds, so a retry after a failure is answered as
    // a replay of a send that did reach the drivers rather than sent twice.
    QCoro::Task<OfficeBroadcastResult> sendBroadcast(QString idempotencyKey, QString message);

private:
    CompanyScope m_scope;
};
