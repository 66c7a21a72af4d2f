#include "localbackend/functions/maintenance.h"

#include <algorithm>

#include "localbackend/functions/caller_workplace.h"
#include "platform/json/json.h"

namespace localbackend::functions {

namespace maintenance_functions_detail {

using namespace workplace;

const QString kItems = QStringLiteral("vehicle_maintenance_items");
const QString kVehicles = QStringLiteral("vehicles");

bool isArchived(const Json &row)
{
    return !row.value("archived_at", Json()).is_null()
        || platform::json::stringAt(row, "status") == QLatin1String("archived");
}

Json listItems(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    const QString vehicleId = textParam(call, "p_vehicle_id");
    const QString status = textParam(call, "p_status");
    const bool includeArchived = flagParam(call, "p_include_archived").value_or(false);
    QList<Json> rows;
    // Only the caller's workplace: companyRows filters by company before anything else.
    for (const Json &row : companyRows(*call.backend, kItems, companyId)) {
        if (!vehicleId.isEmpty() && platform::json::stringAt(row, "vehicle_id") != vehicleId)
            continue;
        if (!status.isEmpty() && platform::json::stringAt(row, "status") != status)
            continue;
        if (!includeArchived && isArchived(row))
            continue;
        rows.append(row);
    }
    // Soonest due first, undated last, as the hosted list orders them.
    std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
        const QString da = platform::json::stringAt(a, "next_due_date");
        const QString db = platform::json::stringAt(b, "next_due_date");
        if (da.isEmpty() != db.isEmpty())
            return db.isEmpty();
        return da < db;
    });
    Json answer = Json::array();
    for (const Json &row : rows)
        answer.push_back(row);
    return answer;
}

Json dashboardSummary(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    int offRoad = 0;
    for (const Json &row : companyRows(*call.backend, kVehicles, companyId)) {
        const bool active = row.value("is_active", Json(true)).is_boolean()
            ? row.value("is_active", Json(true)).get<bool>()
            : true;
        if (active
            && platform::json::stringAt(row, "operational_status") == QLatin1String("outOfService"))
            ++offRoad;
    }
    return Json{{"vehicles_off_road", offRoad}};
}

} // namespace maintenance_functions_detail

void registerMaintenanceFunctions(LocalBackend &backend)
{
    namespace d = maintenance_functions_detail;
    backend.registerRpc(QStringLiteral("list_vehicle_maintenance_items"), d::listItems);
    backend.registerRpc(QStringLiteral("get_maintenance_dashboard_summary"), d::dashboardSummary);
}

} // namespace localbackend::functions
