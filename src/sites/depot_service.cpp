/*
 * Passes depot reads and writes to a repository built from the stored scope, and stamps the active
 * workplace on every depot it saves. The repository is a local of each coroutine, so it stays
 * alive in the coroutine frame until the awaited call has finished.
 */
#include "sites/depot_service.h"

#include "backend/repository_factory.h"
#include "sites/depot_repository.h"

DepotService::DepotService(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<QList<Depot>> DepotService::getDepots()
{
    const std::unique_ptr<DepotRepository> repository = RepositoryFactory::depot(m_scope);
    QList<Depot> depots = co_await repository->getDepots();
    co_return depots;
}

QCoro::Task<QList<Depot>> DepotService::getActiveDepots()
{
    const std::unique_ptr<DepotRepository> repository = RepositoryFactory::depot(m_scope);
    QList<Depot> depots = co_await repository->getActiveDepots();
    co_return depots;
}

QCoro::Task<Depot> DepotService::createDepot(Depot depot)
{
    Depot::Changes stamp;
    stamp.companyId = m_scope.requiredCompanyId();
    // An engaged optional with an empty string, not an unset one: copyWith then clears an id such
    // as "d7", and the repository inserts because the id is empty.
    stamp.id = QString();
    const std::unique_ptr<DepotRepository> repository = RepositoryFactory::depot(m_scope);
    Depot saved = co_await repository->saveDepot(depot.copyWith(stamp));
    co_return saved;
}

QCoro::Task<> DepotService::updateDepot(Depot depot)
{
    // The id is left unset in the changes, so the depot keeps its own and the repository finds the
    // row to update by it.
    Depot::Changes stamp;
    stamp.companyId = m_scope.requiredCompanyId();
    const std::unique_ptr<DepotRepository> repository = RepositoryFactory::depot(m_scope);
    co_await repository->saveDepot(depot.copyWith(stamp));
}

QCoro::Task<> DepotService::setDepotActive(bool active, QString depotId)
{
    const std::unique_ptr<DepotRepository> repository = RepositoryFactory::depot(m_scope);
    co_await repository->setDepotActive(active, depotId);
}

QCoro::Task<> DepotService::deleteDepot(QString depotId)
{
    const std::unique_ptr<DepotRepository> repository = RepositoryFactory::depot(m_scope);
    co_await repository->deleteDepot(depotId);
}
