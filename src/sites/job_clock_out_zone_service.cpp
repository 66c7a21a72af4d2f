#include "sites/job_clock_out_zone_service.h"

#include <exception>

#include "backend/supabase_client_provider.h"
#include "backend/supabase_write_error_mapper.h"
#include "platform/errors/errors.h"
#include "sites/depot_rows.h"

namespace {

using platform::supabase::Order;
using platform::supabase::PostgrestQuery;

const QString kZones = QStringLiteral("job_clock_out_zones");

QString comparable(const QString &name)
{
    return name.trimmed().toLower();
}

} // namespace

JobClockOutZoneService::JobClockOutZoneService(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<QList<JobClockOutZone>> JobClockOutZoneService::listZones(bool includeInactive)
{
    std::exception_ptr failure;
    try {
        PostgrestQuery query = SupabaseClientProvider::client().from(kZones).select().eq(
            QStringLiteral("company_id"), m_scope.requiredCompanyId());
        if (!includeInactive)
            query = query.eq(QStringLiteral("active"), true);
        query = query.order(QStringLiteral("name"), Order::Ascending);
        const Json rows = co_await query.execute();
        QList<JobClockOutZone> zones;
        for (const Json &row : rows)
            zones.append(SupabaseRowMappers::jobClockOutZoneFromRow(row));
        co_return zones;
    } catch (...) {
        failure = std::current_exception();
    }
    SupabaseWriteErrorMapper::throwAsStateError(failure);
}

QCoro::Task<std::optional<JobClockOutZone>> JobClockOutZoneService::findZoneByName(QString name)
{
    const QString wanted = comparable(name);
    if (wanted.isEmpty())
        co_return std::nullopt;
    const QList<JobClockOutZone> zones = co_await listZones(true);
    for (const JobClockOutZone &zone : zones) {
        if (comparable(zone.name) == wanted)
            co_return zone;
    }
    co_return std::nullopt;
}

QCoro::Task<JobClockOutZone> JobClockOutZoneService::saveZone(JobClockOutZone zone)
{
    std::exception_ptr failure;
    try {
        const QString companyId = m_scope.requiredCompanyId();
        if (zone.id.isEmpty()) {
            const std::optional<JobClockOutZone> existing = co_await findZoneByName(zone.name);
            if (existing)
                throw platform::StateError(
                    QStringLiteral("A clock-out zone named \"%1\" already exists. Pick a new "
                                   "name \u2014 existing zones are never replaced.")
                        .arg(zone.name.trimmed()));
        }
        Json row = SupabaseRowMappers::jobClockOutZoneToRow(zone, companyId);
        const PostgrestQuery write = zone.id.isEmpty()
            ? SupabaseClientProvider::client().from(kZones).insert(std::move(row)).select()
            : SupabaseClientProvider::client()
                  .from(kZones)
                  .update(std::move(row))
                  .eq(QStringLiteral("id"), zone.id)
                  .eq(QStringLiteral("company_id"), companyId)
                  .select();
        const Json stored = co_await write.single();
        co_return SupabaseRowMappers::jobClockOutZoneFromRow(stored);
    } catch (...) {
        failure = std::current_exception();
    }
    SupabaseWriteErrorMapper::throwAsStateError(failure);
}
