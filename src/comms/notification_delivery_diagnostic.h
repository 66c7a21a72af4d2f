#pragma once

#include <QString>
#include <optional>

#include "platform/json/json.h"
#include "platform/time/date_time.h"

// One delivery of the backend's notification queue, as the diagnostics page lists it.
struct NotificationDeliveryDiagnostic
{
    QString channel;
    QString title;
    QString status;
    int attemptCount = 0;
    std::optional<QString> lastError;
    bool hasActiveToken = false;
    std::optional<QString> id;
    std::optional<QString> recipientUserId;
    std::optional<QString> eventKey;
    std::optional<QString> providerFailureCode;
    std::optional<QString> sourceTable;
    std::optional<QString> sourceId;
    platform::DateTime createdAt;
    std::optional<platform::DateTime> processedAt;

    // The statuses are compared exactly: "pending", "failed" and "processing".
    bool isRetryEligible() const;

    // A non-number attempt_count is a TypeError; a missing or unreadable created_at is the epoch.
    static NotificationDeliveryDiagnostic fromMap(const Json &object);

    bool operator==(const NotificationDeliveryDiagnostic &) const = default;
};
