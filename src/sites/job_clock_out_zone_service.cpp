/*
 * Lists, finds and saves a workplace's clock-out zones through the Supabase client. Each operation
 * takes the workplace from the scope, and the name lookup works on the full list. Saving a zone
 * without an id runs that lookup first and refuses a name already in use; then the row is written
 * and read back as a zone.
 */
#include "sites/job_clock_out_zone_service.h"

#include "backend/repository_call.h"
#include "backend/supabase_client_provider.h"
#include "platform/errors/errors.h"
#include "sites/depot_rows.h"

namespace {

using platform::supabase::Order;
using platform::supabase::PostgrestQuery;

const QString kZones = QStringLiteral("job_clock_out_zones");

// The form in which names are compared: " North Gate " and "north gate" are the same, while
// differing spaces inside a name keep two names apart.
QString comparable(const QString &name)
{
    return name.trimmed().toLower();
}

PostgrestQuery clockOutZones()
{
    return SupabaseClientProvider::client().from(kZones);
}

QList<JobClockOutZone> clockOutZonesFromRows(const Json &rows)
{
    QList<JobClockOutZone> zones;
    for (const Json &row : rows)
        zones.append(SupabaseRowMappers::jobClockOutZoneFromRow(row));
    return zones;
}

} // namespace

JobClockOutZoneService::JobClockOutZoneService(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<QList<JobClockOutZone>> JobClockOutZoneService::listZones(bool includeInactive)
{
    // The client's guard speaks before the workplace's.
    PostgrestQuery query
        = clockOutZones().select().eq(QStringLiteral("company_id"), m_scope.requiredCompanyId());
    if (!includeInactive)
        query = query.eq(QStringLiteral("active"), true);
    query = query.order(QStringLiteral("name"), Order::Ascending);
    const Json rows = co_await RepositoryCall::mappedRows(query);
    // The rows are converted inside the callback, so a row that fails to convert does so within
    // readMapped and not outside it.
    co_return RepositoryCall::readMapped([&] { return clockOutZonesFromRows(rows); });
}

QCoro::Task<std::optional<JobClockOutZone>> JobClockOutZoneService::findZoneByName(QString name)
{
    const QString wanted = comparable(name);
    if (wanted.isEmpty())
        co_return std::nullopt;
    // Inactive zones are included, since their names stay taken as well.
    const QList<JobClockOutZone> zones = co_await listZones(true);
    for (const JobClockOutZone &zone : zones) {
        if (comparable(zone.name) == wanted)
            co_return zone;
    }
    co_return std::nullopt;
}

QCoro::Task<JobClockOutZone> JobClockOutZoneService::saveZone(JobClockOutZone zone)
{
    // Taken from the scope, not from zone.companyId, and before the first await.
    const QString companyId = m_scope.requiredCompanyId();
    // An empty id marks a new zone. Zones with an id skip the check, as the lookup would otherwise
    // find the zone itself when its name is unchanged.
    if (zone.id.isEmpty()) {
        // The lookup's failure, already a sentence, goes through the mapper once more, as every
        // failure of the save does.
        const std::optional<JobClockOutZone> existing
            = co_await RepositoryCall::mapped(findZoneByName(zone.name));
        if (existing)
            throw platform::StateError(
                QStringLiteral("A clock-out zone named \"%1\" already exists. Pick a new "
                               "name \u2014 existing zones are never replaced.")
                    .arg(zone.name.trimmed()));
    }
    const PostgrestQuery save
        = RepositoryCall::saveCompanyRow(clockOutZones(), zone.id, companyId,
                                         SupabaseRowMappers::jobClockOutZoneToRow(zone, companyId));
    // The zone is built from the row the write answers, so the caller should go on with this one
    // and not with its argument.
    const JobClockOutZone stored
        = co_await RepositoryCall::writeRow(save, &SupabaseRowMappers::jobClockOutZoneFromRow);
    co_return stored;
}
