/*
 * Reads the backend's answer to a broadcast into a result. A missing count, replay flag or id is
 * tolerated. sentAt has three outcomes: a readable text is used, an unreadable one fails the whole
 * read, and a missing or non-text value becomes the current time.
 */
#include "comms/office_broadcast_result.h"

#include <algorithm>
#include <limits>

#include "comms/result_map_fields.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"

OfficeBroadcastResult OfficeBroadcastResult::fromMap(const Json &object)
{
    using namespace ResultMapFields;
    OfficeBroadcastResult result;
    const qint64 count = strictInt(object, "recipientCount").value_or(0);
    // Limits the count to the range of int before narrowing: 3000000000 becomes 2147483647, and a
    // negative count within range is kept.
    result.recipientCount = static_cast<int>(std::clamp<qint64>(
        count, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    result.idempotentReplay = strictBool(object, "idempotentReplay").value_or(false);
    const Json &sentAt = platform::json::valueAt(object, "sentAt");
    if (sentAt.is_string()) {
        const std::optional<platform::DateTime> parsed
            = platform::DateTime::parseIso8601(platform::json::string(sentAt));
        if (!parsed)
            throw platform::FormatError(QStringLiteral("Invalid date format"));
        result.sentAt = *parsed;
    } else {
        result.sentAt = platform::Clock::nowUtc();
    }
    result.broadcastId = textForm(object, "broadcastId");
    result.companyId = textForm(object, "companyId");
    return result;
}
