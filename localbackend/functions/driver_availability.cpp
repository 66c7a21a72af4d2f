#include "localbackend/functions/driver_availability.h"

#include <QHash>
#include <algorithm>

#include "localbackend/functions/caller_workplace.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/time/date_time.h"

namespace localbackend::functions {
namespace {

using workplace::activeMembership;
using workplace::callerCompanyId;
using workplace::companyRows;
using workplace::flagParam;
using workplace::instantParam;
using workplace::nowText;
using workplace::refuse;
using workplace::textParam;
using workplace::updateCompanyRow;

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

Json sortedTypes(QList<Json> types)
{
    std::stable_sort(types.begin(), types.end(), [](const Json &a, const Json &b) {
        const int orderA = a.value("display_order", 0);
        const int orderB = b.value("display_order", 0);
        if (orderA != orderB)
            return orderA < orderB;
        return platform::json::stringAt(a, "name") < platform::json::stringAt(b, "name");
    });
    Json list = Json::array();
    for (const Json &row : types)
        list.push_back(row);
    return list;
}

Json settingsRow(const LocalBackend &backend, const QString &companyId)
{
    const QList<Json> rows
        = companyRows(backend, QStringLiteral("driver_availability_settings"), companyId);
    if (!rows.isEmpty())
        return rows.front();
    // The defaults a company has before the office saves its own.
    return Json{{"company_id", companyId},
                {"minimum_notice_days", 7},
                {"maximum_request_days", 28},
                {"allow_overlapping_requests", false},
                {"allow_driver_cancel_approved", true},
                {"require_reason", true},
                {"holiday_year_start_month", 1},
                {"holiday_year_start_day", 1},
                {"annual_holiday_allowance_days", nullptr},
                {"conflict_behaviour", "warning_only"}};
}

double numberOf(const Json &row, const char *column)
{
    const Json &value = row.value(column, Json());
    return value.is_number() ? value.get<double>() : 0.0;
}

// The caller's own request with the id; another driver's request is as good as missing.
Json ownRequest(const RpcCall &call, const QString &companyId, const QString &id)
{
    for (const Json &row : companyRows(*call.backend, kRequests, companyId)) {
        if (platform::json::stringAt(row, "id") == id
            && platform::json::stringAt(row, "driver_id") == call.caller.userId)
            return row;
    }
    refuse(QStringLiteral("Availability request not found."), "P0002");
}

Json withTypeName(const LocalBackend &backend, Json row)
{
    row["availability_type_name"]
        = namesById(backend, QStringLiteral("availability_types"), "name")
              .value(platform::json::stringAt(row, "availability_type_id"));
    return row;
}

Json activeType(const LocalBackend &backend, const QString &companyId, const QString &typeId)
{
    for (const Json &row : companyRows(backend, QStringLiteral("availability_types"), companyId)) {
        if (platform::json::stringAt(row, "id") == typeId && row.value("active", true))
            return row;
    }
    refuse(QStringLiteral("Choose an availability type."), "22023");
}

Json upsertOwnRequest(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "driver");
    const auto start = instantParam(call, "p_start_at");
    const auto end = instantParam(call, "p_end_at");
    if (!start || !end)
        refuse(QStringLiteral("Start and end are required."), "22023");
    if (!(*start < *end))
        refuse(QStringLiteral("End must be after start."), "22023");
    const QString typeId = textParam(call, "p_availability_type_id");
    activeType(*call.backend, companyId, typeId);
    const Json settings = settingsRow(*call.backend, companyId);
    const QString reason = textParam(call, "p_driver_reason").trimmed();
    if (reason.isEmpty() && settings.value("require_reason", true))
        refuse(QStringLiteral("A reason is required for availability requests."), "22023");
    const qint64 days = start->toUtc().date().daysTo(end->toUtc().date()) + 1;
    if (days > settings.value("maximum_request_days", 28))
        refuse(QStringLiteral("This request exceeds maximum request length of %1 days.")
                   .arg(settings.value("maximum_request_days", 28)),
               "22023");
    Json fields{{"availability_type_id", typeId},
                {"start_at", start->toUtcIsoString()},
                {"end_at", end->toUtcIsoString()},
                {"all_day", flagParam(call, "p_all_day").value_or(true)},
                {"driver_reason", reason}};
    const QString id = textParam(call, "p_id");
    if (id.isEmpty()) {
        fields["company_id"] = companyId;
        fields["driver_id"] = call.caller.userId;
        fields["requested_by"] = call.caller.userId;
        fields["status"] = "draft";
        return withTypeName(*call.backend, call.backend->insertRows(kRequests, fields).front());
    }
    if (platform::json::stringAt(ownRequest(call, companyId, id), "status")
        != QLatin1String("draft"))
        refuse(QStringLiteral("Only a draft can be changed."), "22023");
    const std::optional<Json> saved
        = updateCompanyRow(*call.backend, kRequests, companyId, id, [&](Json &row) {
              for (auto field = fields.begin(); field != fields.end(); ++field)
                  row[field.key()] = field.value();
          });
    return withTypeName(*call.backend, *saved);
}

// Moves the caller's own request on when its status is one of those given.
Json moveOwnRequest(const RpcCall &call, const QStringList &from, const char *to,
                    const char *stampColumn, const QString &refusal)
{
    const QString companyId = callerCompanyId(call, "driver");
    const QString id = textParam(call, "p_request_id");
    const Json row = ownRequest(call, companyId, id);
    if (!from.contains(platform::json::stringAt(row, "status")))
        refuse(refusal, "22023");
    const QString now = nowText(*call.backend);
    const std::optional<Json> saved
        = updateCompanyRow(*call.backend, kRequests, companyId, id, [&](Json &stored) {
              stored["status"] = to;
              stored[stampColumn] = now;
          });
    return withTypeName(*call.backend, *saved);
}

} // namespace

void registerDriverAvailabilityFunctions(LocalBackend &backend)
{
    backend.registerRpc(QStringLiteral("list_availability_types"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        const bool includeInactive = flagParam(call, "p_include_inactive").value_or(false);
        QList<Json> types;
        for (const Json &row :
             companyRows(*call.backend, QStringLiteral("availability_types"), companyId)) {
            if (includeInactive || row.value("active", true))
                types.append(row);
        }
        return sortedTypes(types);
    });
    backend.registerRpc(
        QStringLiteral("get_driver_availability_settings"),
        [](const RpcCall &call) { return settingsRow(*call.backend, callerCompanyId(call)); });
    // The driver's own allowance, or any driver's for the office; none without a row.
    backend.registerRpc(QStringLiteral("get_driver_holiday_allowance"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        const QString driverId = textParam(call, "p_driver_id");
        if (driverId != call.caller.userId
            && !activeMembership(*call.backend, call.caller.userId, companyId, "office"))
            refuse(QStringLiteral("Only the office can read another driver's allowance."), "42501");
        const Json &year = call.params.value("p_holiday_year", Json());
        std::optional<Json> chosen;
        for (const Json &row :
             companyRows(*call.backend, QStringLiteral("driver_holiday_allowances"), companyId)) {
            if (platform::json::stringAt(row, "driver_id") != driverId)
                continue;
            const int rowYear = row.value("holiday_year", 0);
            if (year.is_number() ? rowYear == year.get<int>()
                                 : !chosen || rowYear > chosen->value("holiday_year", 0))
                chosen = row;
        }
        if (!chosen)
            return Json::array();
        Json row = *chosen;
        row["remaining_days"] = numberOf(row, "entitlement_days")
            + numberOf(row, "carried_over_days") - numberOf(row, "used_days")
            - numberOf(row, "pending_days");
        return Json::array({row});
    });
    backend.registerRpc(QStringLiteral("upsert_driver_availability_request"), &upsertOwnRequest);
    backend.registerRpc(
        QStringLiteral("submit_driver_availability_request"), [](const RpcCall &call) {
            return moveOwnRequest(call, {QStringLiteral("draft")}, "submitted", "requested_at",
                                  QStringLiteral("Only a draft can be submitted."));
        });
    backend.registerRpc(
        QStringLiteral("cancel_driver_availability_request"), [](const RpcCall &call) {
            return moveOwnRequest(call, {QStringLiteral("draft"), QStringLiteral("submitted")},
                                  "cancelled", "cancelled_at",
                                  QStringLiteral("This request can no longer be cancelled."));
        });
    backend.registerRpc(
        QStringLiteral("register_driver_availability_attachment"), [](const RpcCall &call) {
            const QString companyId = callerCompanyId(call, "driver");
            const QString requestId = textParam(call, "p_request_id");
            ownRequest(call, companyId, requestId);
            const QString path = textParam(call, "p_storage_path");
            if (path.isEmpty())
                refuse(QStringLiteral("A stored file is required."), "22023");
            const Json &size = call.params.value("p_file_size_bytes", Json());
            Json row{{"company_id", companyId},
                     {"request_id", requestId},
                     {"driver_id", call.caller.userId},
                     {"storage_path", path},
                     {"original_filename", textParam(call, "p_original_filename")},
                     {"mime_type", textParam(call, "p_mime_type")},
                     {"file_size_bytes", size.is_number() ? size : Json(0)},
                     {"uploaded_by", call.caller.userId}};
            return call.backend->insertRows(QStringLiteral("driver_availability_attachments"), row)
                .front();
        });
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
    // The office calendar's view of the requests: one entry per request overlapping the window,
    // with the names the calendar shows.
    backend.registerRpc(
        QStringLiteral("list_driver_availability_calendar"), [](const RpcCall &call) {
            RequestFilter filter;
            filter.driverId = textParam(call, "p_driver_id");
            filter.depotId = textParam(call, "p_depot_id");
            filter.typeId = textParam(call, "p_availability_type_id");
            filter.status = textParam(call, "p_status");
            filter.from = instantParam(call, "p_from");
            filter.to = instantParam(call, "p_to");
            const QString companyId = callerCompanyId(call, "office");
            const QHash<QString, QString> depotNames
                = namesById(*call.backend, QStringLiteral("depots"), "name");
            const QHash<QString, QString> depots = homeDepots(*call.backend, companyId);
            Json entries = Json::array();
            for (const Json &row : matchingRequests(*call.backend, companyId, filter)) {
                const QString driver = platform::json::stringAt(row, "driver_id");
                const QString depot = depotNames.value(depots.value(driver));
                entries.push_back(Json{{"request_id", row.value("id", Json())},
                                       {"driver_id", driver},
                                       {"driver_name", row.value("driver_name", Json())},
                                       {"type_name", row.value("availability_type_name", Json())},
                                       {"status", row.value("status", Json())},
                                       {"start_at", row.value("start_at", Json())},
                                       {"end_at", row.value("end_at", Json())},
                                       {"all_day", row.value("all_day", Json(true))},
                                       {"depot_name", depot.isEmpty() ? Json() : Json(depot)},
                                       {"has_conflict", flagOf(row, "has_conflict")}});
            }
            return entries;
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
