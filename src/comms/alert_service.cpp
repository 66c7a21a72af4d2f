#include "comms/alert_service.h"

#include <QPointer>
#include <exception>

#include "backend/realtime_gateway.h"
#include "backend/realtime_subscription.h"
#include "backend/repository_factory.h"
#include "comms/alert_repository.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"

AlertStream::AlertStream(CompanyScope scope, AlertStatus status, QObject *parent)
    : QObject(parent)
    , m_scope(std::move(scope))
    , m_status(status)
    , m_repository(RepositoryFactory::alert(m_scope))
{ }

AlertStream::~AlertStream()
{
    m_cancelled = true;
}

void AlertStream::startReload()
{
    platform::runDetached(reload(), QStringLiteral("Alert list reload"));
}

QCoro::Task<> AlertStream::reload()
{
    QPointer<AlertStream> self(this);
    const quint64 ticket = ++m_nextTicket;
    QList<Alert> alerts;
    std::optional<QString> failure;
    try {
        alerts = co_await m_repository->getAlerts(m_status);
    } catch (const platform::Error &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self || m_cancelled || ticket < m_deliveredTicket)
        co_return;
    m_deliveredTicket = ticket;
    if (failure)
        Q_EMIT loadFailed(*failure);
    else
        Q_EMIT alertsLoaded(alerts);
}

QCoro::Task<> AlertStream::listen()
{
    if (m_listening || m_cancelled)
        co_return;
    m_listening = true;
    QPointer<AlertStream> self(this);
    co_await reload();
    if (!self || m_cancelled)
        co_return;
    QString companyId;
    try {
        companyId = m_scope.requiredCompanyId();
    } catch (const platform::Error &) {
        co_return; // the first reload has already reported the missing workplace
    }
    m_gateway = RepositoryFactory::realtime();
    connect(m_gateway.get(), &RealtimeGateway::refetchNeeded, this, &AlertStream::startReload);
    connect(&AlertService::inboxRefreshSignals(), &AlertInboxRefreshSignals::refreshRequested, this,
            &AlertStream::startReload);
    QPointer<AlertStream> weak(this);
    m_subscription = m_gateway->subscribeCompanyChanges(companyId,
                                                        [weak](RealtimeTable) {
                                                            if (weak)
                                                                weak->startReload();
                                                        },
                                                        {RealtimeTable::alerts});
}

QCoro::Task<> AlertStream::cancel()
{
    if (m_cancelled)
        co_return;
    m_cancelled = true;
    QPointer<AlertStream> self(this);
    disconnect(&AlertService::inboxRefreshSignals(), nullptr, this, nullptr);
    if (m_gateway)
        disconnect(m_gateway.get(), nullptr, this, nullptr);
    std::shared_ptr<RealtimeSubscription> subscription = std::move(m_subscription);
    if (subscription)
        co_await subscription->cancel();
    if (!self)
        co_return;
    if (m_gateway)
        co_await m_gateway->dispose();
}

AlertService::AlertService(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<QList<Alert>> AlertService::getOpenAlerts()
{
    const std::unique_ptr<AlertRepository> repository = RepositoryFactory::alert(m_scope);
    co_return co_await repository->getOpenAlerts();
}

QCoro::Task<> AlertService::acknowledge(Alert alert)
{
    const std::unique_ptr<AlertRepository> repository = RepositoryFactory::alert(m_scope);
    co_await repository->acknowledge(alert.id);
}

QCoro::Task<> AlertService::resolve(Alert alert, QString note)
{
    const std::unique_ptr<AlertRepository> repository = RepositoryFactory::alert(m_scope);
    co_await repository->resolve(alert.id, note);
}

std::unique_ptr<AlertStream> AlertService::streamAlerts(AlertStatus status) const
{
    return std::make_unique<AlertStream>(m_scope, status);
}

AlertInboxRefreshSignals &AlertService::inboxRefreshSignals()
{
    static AlertInboxRefreshSignals refresh;
    return refresh;
}
