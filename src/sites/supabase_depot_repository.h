/*
 * Declares coroutines that list depots, save one, switch one on or off and delete one, with the
 * company scope passed in at construction and held as a member for them.
 */
#pragma once

#include "backend/company_scope.h"
#include "sites/depot_repository.h"

// The depots table of the backend, over the caller's scope.
class SupabaseDepotRepository final : public DepotRepository
{
public:
    explicit SupabaseDepotRepository(CompanyScope scope);

    QCoro::Task<QList<Depot>> getDepots() override;
    QCoro::Task<QList<Depot>> getActiveDepots() override;
    QCoro::Task<Depot> saveDepot(Depot depot) override;
    QCoro::Task<> setDepotActive(bool active, QString depotId) override;
    QCoro::Task<> deleteDepot(QString depotId) override;

private:
    CompanyScope m_scope;
};
