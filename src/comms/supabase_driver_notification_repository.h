/*
 * Declares the driver notification repository, in which some methods take a user id while the
 * company comes from the scope held by the instance.
 */
#pragma once

#include "backend/company_scope.h"
#include "comms/driver_notification_repository.h"

class SupabaseDriverNotificationRepository final : public DriverNotificationRepository
{
public:
    explicit SupabaseDriverNotificationRepository(CompanyScope scope);

    QCoro::Task<QList<DriverNotification>> getNotifications(QString userId, int limit,
                                                            bool unreadOnly) override;
    QCoro::Task<DriverNotification> markRead(QString notificationId) override;
    QCoro::Task<int> markAllRead(QString userId) override;
    QCoro::Task<DriverNotificationPreferences> getPreferences(QString userId) override;
    QCoro::Task<DriverNotificationPreferences>
    savePreferences(DriverNotificationPreferences preferences) override;
    QCoro::Task<> evaluateMyShiftReminders() override;
    QCoro::Task<> evaluateMyCheckOutReminders() override;

private:
    /* Asks the scope anew on each call instead of caching the id, so a query uses the company the
       scope gives at that moment. */
    QString _companyId() const { return m_scope.requiredCompanyId(); }

    CompanyScope m_scope;
};
