/*
 * Loads the depot_devices rows of one company and maps them to DepotDevice values.
 */
#include "devices/depot_device_service.h"

#include "backend/supabase_client_provider.h"
#include "devices/device_rows.h"

DepotDeviceService::DepotDeviceService(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<QList<DepotDevice>> DepotDeviceService::getDevices()
{
    const platform::supabase::PostgrestQuery query
        = SupabaseClientProvider::client()
              .from(QStringLiteral("depot_devices"))
              .select()
              .eq(QStringLiteral("company_id"), m_scope.requiredCompanyId());
    const Json rows = co_await query.execute();
    QList<DepotDevice> devices;
    // A row without its ids throws in the mapper and ends the whole load, so no partial list is
    // returned.
    for (const Json &row : rows)
        devices.append(SupabaseRowMappers::depotDeviceFromRow(row));
    co_return devices;
}
