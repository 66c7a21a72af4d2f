/*
 * Lets an office take entries off its reports by recording the fact in side tables: a hide or an
 * attendance deletion is a row of its own, and the list functions give those rows back. Calls
 * first resolve the caller's workplace as an office member, then look the entry up only among that
 * workplace's rows. The two writing calls search for an earlier row before they insert, so a
 * repeat succeeds but adds nothing.
 */
#include "localbackend/functions/reports.h"

#include "localbackend/functions/caller_workplace.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"

namespace localbackend::functions {
namespace {

using workplace::callerCompanyId;
using workplace::companyRows;
using workplace::textParam;

const QString kHides = QStringLiteral("report_entry_hides");
const QString kDeletes = QStringLiteral("attendance_office_deletes");

// The table whose rows an entity type names; none for a type the functions do not know.
std::optional<QString> tableOf(const QString &entityType)
{
    if (entityType == QLatin1String("walkaround_check"))
        return QStringLiteral("walkaround_checks");
    if (entityType == QLatin1String("shift_vehicle_usage"))
        return QStringLiteral("shift_vehicle_usage");
    if (entityType == QLatin1String("shift"))
        return QStringLiteral("shifts");
    return std::nullopt;
}

// Resolves p_entity_type to its table or throws 22023, so the code after it can take the type as
// known.
QString entityTable(const RpcCall &call)
{
    const std::optional<QString> table = tableOf(textParam(call, "p_entity_type"));
    if (!table)
        throw platform::RestError(QStringLiteral("Unknown report entry type."),
                                  QStringLiteral("22023"));
    return *table;
}

// Searches only the workplace's own rows, so an id that belongs to another workplace counts as
// absent.
bool companyHasRow(const LocalBackend &backend, const QString &table, const QString &companyId,
                   const QString &id)
{
    for (const Json &row : companyRows(backend, table, companyId)) {
        if (platform::json::stringAt(row, "id") == id)
            return true;
    }
    return false;
}

std::optional<QString> reasonOf(const RpcCall &call)
{
    // A reason made only of spaces counts as none, and the callers then leave the key out of the
    // row.
    const QString reason = textParam(call, "p_reason").trimmed();
    return reason.isEmpty() ? std::nullopt : std::optional<QString>(reason);
}

} // namespace

void registerReportFunctions(LocalBackend &backend)
{
    backend.registerRpc(QStringLiteral("list_report_entry_hides"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        // Called only for its throw: an unknown type is an error here, not an empty list.
        entityTable(call);
        const QString type = textParam(call, "p_entity_type");
        Json rows = Json::array();
        for (const Json &row : companyRows(*call.backend, kHides, companyId)) {
            if (platform::json::stringAt(row, "entity_type") == type)
                rows.push_back(row);
        }
        return rows;
    });
    backend.registerRpc(QStringLiteral("hide_report_entry"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        const QString table = entityTable(call);
        const QString type = textParam(call, "p_entity_type");
        const QString id = textParam(call, "p_entity_id").trimmed();
        // An entry of another workplace gets the same answer as one that does not exist, so the
        // call does not reveal which ids are in use.
        if (id.isEmpty() || !companyHasRow(*call.backend, table, companyId, id))
            throw platform::RestError(QStringLiteral("Report entry not found."),
                                      QStringLiteral("P0002"));
        // Type and id must both match, since the two together name an entry. An entry already
        // hidden answers null at once, so the first hide keeps its reason and its hidden_by.
        for (const Json &row : companyRows(*call.backend, kHides, companyId)) {
            if (platform::json::stringAt(row, "entity_type") == type
                && platform::json::stringAt(row, "entity_id") == id)
                return Json();
        }
        Json hide{{"company_id", companyId},
                  {"entity_type", type},
                  {"entity_id", id},
                  {"hidden_by", call.caller.userId}};
        if (const auto reason = reasonOf(call))
            hide["reason"] = *reason;
        call.backend->insertRows(kHides, hide);
        return Json();
    });
    backend.registerRpc(QStringLiteral("list_attendance_office_deletes"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        Json rows = Json::array();
        for (const Json &row : companyRows(*call.backend, kDeletes, companyId))
            rows.push_back(row);
        return rows;
    });
    backend.registerRpc(QStringLiteral("delete_office_attendance"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        const QString shiftId = textParam(call, "p_shift_id").trimmed();
        if (shiftId.isEmpty()
            || !companyHasRow(*call.backend, QStringLiteral("shifts"), companyId, shiftId))
            throw platform::RestError(QStringLiteral("Shift not found."), QStringLiteral("P0002"));
        // The first deletion stands: a second call for the same shift, even with another reason,
        // changes nothing.
        for (const Json &row : companyRows(*call.backend, kDeletes, companyId)) {
            if (platform::json::stringAt(row, "shift_id") == shiftId)
                return Json();
        }
        // The row in shifts is not removed here; this records that its attendance was deleted, and
        // by whom.
        Json deletion{
            {"company_id", companyId}, {"shift_id", shiftId}, {"deleted_by", call.caller.userId}};
        if (const auto reason = reasonOf(call))
            deletion["reason"] = *reason;
        call.backend->insertRows(kDeletes, deletion);
        return Json();
    });
}

} // namespace localbackend::functions
