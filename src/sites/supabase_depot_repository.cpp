/*
 * Reads and writes a company's rows in the depots table. Each operation takes the company id from
 * the scope, builds its query with it and then awaits the request. Both list calls go through
 * listDepots, and the row mappers turn rows into Depot values and back.
 */
#include "sites/supabase_depot_repository.h"

#include <algorithm>

#include "backend/repository_call.h"
#include "backend/supabase_client_provider.h"
#include "platform/time/clock.h"
#include "sites/depot_rows.h"

namespace {

using platform::supabase::Order;
using platform::supabase::PostgrestQuery;

PostgrestQuery depots()
{
    return SupabaseClientProvider::client().from(QStringLiteral("depots"));
}

QList<Depot> depotsFromRows(const Json &rows)
{
    QList<Depot> result;
    // A reply that is not an array gives an empty list rather than an error.
    if (!rows.is_array())
        return result;
    result.reserve(static_cast<qsizetype>(rows.size()));
    for (const Json &row : rows)
        result.append(SupabaseRowMappers::depotFromRow(row));
    return result;
}

// The id is taken by value so that the coroutine keeps its own copy while suspended; a reference
// could outlive the caller's string.
QCoro::Task<QList<Depot>> listDepots(QString companyId, bool activeOnly)
{
    PostgrestQuery query = depots().select().eq(QStringLiteral("company_id"), companyId);
    if (activeOnly)
        query = query.eq(QStringLiteral("is_active"), true);
    query = query.order(QStringLiteral("name"), Order::Ascending);
    const Json rows = co_await query.execute();
    co_return depotsFromRows(rows);
}

} // namespace

SupabaseDepotRepository::SupabaseDepotRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

// Every operation takes the workplace before its first suspension, so nothing touches the
// repository once the request is under way.

QCoro::Task<QList<Depot>> SupabaseDepotRepository::getDepots()
{
    const QString companyId = m_scope.requiredCompanyId();
    QList<Depot> result = co_await listDepots(companyId, false);
    // Replaces the query's name order: active depots first, then names without regard to case, so
    // an active "Zeta" precedes an inactive "alpha". The sort is not stable, so depots equal on
    // both have no fixed order.
    std::sort(result.begin(), result.end(), [](const Depot &a, const Depot &b) {
        if (a.active != b.active)
            return a.active;
        return a.name.toLower() < b.name.toLower();
    });
    co_return result;
}

// Keeps the order the query asked for, by name; unlike getDepots it does not sort again.
QCoro::Task<QList<Depot>> SupabaseDepotRepository::getActiveDepots()
{
    const QString companyId = m_scope.requiredCompanyId();
    const QList<Depot> result = co_await listDepots(companyId, true);
    co_return result;
}

QCoro::Task<Depot> SupabaseDepotRepository::saveDepot(Depot depot)
{
    const QString companyId = m_scope.requiredCompanyId();
    Json row = SupabaseRowMappers::depotToRow(depot, companyId);
    // Only a depot that already has an id is stamped here, and it must happen before the row is
    // moved into the save below.
    if (!depot.id.isEmpty())
        row["updated_at"] = platform::Clock::nowUtc().toUtcIsoString();
    const PostgrestQuery save
        = RepositoryCall::saveCompanyRow(depots(), depot.id, companyId, std::move(row));
    const Depot stored = co_await RepositoryCall::writeRow(save, &SupabaseRowMappers::depotFromRow);
    co_return stored;
}

QCoro::Task<> SupabaseDepotRepository::setDepotActive(bool active, QString depotId)
{
    const QString companyId = m_scope.requiredCompanyId();
    // Sends just these two columns, so a change of state does not write back the depot's other
    // values.
    Json values = Json::object();
    values["is_active"] = active;
    values["updated_at"] = platform::Clock::nowUtc().toUtcIsoString();
    const PostgrestQuery update
        = RepositoryCall::companyRow(depots().update(std::move(values)), depotId, companyId);
    co_await RepositoryCall::writeQuery(update);
}

QCoro::Task<> SupabaseDepotRepository::deleteDepot(QString depotId)
{
    // An empty id ends here, before the company id is asked for and with no request sent.
    if (depotId.isEmpty())
        co_return;
    const QString companyId = m_scope.requiredCompanyId();
    const PostgrestQuery remove = RepositoryCall::companyRow(depots().remove(), depotId, companyId);
    co_await RepositoryCall::writeQuery(remove);
}
