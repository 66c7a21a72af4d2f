#include "devices/device_token_service.h"

#include "app/target_platform.h"
#include "backend/repository_factory.h"
#include "devices/device_token_repository.h"
#include "platform/services/device_services.h"

DeviceTokenService::DeviceTokenService(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QString DeviceTokenService::tokenId(const QString &token, const QString &userId)
{
    // Jenkins one-at-a-time over the UTF-16 code units.
    quint32 hash = 0;
    for (const QChar unit : token) {
        hash += unit.unicode();
        hash += hash << 10;
        hash ^= hash >> 6;
    }
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    hash &= 0x3FFFFFFFu;
    if (hash == 0)
        hash = 1;
    return userId + QLatin1Char('_') + QString::number(hash);
}

QString DeviceTokenService::platformNameFor(TargetPlatform platform, const QString &operatingSystem)
{
    // The backend knows the desktop office application as "web" whatever system it runs on; a
    // phone build is the phone it runs on, as the platform layer names it.
    return platform == TargetPlatform::phone ? operatingSystem : QStringLiteral("web");
}

QString DeviceTokenService::buildPlatformName()
{
    return platformNameFor(buildTargetPlatform(), platform::operatingSystemName());
}

QCoro::Task<DeviceToken> DeviceTokenService::registerToken(QString companyId, QString token,
                                                           QString userId)
{
    const std::unique_ptr<DeviceTokenRepository> repository
        = RepositoryFactory::deviceToken(m_scope);
    const QString id = tokenId(token, userId);
    co_return co_await repository->upsertActiveToken(std::move(companyId), id, buildPlatformName(),
                                                     std::move(token), std::move(userId));
}

QCoro::Task<> DeviceTokenService::deactivate(std::optional<QString> companyId, QString token)
{
    const std::unique_ptr<DeviceTokenRepository> repository
        = RepositoryFactory::deviceToken(m_scope);
    co_await repository->deactivateToken(std::move(companyId), std::move(token));
}
