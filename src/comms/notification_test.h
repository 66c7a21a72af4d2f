#pragma once

#include <QString>
#include <optional>

#include "platform/json/json.h"
#include "platform/time/date_time.h"

// Wire value = the name.
enum class NotificationChannel {
    push,
    email,
    sms,
};

namespace NotificationChannelX {
QString name(NotificationChannel channel);
// Exact, case-sensitive match; none otherwise.
std::optional<NotificationChannel> maybeParse(const QString &text);
} // namespace NotificationChannelX

enum class NotificationDeliveryStatus {
    queued,
    sent,
    failed,
    stillQueued,
};

// "sent", "failed" and "still_queued"; anything else, and no text, is queued.
NotificationDeliveryStatus notificationDeliveryStatusFromString(const std::optional<QString> &text);

// The backend's answer to a request for a test message on one channel.
struct NotificationTestResult
{
    bool accepted = false;
    NotificationChannel channel = NotificationChannel::push;
    QString message;
    // Mostly hidden, as the backend writes it.
    std::optional<QString> destinationMasked;
    // The queue entry whose delivery can then be followed.
    std::optional<QString> outboxId;

    // A channel the answer does not name exactly is the one requested.
    static NotificationTestResult fromMap(const Json &object, NotificationChannel requested);

    bool operator==(const NotificationTestResult &) const = default;
};

// The delivery state of one test message. Only status and failureMessage drive behaviour.
struct NotificationTestStatus
{
    NotificationDeliveryStatus status = NotificationDeliveryStatus::queued;
    std::optional<QString> failureMessage;
    std::optional<NotificationChannel> channel;
    std::optional<QString> outboxId;
    std::optional<QString> destinationMasked;
    std::optional<QString> providerMessageId;
    std::optional<QString> failureCode;
    std::optional<platform::DateTime> createdAt;
    std::optional<platform::DateTime> completedAt;

    static NotificationTestStatus queued();
    static NotificationTestStatus stillQueued();
    static NotificationTestStatus fromMap(const Json &object);

    bool operator==(const NotificationTestStatus &) const = default;
};
