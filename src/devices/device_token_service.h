#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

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
    // desktop, "ios" or "android" on phone builds).
    static QString buildPlatformName();

    QCoro::Task<DeviceToken> registerToken(QString companyId, QString token, QString userId);
    QCoro::Task<> deactivate(std::optional<QString> companyId, QString token);

private:
    CompanyScope m_scope;
};
