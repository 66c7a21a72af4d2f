#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "devices/device_token.h"

// Push tokens of users' installations. Every failure, the client guard included, arrives as a
// StateError carrying the write-error mapper's sentence.
class DeviceTokenRepository
{
public:
    virtual ~DeviceTokenRepository() = default;

    // Stores the token as active (an existing row of the same token is updated) and retires the
    // user's other active tokens of that workplace and platform.
    virtual QCoro::Task<DeviceToken> upsertActiveToken(QString companyId, QString recordId,
                                                       QString platformName, QString token,
                                                       QString userId)
        = 0;
    // Without a company id the token is retired whatever its workplace.
    virtual QCoro::Task<> deactivateToken(std::optional<QString> companyId, QString token) = 0;
};
