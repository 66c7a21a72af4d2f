/*
 * Registers and retires push tokens through a repository made for each call. Registration derives
 * the record id from the user and the token and adds the build's platform name, so callers supply
 * only the company, the token and the user.
 */
#include "devices/device_token_service.h"

#include "app/target_platform.h"
#include "backend/repository_factory.h"
#include "backend/supabase_ids.h"
#include "devices/device_token_repository.h"
#include "platform/services/device_services.h"

DeviceTokenService::DeviceTokenService(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QString DeviceTokenService::tokenId(const QString &token, const QString &userId)
{
    // For user "u1" and a token hash of 12345 the id is "u1_12345"; the same pair gives the same
    // id again.
    return userId + QLatin1Char('_') + QString::number(SupabaseIds::textHash30(token));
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
    // Computed before the call because token and userId are moved in it, and the order in which
    // arguments are evaluated is not fixed.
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
