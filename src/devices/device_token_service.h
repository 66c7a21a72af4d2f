#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/target_platform.h"
#include "backend/company_scope.h"
#include "devices/device_token.h"

// The push registrations of this installation's users, through the device token repository.
class DeviceTokenService
{
public:
    explicit DeviceTokenService(CompanyScope scope = CompanyScope());

    // The user id, "_", and a 30-bit hash of the token (never 0): one row per user and token.
    static QString tokenId(const QString &token, const QString &userId);
    // The platform name a registration is stored under: the build's own ("web" on the
    // desktop; on phone builds the system they run on: "ios", "android", or "linux" for the
    // phone build run on our own platform layer).
    static QString buildPlatformName();
    static QString platformNameFor(TargetPlatform platform, const QString &operatingSystem);

    QCoro::Task<DeviceToken> registerToken(QString companyId, QString token, QString userId);
    QCoro::Task<> deactivate(std::optional<QString> companyId, QString token);

private:
    CompanyScope m_scope;
};
