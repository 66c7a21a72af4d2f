#include "comms/notification_delivery_diagnostic.h"

#include <algorithm>
#include <limits>

#include "comms/result_map_fields.h"

bool NotificationDeliveryDiagnostic::isRetryEligible() const
{
    return status == QLatin1String("pending") || status == QLatin1String("failed")
        || status == QLatin1String("processing");
}

NotificationDeliveryDiagnostic NotificationDeliveryDiagnostic::fromMap(const Json &object)
{
    using namespace ResultMapFields;
    NotificationDeliveryDiagnostic diagnostic;
    diagnostic.channel = textForm(object, "channel").value_or(QStringLiteral("push"));
    diagnostic.title = textForm(object, "title").value_or(QString());
    diagnostic.status = textForm(object, "status").value_or(QStringLiteral("unknown"));
    const qint64 attempts = strictInt(object, "attempt_count").value_or(0);
    // Clamped while still 64 bits wide, before the narrowing: -3 becomes 0 and 3000000000 becomes
    // 2147483647, where a bare cast would give an unrelated number.
    diagnostic.attemptCount
        = static_cast<int>(std::clamp<qint64>(attempts, 0, std::numeric_limits<int>::max()));
    diagnostic.lastError = textForm(object, "last_error");
    diagnostic.hasActiveToken = isTrue(object, "has_active_token");
    diagnostic.id = textForm(object, "id");
    diagnostic.recipientUserId = textForm(object, "recipient_user_id");
    diagnostic.eventKey = textForm(object, "event_key");
    diagnostic.providerFailureCode = textForm(object, "provider_failure_code");
    diagnostic.sourceTable = textForm(object, "source_table");
    diagnostic.sourceId = textForm(object, "source_id");
    // createdAt cannot be empty, so the epoch takes the place of a missing time; processedAt is
    // optional and simply stays unset.
    diagnostic.createdAt = lenientDateTime(object, "created_at")
                               .value_or(platform::DateTime::fromMicrosecondsSinceEpoch(0));
    diagnostic.processedAt = lenientDateTime(object, "processed_at");
    return diagnostic;
}
