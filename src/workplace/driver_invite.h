#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// An invitation, made by the office, to join the company by entering its code.
struct DriverInvite
{
    QString id;
    QString companyId;
    QString email; // lower-cased
    QString displayName;
    QString code;
    bool isActive = true;
    platform::DateTime createdAt;
    std::optional<QString> acceptedBy;
    std::optional<platform::DateTime> acceptedAt;
    std::optional<platform::DateTime> expiresAt;
    QString membershipRole = QStringLiteral("driver"); // "driver" or "office"

    // Exactly "office": the role text is compared case-sensitively.
    bool isOfficeInvite() const { return membershipRole == QLatin1String("office"); }

    bool operator==(const DriverInvite &) const = default;
};

// What the backend tells about a code before it is redeemed. A valid preview has no reason; an
// invalid one has only a reason ("expired", "inactive" or "invalid_code").
struct DriverInvitePreview
{
    bool valid = false;
    std::optional<QString> companyName;
    std::optional<QString> inviteEmail;
    std::optional<QString> displayName;
    std::optional<QString> reason;

    bool operator==(const DriverInvitePreview &) const = default;
};
