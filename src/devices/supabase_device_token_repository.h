#pragma once

#include "devices/device_token_repository.h"

// The device_tokens table of the backend. Takes the workplace and user per call, not from a
// scope.
class SupabaseDeviceTokenRepository final : public DeviceTokenRepository
{
public:
    QCoro::Task<DeviceToken> upsertActiveToken(QString companyId, QString recordId,
                                               QString platformName, QString token,
                                               QString userId) override;
    QCoro::Task<> deactivateToken(std::optional<QString> companyId, QString token) override;
};
