/*
 * Moves an alert from open to acknowledged or resolved on behalf of office staff. Both calls take
 * one path: find the alert, check the caller's office membership in the alert's own workplace,
 * then apply a small change to the stored row. The change itself decides whether the alert's
 * status allows it, so a repeated call gets the row back unaltered instead of an error.
 */
#include "localbackend/functions/alerts.h"

#include "localbackend/functions/caller_workplace.h"
#include "platform/json/json.h"

namespace localbackend::functions {

namespace alert_functions_detail {

const QString kAlertsTable = QStringLiteral("alerts");

// The alert's row when the caller is office staff of its workplace; refused otherwise, with
// the same answer whether the alert is elsewhere or missing, so ids of other workplaces leak
// nothing.
Json officeAlertRow(const RpcCall &call)
{
    const QString alertId = workplace::textParam(call, "p_alert_id");
    for (const Json &row : call.backend->rows(kAlertsTable)) {
        if (platform::json::stringAt(row, "id") != alertId)
            continue;
        const QString companyId = platform::json::stringAt(row, "company_id");
        if (workplace::activeMembership(*call.backend, call.caller.userId, companyId, "office"))
            return row;
        // The id has been found and the caller may not touch it, so the search ends and falls into
        // the same refusal as an unknown id.
        break;
    }
    workplace::refuse(QStringLiteral("Alert not found or not permitted"), "42501");
}

// The workplace and id for the update come from the checked row, not from the call.
Json changeAlert(const RpcCall &call, const std::function<void(Json &)> &change)
{
    const Json row = officeAlertRow(call);
    const std::optional<Json> changed = workplace::updateCompanyRow(
        *call.backend, kAlertsTable, platform::json::stringAt(row, "company_id"),
        platform::json::stringAt(row, "id"), change);
    // When the update matched no row, the row as it was read is answered.
    return changed.value_or(row);
}

Json acknowledgeAlert(const RpcCall &call)
{
    const QString now = workplace::nowText(*call.backend);
    return changeAlert(call, [&](Json &row) {
        // Leaves the first acknowledgement's time and name in place, and keeps a resolved alert
        // from going back.
        if (platform::json::stringAt(row, "status") != QLatin1String("open"))
            return;
        row["status"] = "acknowledged";
        row["acknowledged_at"] = now;
        row["acknowledged_by"] = call.caller.userId;
    });
}

Json resolveAlert(const RpcCall &call)
{
    const QString now = workplace::nowText(*call.backend);
    const QString note = workplace::textParam(call, "p_note").trimmed();
    return changeAlert(call, [&](Json &row) {
        // A second resolve keeps the first one's note, time and name.
        if (platform::json::stringAt(row, "status") == QLatin1String("resolved"))
            return;
        row["status"] = "resolved";
        row["resolved_at"] = now;
        row["resolved_by"] = call.caller.userId;
        row["resolution_note"] = note.isEmpty() ? Json(nullptr) : Json(note);
    });
}

} // namespace alert_functions_detail

void registerAlertFunctions(LocalBackend &backend)
{
    backend.registerRpc(QStringLiteral("acknowledge_alert"),
                        alert_functions_detail::acknowledgeAlert);
    backend.registerRpc(QStringLiteral("resolve_alert"), alert_functions_detail::resolveAlert);
}

} // namespace localbackend::functions
