/*
 * Connects the office's alert screens to the repository. One-off calls each create a repository
 * for the service's scope, whereas an AlertStream keeps its own for repeated reloads. Streams
 * share one set of refresh signals, through which a caller can reach all of them.
 */
#include "comms/alert_service.h"

#include "backend/repository_factory.h"
#include "comms/alert_repository.h"

// The repository is built from m_scope, not from the parameter, which has already been moved from
// by then.
AlertStream::AlertStream(CompanyScope scope, AlertStatus status, QObject *parent)
    : RealtimeListStream({RealtimeTable::alerts}, AlertService::inboxRefreshSignals(),
                         QStringLiteral("Alert list reload"), parent)
    , m_scope(std::move(scope))
    , m_status(status)
    , m_repository(RepositoryFactory::alert(m_scope))
{ }

// Defined here, where AlertRepository is a complete type, because the unique_ptr member has to
// delete it.
AlertStream::~AlertStream() = default;

QCoro::Task<RealtimeListStream::Delivery> AlertStream::fetch()
{
    const QList<Alert> alerts = co_await m_repository->getAlerts(m_status);
    // Hands back a closure, so alertsLoaded goes out when that is run and not as soon as the read
    // ends. The list is captured by value and outlives this coroutine.
    co_return [this, alerts]() { Q_EMIT alertsLoaded(alerts); };
}

QString AlertStream::feedCompanyId() const
{
    return m_scope.requiredCompanyId();
}

AlertService::AlertService(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<QList<Alert>> AlertService::getOpenAlerts()
{
    // Held in the coroutine's frame, so the repository stays alive until the awaited read is done.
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

ListRefreshSignals &AlertService::inboxRefreshSignals()
{
    // Created on first use and kept for the life of the process, so the reference never dangles.
    static ListRefreshSignals refresh;
    return refresh;
}
