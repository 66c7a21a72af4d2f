#include "localbackend/functions/driver_availability.h"

#include <QHash>
#include <algorithm>

#include "localbackend/functions/caller_workplace.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/time/date_time.h"

namespace localbackend::functions {
namespace {

using namespace workplace;

const QString kRequests = QStringLiteral("driver_availability_requests");

[[noreturn]] void refuse(const QString &message, const char *code)
{
    throw platform::RestError(message, QString::fromLatin1(code));
}

std::optional<platform::DateTime> instantParam(const RpcCall &call, const char *name)
{
    const Json &value = call.params.value(name, Json());
    if (value.is_null())
        return std::nullopt;
    const std::optional<platform::DateTime> parsed = value.is_string()
        ? platform::DateTime::parseIso8601(platform::json::string(value))
        : std::nullopt;
    if (!parsed)
        refuse(QStringLiteral("invalid input syntax for type timestamp with time zone"), "22007");
    return parsed;
}

std::optional<bool> flagParam(const RpcCall &call, const char *name)
{
    const Json &value = call.params.value(name, Json());
    if (value.is_null())
        return std::nullopt;
    if (!value.is_boolean())
        refuse(QStringLiteral("invalid input syntax for type boolean"), "22P02");
    return value.get<bool>();
}

platform::DateTime rowInstant(const Json &row, const char *column)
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

} // namespace

void registerDriverAvailabilityFunctions(LocalBackend &backend)
{
    backend.registerRpc(
        QStringLiteral("list_driver_availability_requests"), [](const RpcCall &call) {
            const QString companyId = callerCompanyId(call, "office");
            const QString driverId = textParam(call, "p_driver_id");
            const QString depotId = textParam(call, "p_depot_id");
            const QString typeId = textParam(call, "p_availability_type_id");
            const QString status = textParam(call, "p_status");
            const auto from = instantParam(call, "p_from");
            const auto to = instantParam(call, "p_to");
            const auto hasConflict = flagParam(call, "p_has_conflict");
            const auto returnToWorkOutstanding = flagParam(call, "p_return_to_work_outstanding");
            // No attachments are kept here: every request is one without.
            const auto hasAttachment = flagParam(call, "p_has_attachment");
            const bool includeArchived = flagParam(call, "p_include_archived").value_or(false);

            const QHash<QString, QString> drivers
                = namesById(*call.backend, QStringLiteral("profiles"), "display_name");
            const QHash<QString, QString> types
                = namesById(*call.backend, QStringLiteral("availability_types"), "name");
            const QHash<QString, QString> depots = homeDepots(*call.backend, companyId);
            QList<Json> requests;
            for (Json row : companyRows(*call.backend, kRequests, companyId)) {
                const QString owner = platform::json::stringAt(row, "driver_id");
                const bool archived = !row.value("archived_at", Json()).is_null()
                    || platform::json::stringAt(row, "status") == QLatin1String("archived");
                if (archived && !includeArchived)
                    continue;
                if ((!driverId.isEmpty() && owner != driverId)
                    || (!depotId.isEmpty() && depots.value(owner) != depotId)
                    || (!typeId.isEmpty()
                        && platform::json::stringAt(row, "availability_type_id") != typeId)
                    || (!status.isEmpty() && platform::json::stringAt(row, "status") != status))
                    continue;
                // Overlapping the window: starting before its end, ending at or after its start.
                if ((to && !(rowInstant(row, "start_at") < *to))
                    || (from && rowInstant(row, "end_at") < *from))
                    continue;
                if (hasConflict && flagOf(row, "has_conflict") != *hasConflict)
                    continue;
                const bool outstanding = flagOf(row, "return_to_work_required")
                    && !flagOf(row, "return_to_work_completed");
                if (returnToWorkOutstanding && outstanding != *returnToWorkOutstanding)
                    continue;
                if (hasAttachment && *hasAttachment)
                    continue;
                row["driver_name"] = drivers.value(owner);
                row["availability_type_name"]
                    = types.value(platform::json::stringAt(row, "availability_type_id"));
                requests.append(row);
            }
            std::stable_sort(requests.begin(), requests.end(), [](const Json &a, const Json &b) {
                return rowInstant(b, "start_at") < rowInstant(a, "start_at");
            });
            Json list = Json::array();
            for (const Json &row : requests)
                list.push_back(row);
            return list;
        });
}

} // namespace localbackend::functions
