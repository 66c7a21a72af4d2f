/*
 * Checks what the office enters, then hands it to a repository obtained from RepositoryFactory for
 * that call. Settings calls give the factory the company scope, while broadcast calls resolve the
 * company id here and pass it along. The methods are coroutines, so a failed check reaches the
 * caller when it awaits the task, just as a repository failure does. Neither service keeps state
 * besides its scope.
 */
#include "comms/office_broadcast_service.h"

#include <memory>

#include "backend/repository_factory.h"
#include "comms/office_broadcast_repository.h"
#include "comms/office_notification_settings_repository.h"
#include "comms/office_notification_settings_validator.h"
#include "platform/errors/errors.h"

OfficeNotificationSettingsService::OfficeNotificationSettingsService(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<OfficeNotificationSettings> OfficeNotificationSettingsService::load()
{
    const auto repository = RepositoryFactory::officeNotificationSettings(m_scope);
    // The repository stays a local of the coroutine while the call is pending; returning its task
    // without awaiting would release this handle first.
    co_return co_await repository->getSettings();
}

QCoro::Task<OfficeNotificationSettings>
OfficeNotificationSettingsService::save(OfficeNotificationSettings settings)
{
    // One problem is reported at a time: a grace period of -1 together with a malformed email
    // yields the grace sentence, and the email comes up on the next save.
    if (const std::optional<QString> problem
        = OfficeNotificationSettingsValidator::validate(settings))
        throw platform::StateError(*problem);
    const auto repository = RepositoryFactory::officeNotificationSettings(m_scope);
    co_return co_await repository->saveSettings(std::move(settings));
}

QCoro::Task<NotificationTestResult>
OfficeNotificationSettingsService::requestTestNotification(NotificationChannel channel)
{
    const auto repository = RepositoryFactory::officeNotificationSettings(m_scope);
    co_return co_await repository->requestTestNotification(channel);
}

QCoro::Task<NotificationTestStatus>
OfficeNotificationSettingsService::getTestNotificationStatus(NotificationChannel channel,
                                                             QString outboxId)
{
    const auto repository = RepositoryFactory::officeNotificationSettings(m_scope);
    co_return co_await repository->getTestNotificationStatus(channel, std::move(outboxId));
}

QCoro::Task<bool> OfficeNotificationSettingsService::hasActivePushTokenForCurrentUser()
{
    const auto repository = RepositoryFactory::officeNotificationSettings(m_scope);
    co_return co_await repository->hasActivePushTokenForCurrentUser();
}

OfficeBroadcastService::OfficeBroadcastService(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<int> OfficeBroadcastService::countActiveDrivers()
{
    const QString companyId = m_scope.requiredCompanyId();
    const auto repository = RepositoryFactory::officeBroadcast();
    co_return co_await repository->countActiveDrivers(companyId);
}

QCoro::Task<OfficeBroadcastResult> OfficeBroadcastService::sendBroadcast(QString idempotencyKey,
                                                                         QString message)
{
    // Trimmed before the check so that the length measured is the length sent: 500 letters
    // followed by a line break pass as 500.
    const QString text = message.trimmed();
    if (const std::optional<QString> problem = OfficeBroadcastMessageValidator::validate(text))
        throw platform::StateError(*problem);
    const QString key = idempotencyKey.trimmed();
    if (key.isEmpty())
        throw platform::StateError(QStringLiteral("Idempotency key is required"));
    // The scope calls come after the input checks, so a blank message or key is reported first.
    m_scope.requireOfficeProfile();
    const QString companyId = m_scope.requiredCompanyId();
    const auto repository = RepositoryFactory::officeBroadcast();
    co_return co_await repository->sendBroadcast(companyId, key, text);
}
