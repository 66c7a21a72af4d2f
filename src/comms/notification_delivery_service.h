#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "comms/notification_delivery_diagnostic.h"
#include "comms/notification_test.h"

// The office's view of notification delivery: the latest attempts and test sends. Each call
// first requires an office profile in the session, so a driver is refused before anything is
// sent; backend failures reach the caller as the client raised them.
class NotificationDeliveryService
{
public:
    explicit NotificationDeliveryService(CompanyScope scope = CompanyScope());

    // The 50 latest; an answer that is not a list gives none.
    QCoro::Task<QList<NotificationDeliveryDiagnostic>> listDiagnostics() const;
    QCoro::Task<NotificationTestResult> requestTestPushForUser(QString targetUserId) const;
    QCoro::Task<NotificationTestResult> requestTestInAppNotification() const;
    // Without a target the backend evaluates every driver of the workplace.
    QCoro::Task<NotificationTestResult>
    requestTestEvaluateShiftReminders(std::optional<QString> targetUserId = std::nullopt) const;

private:
    CompanyScope m_scope;
};
