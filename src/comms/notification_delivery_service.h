#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "comms/notification_delivery_diagnostic.h"
#include "comms/notification_test.h"

// The office's view of notification delivery: the latest attempts and test sends. Backend
// failures reach the caller as the client raised them.
class NotificationDeliveryService
{
public:
    // The 50 latest; an answer that is not a list gives none.
    QCoro::Task<QList<NotificationDeliveryDiagnostic>> listDiagnostics() const;
    QCoro::Task<NotificationTestResult> requestTestPushForUser(QString targetUserId) const;
    QCoro::Task<NotificationTestResult> requestTestInAppNotification() const;
    // Without a target the backend evaluates every driver of the workplace.
    QCoro::Task<NotificationTestResult>
    requestTestEvaluateShiftReminders(std::optional<QString> targetUserId = std::nullopt) const;
};
