#include "localbackend/functions/driver_availability.h"

#include <QHash>
#include <algorithm>

#include "localbackend/functions/caller_workplace.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/time/date_time.h"

namespace localbackend::functions {
namespace {

using workplace::callerCompanyId;
using workplace::companyRows;
using workplace::flagParam;
using workplace::instantParam;
using workplace::textParam;

const QString kRequests = QStringLiteral("driver_availability_requests");

platform::DateTime availabilityRowInstant(const Json &row, const char *column)
{
    return platform::DateTime::parseIso8601(platform::json::stringAt(row, column))
        .value_or(platform::DateTime());
}

bool flagOf(const Json &row, const char *column)
{
    const Json &value = row.value(column, Json());
    return value.is_boolean() && value.get<bool>();
}

QHash<QString, QString> namesById(const LocalBackend &backend, const QString &table,
                                  const char *nameColumn)
{
    QHash<QString, QString> names;
    for (const Json &row : backend.rows(table))
        names.insert(platform::json::stringAt(row, "id"),
                     platform::json::stringAt(row, nameColumn));
    return names;
}

QHash<QString, QString> homeDepots(const LocalBackend &backend, const QString &companyId)
{
    QHash<QString, QString> depots;
    for (const Json &member :
         companyRows(backend, QStringLiteral("company_user_profiles"), companyId))
        depots.insert(platform::json::stringAt(member, "user_id"),
                      platform::json::stringAt(member, "home_depot_id"));
    return depots;
}

struct RequestFilter
{
    QString driverId;
    QString depotId;
    QString typeId;
    QString status;
    std::optional<platform::DateTime> from;
    std::optional<platform::DateTime> to;
    std::optional<bool> hasConflict;
    std::optional<bool> returnToWorkOutstanding;
    std::optional<bool> hasAttachment;
    bool includeArchived = false;
};

// The company's requests that pass the filter, with the driver's and the type's names, latest
// start first.
Json matchingRequests(const LocalBackend &backend, const QString &companyId,
                      const RequestFilter &filter)
{
    const QHash<QString, QString> drivers
        = namesById(backend, QStringLiteral("profiles"), "display_name");
    const QHash<QString, QString> types
        = namesById(backend, QStringLiteral("availability_types"), "name");
    const QHash<QString, QString> depots = homeDepots(backend, companyId);
    QList<Json> requests;
    for (Json row : companyRows(backend, kRequests, companyId)) {
        const QString owner = platform::json::stringAt(row, "driver_id");
        const bool archived = !row.value("archived_at", Json()).is_null()
            || platform::json::stringAt(row, "status") == QLatin1String("archived");
        if (archived && !filter.includeArchived)
            continue;
        if ((!filter.driverId.isEmpty() && owner != filter.driverId)
            || (!filter.depotId.isEmpty() && depots.value(owner) != filter.depotId)
            || (!filter.typeId.isEmpty()
                && platform::json::stringAt(row, "availability_type_id") != filter.typeId)
            || (!filter.status.isEmpty()
                && platform::json::stringAt(row, "status") != filter.status))
            continue;
        // Overlapping the window: starting before its end, ending at or after its start.
        if ((filter.to && !(availabilityRowInstant(row, "start_at") < *filter.to))
            || (filter.from && availabilityRowInstant(row, "end_at") < *filter.from))
            continue;
        if (filter.hasConflict && flagOf(row, "has_conflict") != *filter.hasConflict)
            continue;
        const bool outstanding
            = flagOf(row, "return_to_work_required") && !flagOf(row, "return_to_work_completed");
        if (filter.returnToWorkOutstanding && outstanding != *filter.returnToWorkOutstanding)
            continue;
        // No attachments are kept here: every request is one without.
        if (filter.hasAttachment && *filter.hasAttachment)
            continue;
        row["driver_name"] = drivers.value(owner);
        row["availability_type_name"]
            = types.value(platform::json::stringAt(row, "availability_type_id"));
        requests.append(row);
    }
    std::stable_sort(requests.begin(), requests.end(), [](const Json &a, const Json &b) {
        return availabilityRowInstant(b, "start_at") < availabilityRowInstant(a, "start_at");
    });
    Json list = Json::array();
    for (const Json &row : requests)
        list.push_back(row);
    return list;
}

} // namespace

void registerDriverAvailabilityFunctions(LocalBackend &backend)
{
    backend.registerRpc(
        QStringLiteral("list_driver_availability_requests"), [](const RpcCall &call) {
            RequestFilter filter;
            filter.driverId = textParam(call, "p_driver_id");
            filter.depotId = textParam(call, "p_depot_id");
            filter.typeId = textParam(call, "p_availability_type_id");
            filter.status = textParam(call, "p_status");
            filter.from = instantParam(call, "p_from");
            filter.to = instantParam(call, "p_to");
            filter.hasConflict = flagParam(call, "p_has_conflict");
            filter.returnToWorkOutstanding = flagParam(call, "p_return_to_work_outstanding");
            filter.hasAttachment = flagParam(call, "p_has_attachment");
            filter.includeArchived = flagParam(call, "p_include_archived").value_or(false);
            return matchingRequests(*call.backend, callerCompanyId(call, "office"), filter);
        });
    // A driver's own requests, whatever the office filters would be.
    backend.registerRpc(QStringLiteral("list_my_availability_requests"), [](const RpcCall &call) {
        RequestFilter filter;
        filter.driverId = call.caller.userId;
        filter.status = textParam(call, "p_status");
        filter.from = instantParam(call, "p_from");
        filter.to = instantParam(call, "p_to");
        return matchingRequests(*call.backend, callerCompanyId(call, "driver"), filter);
    });
    // The caller's own requests the office has still to decide, for the driver home.
    backend.registerRpc(QStringLiteral("get_driver_availability_summary"), [](const RpcCall &call) {
        RequestFilter filter;
        filter.driverId = call.caller.userId;
        filter.status = QStringLiteral("submitted");
        return Json{
            {"pending", matchingRequests(*call.backend, callerCompanyId(call, "driver"), filter)},
            {"upcoming_approved", Json::array()},
            {"rejected", Json::array()},
            {"recorded_sickness", Json::array()}};
    });
}

} // namespace localbackend::functions
