/*
 * Builds an Alert from one backend row. Identifiers are checked first and stop the row when
 * missing; after that enums fall back, absent texts become none or empty, and the delivery list is
 * cleaned entry by entry before AlertDelivery::fromMap reads it.
 */
#include "comms/alert_rows.h"

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"

namespace SupabaseRowMappers {

namespace {

QList<AlertDelivery> deliveriesFromJsonb(const Json &value)
{
    QList<AlertDelivery> deliveries;
    // A delivery status of another shape, null included, means no deliveries and not a failed row.
    if (!value.is_array())
        return deliveries;
    for (const Json &element : value) {
        // Entries that are not objects are skipped, so [null, {"channel": "email"}] gives one
        // delivery.
        if (!element.is_object())
            continue;
        // A fresh object with just the keys fromMap reads, so that either spelling of the attempt
        // time reaches it under one name.
        Json reduced = Json::object();
        reduced["channel"] = platform::json::valueAt(element, "channel");
        reduced["status"] = platform::json::valueAt(element, "status");
        reduced["detail"] = platform::json::valueAt(element, "detail");
        const Json &camel = platform::json::valueAt(element, "attemptedAt");
        // The camel-case key wins when both are set; "attempted_at" is used only when it is null.
        reduced["attemptedAt"]
            = camel.is_null() ? platform::json::valueAt(element, "attempted_at") : camel;
        // A channel, status or detail that is not text throws from here, and nothing in this file
        // catches it, so the whole row fails.
        deliveries.append(AlertDelivery::fromMap(reduced));
    }
    return deliveries;
}

} // namespace

Alert alertFromRow(const Json &row)
{
    // Runs before any field is read, so the two idText calls below can count on both identifiers.
    requireIds(row, QStringLiteral("Alert"), {"id", "company_id"});
    const auto at
        = [&row](const char *column) { return StrictColumns::tolerantInstant(row, column); };
    Alert alert;
    alert.id = idText(platform::json::valueAt(row, "id"));
    alert.companyId = idText(platform::json::valueAt(row, "company_id"));
    // "type" goes first and "alert_type" stands in only when it gives none. A "type" with an
    // unknown word does not move on to the second column; it parses as system.
    std::optional<QString> type = textOrNull(row, "type");
    if (!type)
        type = textOrNull(row, "alert_type");
    alert.type = alertTypeFromString(type);
    alert.severity = alertSeverityFromString(textOrNull(row, "severity"));
    alert.status = alertStatusFromString(textOrNull(row, "status"));
    alert.driverId = optionalId(row, "driver_id");
    alert.driverNameSnapshot = textOrNull(row, "driver_name_snapshot");
    alert.shiftId = optionalId(row, "shift_id");
    alert.depotId = optionalId(row, "depot_id");
    // Title and message are plain strings in Alert, so absent text becomes empty here, unlike the
    // note, which stays none.
    alert.title = textOrNull(row, "title").value_or(QString());
    alert.message = textOrNull(row, "message").value_or(QString());
    alert.scheduledStart = at("scheduled_start");
    alert.detectedAt = at("detected_at");
    alert.acknowledgedAt = at("acknowledged_at");
    alert.acknowledgedBy = optionalId(row, "acknowledged_by");
    alert.resolvedAt = at("resolved_at");
    alert.resolvedBy = optionalId(row, "resolved_by");
    alert.resolutionNote = textOrNull(row, "resolution_note");
    alert.deliveryChannels = StrictColumns::idList(row, "delivery_channels");
    alert.deliveries = deliveriesFromJsonb(platform::json::valueAt(row, "delivery_status"));
    alert.createdAt = at("created_at");
    at("updated_at");
    return alert;
}

} // namespace SupabaseRowMappers
