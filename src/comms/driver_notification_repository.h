#pragma once

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "comms/driver_notification.h"
#include "comms/driver_notification_preferences.h"

// The signed-in driver's in-app notifications and notice preferences in the active workplace.
class DriverNotificationRepository
{
public:
    virtual ~DriverNotificationRepository() = default;

    // Newest first, at most limit rows. Read failures reach the caller unmapped.
    virtual QCoro::Task<QList<DriverNotification>> getNotifications(QString userId, int limit,
                                                                    bool unreadOnly)
        = 0;
    virtual QCoro::Task<DriverNotification> markRead(QString notificationId) = 0;
    // How many the backend marked. The caller's id is accepted and not sent: the backend acts
    // on the signed-in caller.
    virtual QCoro::Task<int> markAllRead(QString userId) = 0;
    // The stored preferences, else the defaults for that user and workplace.
    virtual QCoro::Task<DriverNotificationPreferences> getPreferences(QString userId) = 0;
    virtual QCoro::Task<DriverNotificationPreferences>
    savePreferences(DriverNotificationPreferences preferences) = 0;
    // The backend creates whatever reminders are due for the caller.
    virtual QCoro::Task<> evaluateMyShiftReminders() = 0;
    virtual QCoro::Task<> evaluateMyCheckOutReminders() = 0;
};
