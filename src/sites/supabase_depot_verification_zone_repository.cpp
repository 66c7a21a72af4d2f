/*
 * Builds queries on the verification zones table, narrowed to one company, and maps the returned
 * rows to zone values. Each read takes the company id from the scope and filters on it alongside
 * any depot ids, so a depot id from another company does not widen the result. The reads share one
 * helper for ordering and one for executing, while save and delete hand their queries to the
 * shared repository calls.
 */
#include "sites/supabase_depot_verification_zone_repository.h"

#include "backend/repository_call.h"
#include "backend/supabase_client_provider.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "sites/depot_rows.h"

namespace {

using platform::supabase::Nulls;
using platform::supabase::Order;
using platform::supabase::PostgrestQuery;

PostgrestQuery zones()
{
    return SupabaseClientProvider::client().from(QStringLiteral("depot_verification_zones"));
}

QList<DepotVerificationZone> zonesFromRows(const Json &rows)
{
    QList<DepotVerificationZone> result;
    // A reply that is not a JSON array gives an empty list, the same result as having no zones.
    if (!rows.is_array())
        return result;
    result.reserve(static_cast<qsizetype>(rows.size()));
    for (const Json &row : rows)
        result.append(SupabaseRowMappers::depotVerificationZoneFromRow(row));
    return result;
}

// Highest sort order first: the lists are read that way by their callers.
PostgrestQuery bySortOrderThenName(const PostgrestQuery &query)
{
    return query.order(QStringLiteral("sort_order"), Order::Descending, Nulls::Last)
        .order(QStringLiteral("name"), Order::Descending, Nulls::Last);
}

// The query is taken by value, so the coroutine frame keeps its own copy while the request is
// pending.
QCoro::Task<QList<DepotVerificationZone>> listZones(PostgrestQuery query)
{
    const Json rows = co_await query.execute();
    co_return zonesFromRows(rows);
}

} // namespace

SupabaseDepotVerificationZoneRepository::SupabaseDepotVerificationZoneRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<QList<DepotVerificationZone>>
SupabaseDepotVerificationZoneRepository::getActiveZonesForCompany()
{
    const QString companyId = m_scope.requiredCompanyId();
    // The list spans several depots, so depot_id is ordered ahead of the shared sort order and
    // name.
    const PostgrestQuery query = bySortOrderThenName(
        zones()
            .select()
            .eq(QStringLiteral("company_id"), companyId)
            .eq(QStringLiteral("active"), true)
            .order(QStringLiteral("depot_id"), Order::Descending, Nulls::Last));
    const QList<DepotVerificationZone> result = co_await listZones(query);
    co_return result;
}

QCoro::Task<QList<DepotVerificationZone>>
SupabaseDepotVerificationZoneRepository::getZonesForDepot(QString depotId)
{
    const QString companyId = m_scope.requiredCompanyId();
    const PostgrestQuery query
        = bySortOrderThenName(zones()
                                  .select()
                                  .eq(QStringLiteral("company_id"), companyId)
                                  .eq(QStringLiteral("depot_id"), depotId));
    const QList<DepotVerificationZone> result = co_await listZones(query);
    co_return result;
}

QCoro::Task<QList<DepotVerificationZone>>
SupabaseDepotVerificationZoneRepository::getZonesForDepots(QStringList depotIds)
{
    const QString companyId = m_scope.requiredCompanyId();
    // The scope is asked before this check, so an empty depot list still needs a company but sends
    // no query.
    if (depotIds.isEmpty())
        co_return QList<DepotVerificationZone>();
    Json ids = Json::array();
    for (const QString &id : std::as_const(depotIds))
        ids.push_back(id);
    const PostgrestQuery query
        = bySortOrderThenName(zones()
                                  .select()
                                  .eq(QStringLiteral("company_id"), companyId)
                                  .in(QStringLiteral("depot_id"), std::move(ids)));
    const QList<DepotVerificationZone> result = co_await listZones(query);
    co_return result;
}

QCoro::Task<DepotVerificationZone>
SupabaseDepotVerificationZoneRepository::saveZone(DepotVerificationZone zone)
{
    const QString companyId = m_scope.requiredCompanyId();
    // A mismatched company id is refused, not overwritten, so the caller must fill in companyId on
    // a new zone as well.
    if (zone.companyId != companyId)
        throw platform::StateError(
            QStringLiteral("Cannot save verification zones for another company."));
    Json row = SupabaseRowMappers::depotVerificationZoneToRow(zone, companyId);
    // Only a zone that already has an id is stamped, with this device's clock in UTC.
    if (!zone.id.isEmpty())
        row["updated_at"] = platform::Clock::nowUtc().toUtcIsoString();
    const PostgrestQuery save
        = RepositoryCall::saveCompanyRow(zones(), zone.id, companyId, std::move(row));
    // The caller gets the zone mapped from the written row, not the argument it passed in.
    const DepotVerificationZone stored = co_await RepositoryCall::writeRow(
        save, &SupabaseRowMappers::depotVerificationZoneFromRow);
    co_return stored;
}

QCoro::Task<> SupabaseDepotVerificationZoneRepository::deleteZone(QString zoneId)
{
    // An empty id ends the call quietly, before the scope is asked or a query is built.
    if (zoneId.isEmpty())
        co_return;
    const QString companyId = m_scope.requiredCompanyId();
    const PostgrestQuery remove = RepositoryCall::companyRow(zones().remove(), zoneId, companyId);
    co_await RepositoryCall::writeQuery(remove);
}
