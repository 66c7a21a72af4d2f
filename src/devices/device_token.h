#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// The push-messaging registration of one user's installation for one workplace.
struct DeviceToken
{
    // Made by the registering service from the user id and the token.
    QString id;
    QString userId;
    QString companyId;
    QString platform;
    QString token;
    std::optional<bool> isActive;
    std::optional<platform::DateTime> createdAt;
    std::optional<platform::DateTime> updatedAt;

    bool operator==(const DeviceToken &) const = default;
};
