/*
 * Converts a diagnostic snapshot to a JSON object and back. The writer puts null where an optional
 * has no value, and the small readers at the top turn null back into an empty optional, so absence
 * survives the round trip. Text fields accept a value of any kind, while booleans, numbers and the
 * id list throw a TypeError on the wrong kind, which abandons the whole snapshot. Writer and
 * reader share nothing but the key names: a key renamed on one side alone would read back as its
 * default without an error.
 */
#include "attendance/geofence_attendance_diagnostic.h"

#include <climits>
#include <cmath>

#include "backend/strict_columns.h"
#include "platform/errors/errors.h"
#include "platform/json/text_form.h"

namespace {

using SupabaseRowMappers::StrictColumns::orNull;

const Json &valueOf(const Json &map, const char *key)
{
    return platform::json::valueAt(map, key);
}

std::optional<QString> textForm(const Json &map, const char *key)
{
    const Json &value = valueOf(map, key);
    if (value.is_null())
        return std::nullopt;
    return platform::json::textForm(value);
}

std::optional<bool> optionalBool(const Json &map, const char *key)
{
    const Json &value = valueOf(map, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_boolean())
        throw platform::TypeError(QStringLiteral("Expected a boolean in the diagnostic."));
    return value.get<bool>();
}

// Reads any JSON number and drops its fraction towards zero, so 12.9 gives 12 and -0.5 gives 0.
std::optional<int> optionalTruncated(const Json &map, const char *key)
{
    const Json &value = valueOf(map, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number())
        throw platform::TypeError(QStringLiteral("Expected a number in the diagnostic."));
    const double truncated = std::trunc(value.get<double>());
    // Casting a double outside the int range is undefined behaviour, so the range is tested first.
    // The test is written as a negation because comparisons with NaN are false: NaN fails it and
    // throws instead of reaching the cast.
    if (!(truncated >= INT_MIN && truncated <= INT_MAX))
        throw platform::TypeError(QStringLiteral("A count in the diagnostic is out of range."));
    return static_cast<int>(truncated);
}

} // namespace

Json GeofenceAttendanceDiagnostic::toMap() const
{
    Json map = Json::object();
    map["recorded_at"] = recordedAt.toUtcIsoString();
    map["user_id"] = orNull(userId);
    map["company_id"] = orNull(companyId);
    map["shift_id"] = orNull(shiftId);
    map["depot_id"] = orNull(depotId);
    map["depot_name"] = orNull(depotName);
    map["permission_state"] = orNull(permissionState);
    // Both arms are wrapped in Json because a plain bool and nullptr have no common type for the
    // conditional.
    map["location_services_enabled"]
        = locationServicesEnabled ? Json(*locationServicesEnabled) : Json(nullptr);
    map["precise_location_enabled"] = preciseLocationEnabled;
    map["monitoring_active"] = monitoringActive;
    map["active_zone_count"] = activeZoneCount;
    map["registered_monitor_count"] = registeredMonitorCount;
    map["registered_monitor_ids"] = platform::json::fromStringList(registeredMonitorIds);
    map["accuracy_metres_rounded"]
        = accuracyMetresRounded ? Json(*accuracyMetresRounded) : Json(nullptr);
    map["zone_match_summary"] = orNull(zoneMatchSummary);
    map["last_event_summary"] = orNull(lastEventSummary);
    map["last_rpc_status"] = orNull(lastRpcStatus);
    map["last_rpc_message"] = orNull(lastRpcMessage);
    map["last_error"] = orNull(lastError);
    map["configuration_summary"] = orNull(configurationSummary);
    return map;
}

GeofenceAttendanceDiagnostic GeofenceAttendanceDiagnostic::fromMap(const Json &map)
{
    GeofenceAttendanceDiagnostic diagnostic;
    const std::optional<QString> recordedAt = textForm(map, "recorded_at");
    // A null time skips the parser. Text that does not parse ends in the same empty optional, so
    // both cases share the fallback on the next line.
    const std::optional<platform::DateTime> parsed
        = recordedAt ? platform::DateTime::parseIso8601(*recordedAt) : std::nullopt;
    diagnostic.recordedAt = parsed.value_or(platform::DateTime());
    diagnostic.userId = textForm(map, "user_id");
    diagnostic.companyId = textForm(map, "company_id");
    diagnostic.shiftId = textForm(map, "shift_id");
    diagnostic.depotId = textForm(map, "depot_id");
    diagnostic.depotName = textForm(map, "depot_name");
    diagnostic.permissionState = textForm(map, "permission_state");
    diagnostic.locationServicesEnabled = optionalBool(map, "location_services_enabled");
    // Only an absent value becomes true here; a stored false stays false. The other flag and the
    // counts fall back to false and zero.
    diagnostic.preciseLocationEnabled
        = optionalBool(map, "precise_location_enabled").value_or(true);
    diagnostic.monitoringActive = optionalBool(map, "monitoring_active").value_or(false);
    diagnostic.activeZoneCount = optionalTruncated(map, "active_zone_count").value_or(0);
    diagnostic.registeredMonitorCount
        = optionalTruncated(map, "registered_monitor_count").value_or(0);
    // An absent list leaves the ids empty, whereas a value of another kind is an error. The
    // elements are not checked for kind, as each one is taken in its text form.
    const Json &ids = valueOf(map, "registered_monitor_ids");
    if (!ids.is_null()) {
        if (!ids.is_array())
            throw platform::TypeError(QStringLiteral("Expected a list in the diagnostic."));
        for (const Json &id : ids)
            diagnostic.registeredMonitorIds.append(platform::json::textForm(id));
    }
    diagnostic.accuracyMetresRounded = optionalTruncated(map, "accuracy_metres_rounded");
    diagnostic.zoneMatchSummary = textForm(map, "zone_match_summary");
    diagnostic.lastEventSummary = textForm(map, "last_event_summary");
    diagnostic.lastRpcStatus = textForm(map, "last_rpc_status");
    diagnostic.lastRpcMessage = textForm(map, "last_rpc_message");
    diagnostic.lastError = textForm(map, "last_error");
    diagnostic.configurationSummary = textForm(map, "configuration_summary");
    return diagnostic;
}
