#include "localbackend/functions/driver_compliance.h"

#include "localbackend/functions/caller_workplace.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"

namespace localbackend::functions {
namespace {

using namespace workplace;

bool isOffice(const RpcCall &call)
{
    try {
        callerCompanyId(call, "office");
        return true;
    } catch (const platform::RestError &) {
        return false;
    }
}

QString homeDepotOf(const LocalBackend &backend, const QString &companyId, const QString &userId)
{
    for (const Json &member : backend.rows(QStringLiteral("company_user_profiles"))) {
        if (platform::json::stringAt(member, "company_id") == companyId
            && platform::json::stringAt(member, "user_id") == userId)
            return platform::json::stringAt(member, "home_depot_id");
    }
    return QString();
}

} // namespace

void registerDriverComplianceFunctions(LocalBackend &backend)
{
    backend.registerRpc(QStringLiteral("list_driver_compliance_records"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        // A driver's own records whatever driver they name.
        const QString driverId
            = isOffice(call) ? textParam(call, "p_driver_id") : call.caller.userId;
        const QString status = textParam(call, "p_status");
        const QString typeId = textParam(call, "p_compliance_type_id");
        const QString depotId = textParam(call, "p_depot_id");
        Json records = Json::array();
        for (const Json &row :
             companyRows(*call.backend, QStringLiteral("driver_compliance_records"), companyId)) {
            const QString owner = platform::json::stringAt(row, "driver_id");
            if (!driverId.isEmpty() && owner != driverId)
                continue;
            if (!status.isEmpty() && platform::json::stringAt(row, "status") != status)
                continue;
            if (!typeId.isEmpty() && platform::json::stringAt(row, "compliance_type_id") != typeId)
                continue;
            if (!depotId.isEmpty() && homeDepotOf(*call.backend, companyId, owner) != depotId)
                continue;
            records.push_back(row);
        }
        return records;
    });
}

} // namespace localbackend::functions
