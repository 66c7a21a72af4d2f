/*
 * Converts JSON rows of depots, verification zones and clock-out zones into records, and records
 * into rows for saving. Reading checks the required ids first, where the table demands them, then
 * fills each field through a tolerant helper with its own fallback. Writing leaves out the id and
 * both times, so whoever sends the row must address it separately. Reader and writer share column
 * names by literal text alone: a key changed on one side makes the other quietly read its
 * fallback.
 */
#include "sites/depot_rows.h"

#include <cmath>

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"
#include "backend/wire_value_table.h"
#include "platform/json/text_form.h"

namespace SupabaseRowMappers {

namespace {

// The fallback applies only when no number could be read, so a stored 0 stays 0 and is not
// replaced by, say, the 150 metre default.
double realOr(const Json &row, const char *name, double fallback)
{
    return StrictColumns::tolerantDouble(row, name).value_or(fallback);
}

// Circle zones keep an empty array where depots and clock-out zones write null.
Json polygonOrNull(const QList<GeoCoordinate> &polygon)
{
    return polygon.isEmpty() ? Json(nullptr) : GeoCoordinate::listToJson(polygon);
}

// The zone table compares the stored value itself: a value of another kind is a circle too.
DepotGeofenceType zoneGeofenceType(const Json &value)
{
    // A number or null in the column ends here as a circle. Without this test such a value would
    // have to go through the text conversion meant for strings.
    if (!value.is_string())
        return DepotGeofenceType::radius;
    return depotGeofenceTypeFromString(platform::json::string(value));
}

// Older depot rows' names of today's modes.
constexpr WireValue<DepotVerificationMode> kDepotVerificationModeLegacyWire[] = {
    {DepotVerificationMode::geofenceOrBluetooth, "bluetoothOnly"},
    {DepotVerificationMode::geofenceOrBluetooth, "combined"},
    {DepotVerificationMode::anyVerifiedMethod, "depotDevice"},
};

QStringList capabilitiesFrom(const Json &value)
{
    // Anything but an array, null included, gives the single entry gps. An empty array is an
    // answer of its own and stays an empty list; elements that aren't text are kept through their
    // text form.
    if (!value.is_array())
        return {QStringLiteral("gps")};
    QStringList capabilities;
    for (const Json &element : value)
        capabilities.append(platform::json::textForm(element));
    return capabilities;
}

// Halves away from zero; a radius that is no number at all has no whole-number form.
Json roundedRadius(double radius)
{
    // Converting NaN or an infinity to an integer is undefined behaviour in C++, so this test has
    // to come before the cast. Finite values round as 99.4 to 99 and 99.5 to 100.
    if (!std::isfinite(radius))
        return Json(nullptr);
    return Json(static_cast<qint64>(std::round(radius)));
}

} // namespace

DepotVerificationMode parseDepotVerificationMode(const Json &value)
{
    // A null column is settled before any text is made from it, so the tables below only see real
    // values.
    if (value.is_null())
        return DepotVerificationMode::geofenceOnly;
    const QString text = platform::json::textForm(value);
    // Legacy names are tried first, then today's names; no name stands in both tables, so neither
    // lookup hides the other. "combined" is found here and gives geofenceOrBluetooth, while
    // "geofenceAndBluetooth" misses and is matched by the call below. Writing uses today's names
    // only, so a row read as "combined" is saved back as "geofenceOrBluetooth".
    if (const auto legacy = wireTableMatch(kDepotVerificationModeLegacyWire, text))
        return *legacy;
    return depotVerificationModeFromString(text);
}

Depot depotFromRow(const Json &row)
{
    // Runs before any field is read, so a row without its ids fails as a whole instead of
    // producing a depot that could later be saved as a new one.
    requireIds(row, QStringLiteral("Depot"), {"id", "company_id"});
    Depot depot;
    depot.id = idText(column(row, "id"));
    depot.companyId = idText(column(row, "company_id"));
    depot.name = textOr(row, "name");
    depot.addressLabel = textOr(row, "address_label");
    depot.latitude = realOr(row, "latitude", 0);
    depot.longitude = realOr(row, "longitude", 0);
    depot.geofenceType = depotGeofenceTypeFromString(textOrNull(row, "geofence_type"));
    // The fallbacks in this reader repeat the member defaults of Depot (150, 20, 10 and the
    // flags). Change both together, or a depot read from a sparse row will differ from one built
    // in code.
    depot.geofenceRadiusMetres = realOr(row, "geofence_radius_metres", 150);
    depot.geofencePolygon = GeoCoordinate::listFromJson(column(row, "geofence_polygon"));
    depot.geofenceToleranceMetres = realOr(row, "geofence_tolerance_metres", 20);
    depot.attendanceGraceMinutes
        = StrictColumns::tolerantInt32(row, "attendance_grace_minutes").value_or(10);
    // The four clock windows keep "none" apart from 0: none leaves the choice to the attendance
    // defaults, while 0 is a window of no minutes. A value_or here would lose that difference.
    depot.clockInEarlyMinutes = StrictColumns::tolerantInt32(row, "clock_in_early_minutes");
    depot.clockInLateMinutes = StrictColumns::tolerantInt32(row, "clock_in_late_minutes");
    depot.clockOutEarlyMinutes = StrictColumns::tolerantInt32(row, "clock_out_early_minutes");
    depot.clockOutLateMinutes = StrictColumns::tolerantInt32(row, "clock_out_late_minutes");
    depot.automaticAttendanceEnabled
        = StrictColumns::tolerantBool(row, "automatic_attendance_enabled", false);
    depot.requireGeofenceForAutomaticCheckIn
        = StrictColumns::tolerantBool(row, "require_geofence_for_automatic_check_in", true);
    depot.bluetoothVerificationEnabled
        = StrictColumns::tolerantBool(row, "bluetooth_verification_enabled", false);
    depot.depotDeviceVerificationEnabled
        = StrictColumns::tolerantBool(row, "depot_device_verification_enabled", false);
    depot.verificationMode = parseDepotVerificationMode(column(row, "verification_mode"));
    depot.active = StrictColumns::tolerantBool(row, "is_active", true);
    depot.createdAt = StrictColumns::tolerantInstant(row, "created_at");
    depot.updatedAt = StrictColumns::tolerantInstant(row, "updated_at");
    return depot;
}

Json depotToRow(const Depot &depot, const QString &companyId)
{
    Json row = Json::object();
    row["company_id"] = companyId;
    // Only the name is trimmed; the address label goes out exactly as entered.
    row["name"] = depot.name.trimmed();
    row["address_label"] = depot.addressLabel;
    row["latitude"] = depot.latitude;
    row["longitude"] = depot.longitude;
    row["geofence_type"] = depotGeofenceTypeName(depot.geofenceType);
    row["geofence_radius_metres"] = depot.geofenceRadiusMetres;
    row["geofence_polygon"] = polygonOrNull(depot.geofencePolygon);
    row["geofence_tolerance_metres"] = depot.geofenceToleranceMetres;
    row["attendance_grace_minutes"] = depot.attendanceGraceMinutes;
    // The key is present even when the window is unset, so the row carries an explicit null and a
    // cleared window doesn't silently keep its earlier value.
    row["clock_in_early_minutes"] = StrictColumns::orNull(depot.clockInEarlyMinutes);
    row["clock_in_late_minutes"] = StrictColumns::orNull(depot.clockInLateMinutes);
    row["clock_out_early_minutes"] = StrictColumns::orNull(depot.clockOutEarlyMinutes);
    row["clock_out_late_minutes"] = StrictColumns::orNull(depot.clockOutLateMinutes);
    row["automatic_attendance_enabled"] = depot.automaticAttendanceEnabled;
    row["require_geofence_for_automatic_check_in"] = depot.requireGeofenceForAutomaticCheckIn;
    row["bluetooth_verification_enabled"] = depot.bluetoothVerificationEnabled;
    row["depot_device_verification_enabled"] = depot.depotDeviceVerificationEnabled;
    row["verification_mode"] = depotVerificationModeName(depot.verificationMode);
    // Depots name this column is_active, while both zone tables name it active. With the wrong key
    // the reader would fall back to true and show an inactive depot as active.
    row["is_active"] = depot.active;
    return row;
}

DepotVerificationZone depotVerificationZoneFromRow(const Json &row)
{
    requireIds(row, QStringLiteral("Verification zone"), {"id", "company_id", "depot_id"});
    DepotVerificationZone zone;
    zone.id = idText(column(row, "id"));
    zone.companyId = idText(column(row, "company_id"));
    zone.depotId = idText(column(row, "depot_id"));
    zone.name = textOr(row, "name");
    zone.latitude = realOr(row, "latitude", 0);
    zone.longitude = realOr(row, "longitude", 0);
    // Takes the raw column rather than textOrNull, which lets a value of another kind become a
    // circle instead of an error.
    zone.geofenceType = zoneGeofenceType(column(row, "geofence_type"));
    // The exact radius wins, then the rounded column, then 150. With 80.4 and 80 stored the zone
    // gets 80.4; with only radius_metres 80 it gets 80; with neither it gets 150.
    zone.geofenceRadiusMetres = StrictColumns::tolerantDouble(row, "geofence_radius_metres")
                                    .value_or(realOr(row, "radius_metres", 150));
    zone.geofencePolygon = GeoCoordinate::listFromJson(column(row, "geofence_polygon"));
    zone.geofenceToleranceMetres = realOr(row, "geofence_tolerance_metres", 20);
    // Matches today's names only. The legacy depot names aren't known here, so "combined" in a
    // zone row reads as geofenceOnly.
    zone.verificationMode = depotVerificationModeFromString(textOrNull(row, "verification_mode"));
    zone.bluetoothVerificationEnabled
        = StrictColumns::tolerantBool(row, "bluetooth_verification_enabled", false);
    zone.depotDeviceVerificationEnabled
        = StrictColumns::tolerantBool(row, "depot_device_verification_enabled", false);
    zone.verificationCapabilities = capabilitiesFrom(column(row, "verification_capabilities"));
    zone.attendanceUse = attendanceBoundaryUseFromString(textOrNull(row, "attendance_use"));
    zone.active = StrictColumns::tolerantBool(row, "active", true);
    zone.sortOrder = StrictColumns::tolerantInt32(row, "sort_order").value_or(0);
    zone.createdAt = StrictColumns::tolerantInstant(row, "created_at");
    zone.updatedAt = StrictColumns::tolerantInstant(row, "updated_at");
    return zone;
}

Json depotVerificationZoneToRow(const DepotVerificationZone &zone, const QString &companyId)
{
    Json row = Json::object();
    row["company_id"] = companyId;
    row["depot_id"] = zone.depotId;
    row["name"] = zone.name.trimmed();
    row["latitude"] = zone.latitude;
    row["longitude"] = zone.longitude;
    // The rounded copy is what a reader falls back on when the exact column holds no number, so
    // both must be derived from the same field.
    row["radius_metres"] = roundedRadius(zone.geofenceRadiusMetres);
    row["geofence_type"] = depotGeofenceTypeName(zone.geofenceType);
    row["geofence_radius_metres"] = zone.geofenceRadiusMetres;
    row["geofence_polygon"] = GeoCoordinate::listToJson(zone.geofencePolygon);
    row["geofence_tolerance_metres"] = zone.geofenceToleranceMetres;
    row["verification_mode"] = depotVerificationModeName(zone.verificationMode);
    row["bluetooth_verification_enabled"] = zone.bluetoothVerificationEnabled;
    row["depot_device_verification_enabled"] = zone.depotDeviceVerificationEnabled;
    row["verification_capabilities"]
        = platform::json::fromStringList(zone.verificationCapabilities);
    row["attendance_use"] = attendanceBoundaryUseWireValue(zone.attendanceUse);
    row["active"] = zone.active;
    row["sort_order"] = zone.sortOrder;
    return row;
}

JobClockOutZone jobClockOutZoneFromRow(const Json &row)
{
    JobClockOutZone zone;
    // There is no requireIds call here, unlike in the other two readers, so a caller that needs an
    // id has to check for empty text itself.
    zone.id = idText(column(row, "id"));
    zone.companyId = idText(column(row, "company_id"));
    zone.name = textOr(row, "name");
    zone.latitude = realOr(row, "latitude", 0);
    zone.longitude = realOr(row, "longitude", 0);
    // Goes through textOrNull like the depot reader, so a geofence type that isn't text is an
    // error here, not a circle as for verification zones.
    zone.geofenceType = depotGeofenceTypeFromString(textOrNull(row, "geofence_type"));
    zone.geofenceRadiusMetres = realOr(row, "geofence_radius_metres", 150);
    zone.geofencePolygon = GeoCoordinate::listFromJson(column(row, "geofence_polygon"));
    zone.geofenceToleranceMetres = realOr(row, "geofence_tolerance_metres", 20);
    zone.active = StrictColumns::tolerantBool(row, "active", true);
    zone.createdAt = StrictColumns::tolerantInstant(row, "created_at");
    zone.updatedAt = StrictColumns::tolerantInstant(row, "updated_at");
    return zone;
}

Json jobClockOutZoneToRow(const JobClockOutZone &zone, const QString &companyId)
{
    Json row = Json::object();
    row["company_id"] = companyId;
    row["name"] = zone.name.trimmed();
    row["latitude"] = zone.latitude;
    row["longitude"] = zone.longitude;
    row["geofence_type"] = depotGeofenceTypeName(zone.geofenceType);
    row["geofence_radius_metres"] = zone.geofenceRadiusMetres;
    // Clock-out zones follow the depot form, with null for a circle, and not the empty array of
    // verification zones.
    row["geofence_polygon"] = polygonOrNull(zone.geofencePolygon);
    row["geofence_tolerance_metres"] = zone.geofenceToleranceMetres;
    row["active"] = zone.active;
    return row;
}

} // namespace SupabaseRowMappers
