#pragma once

#include <QString>
#include <optional>

#include "platform/json/json.h"
#include "platform/time/date_time.h"

// What the backend answers for a message sent to every active driver of a workplace.
struct OfficeBroadcastResult
{
    int recipientCount = 0;
    // The backend had already handled a broadcast with this idempotency key and sent nothing.
    bool idempotentReplay = false;
    platform::DateTime sentAt;
    std::optional<QString> broadcastId;
    std::optional<QString> companyId;

    // Camel-case keys. A non-number count or non-boolean replay flag is a TypeError; sentAt
    // text that does not parse is a FormatError, and a sentAt that is not text reads as now.
    static OfficeBroadcastResult fromMap(const Json &object);

    bool operator==(const OfficeBroadcastResult &) const = default;
};
