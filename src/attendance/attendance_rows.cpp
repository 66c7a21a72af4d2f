/*
 * Turns one JSON row into an AttendanceRecord or a PresenceEvidence. Both readers first insist on
 * the identifying columns and then read the rest field by field, so a gap in an optional column
 * leaves an empty or default field instead of losing the row. The positions of an attendance row
 * take the longest path: a complete location object is preferred, then an object with looser key
 * names, then separate columns. Start and end share that path and differ only in the set of column
 * names passed in.
 */
#include "attendance/attendance_rows.h"

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"
#include "platform/time/clock.h"
#include "sites/geo_location.h"

namespace SupabaseRowMappers {

namespace {

// The value under the first key that is present and not null.
// The key when the object holds it, else the alias.
const char *firstPresent(const Json &object, const char *key, const char *alias)
{
    // A key that holds an explicit null counts as absent, so {"latitude": null, "lat": 51.5} is
    // read through "lat". When neither key has a value the alias is returned and the caller's
    // tolerant read decides the result.
    return column(object, key).is_null() ? alias : key;
}

// Keeps two cases apart: no text means no method was recorded and gives none, while text outside
// the known names, such as "nfc", gives AttendanceMethod::unknown. Calling
// attendanceMethodFromString directly would turn both into unknown.
std::optional<AttendanceMethod> methodOrNull(const Json &row, const char *name)
{
    const std::optional<QString> text = textOrNull(row, name);
    if (!text)
        return std::nullopt;
    return attendanceMethodFromString(text);
}

// The columns of one position: a start or an end.
struct PositionColumns
{
    const char *location;
    const char *latitude;
    const char *longitude;
    const char *accuracy;
    // Not a part of the position itself; it stands in for the capture time when the position
    // brings none.
    const char *actualTime;
};

constexpr PositionColumns kStart{"start_location", "start_latitude", "start_longitude",
                                 "start_accuracy_metres", "actual_start"};
constexpr PositionColumns kEnd{"end_location", "end_latitude", "end_longitude",
                               "end_accuracy_metres", "actual_end"};

// A position given as one object, else as separate columns; none when neither gives both
// coordinates. A capture time the position does not carry is the row's actual time, else now.
std::optional<GeoLocation> _geoFromRowUntimedAsNow(const Json &row, const PositionColumns &columns)
{
    const Json &location = column(row, columns.location);
    // The object's own reader goes first, and what it accepts is returned as it is. The steps
    // below only see rows whose location it did not accept, so their defaults cannot overwrite
    // anything it read.
    if (std::optional<GeoLocation> read = GeoLocation::fromMap(location))
        return read;
    const std::optional<platform::DateTime> actualTime
        = StrictColumns::tolerantInstant(row, columns.actualTime);
    if (location.is_object()) {
        // Each coordinate picks its key separately, so {"lat": 51.5, "lng": -0.1} works and so
        // does a mix of long and short names.
        const std::optional<double> latitude
            = StrictColumns::tolerantDouble(location, firstPresent(location, "latitude", "lat"));
        const std::optional<double> longitude
            = StrictColumns::tolerantDouble(location, firstPresent(location, "longitude", "lng"));
        if (latitude && longitude) {
            GeoLocation position;
            position.latitude = *latitude;
            position.longitude = *longitude;
            // An accuracy of 0.0 here can mean that none was given. The record's separate accuracy
            // fields stay empty in that case, so they are the ones that can tell the two apart.
            position.accuracyMetres
                = StrictColumns::tolerantDouble(
                      location, firstPresent(location, "accuracyMetres", "accuracy_metres"))
                      .value_or(0.0);
            // Three sources in order: the object's own time, the row's actual start or end, then
            // the moment of reading. In the last case the value says when the row was read, not
            // when the position was measured.
            position.capturedAt = StrictColumns::tolerantInstant(
                                      location, firstPresent(location, "capturedAt", "captured_at"))
                                      .value_or(actualTime.value_or(platform::Clock::nowUtc()));
            position.source = textOrNull(location, "source");
            return position;
        }
    }
    // Reached when there is no location object, and also when there is one that lacks a
    // coordinate. Both columns are required: a latitude of 51.5 without a longitude gives no
    // position, not one with longitude 0. The source stays unset on this path because no column is
    // read for it.
    const std::optional<double> latitude = StrictColumns::tolerantDouble(row, columns.latitude);
    const std::optional<double> longitude = StrictColumns::tolerantDouble(row, columns.longitude);
    if (!latitude || !longitude)
        return std::nullopt;
    GeoLocation position;
    position.latitude = *latitude;
    position.longitude = *longitude;
    position.accuracyMetres = StrictColumns::tolerantDouble(row, columns.accuracy).value_or(0.0);
    position.capturedAt = actualTime.value_or(platform::Clock::nowUtc());
    return position;
}

} // namespace

// The three ids are checked before anything else is read, so a row that cannot be tied to a shift,
// workplace and driver raises instead of giving a half-filled record.
AttendanceRecord attendanceFromRow(const Json &row)
{
    requireIds(row, QStringLiteral("Attendance"), {"shift_id", "company_id", "driver_id"});
    AttendanceRecord record;
    // The record's identity is taken from shift_id, and both id fields get the same value. An "id"
    // column in the row is not consulted.
    record.id = idText(column(row, "shift_id"));
    record.shiftId = record.id;
    record.companyId = idText(column(row, "company_id"));
    record.driverId = idText(column(row, "driver_id"));
    record.driverNameSnapshot = textOr(row, "driver_name_snapshot");
    record.depotId = optionalId(row, "depot_id");
    record.depotNameSnapshot = textOrNull(row, "depot_name_snapshot");
    // The schedule fields are plain instants and must receive a value, unlike the actual times
    // below, where an empty optional carries meaning: not clocked in, or not clocked out.
    record.scheduledStart = StrictColumns::instantOrNow(row, "scheduled_start");
    record.scheduledEnd = StrictColumns::instantOrNow(row, "scheduled_end");
    record.actualStart = StrictColumns::tolerantInstant(row, "actual_start");
    record.actualEnd = StrictColumns::tolerantInstant(row, "actual_end");
    record.status = attendanceStatusFromString(textOrNull(row, "status"));
    record.checkInMethod = methodOrNull(row, "check_in_method");
    record.checkOutMethod = methodOrNull(row, "check_out_method");
    record.startLocation = _geoFromRowUntimedAsNow(row, kStart);
    record.endLocation = _geoFromRowUntimedAsNow(row, kEnd);
    // Read again from the columns, apart from the positions above, so an accuracy is kept even
    // when the row has no usable coordinates. An accuracy found only inside a location object does
    // not reach these two fields.
    record.startAccuracyMetres = StrictColumns::tolerantDouble(row, "start_accuracy_metres");
    record.endAccuracyMetres = StrictColumns::tolerantDouble(row, "end_accuracy_metres");
    record.startDevicePlatform = textOrNull(row, "start_device_platform");
    record.endDevicePlatform = textOrNull(row, "end_device_platform");
    record.manualStartReason = textOrNull(row, "manual_start_reason");
    record.manualEndReason = textOrNull(row, "manual_end_reason");
    record.overtimeStatus = overtimeStatusFromString(textOrNull(row, "overtime_status"));
    record.overtimeReasonKey = textOrNull(row, "overtime_reason_key");
    record.overtimeDetails = textOrNull(row, "overtime_details");
    record.overtimeRequestedEnd = StrictColumns::tolerantInstant(row, "overtime_requested_end");
    record.overtimeDecidedAt = StrictColumns::tolerantInstant(row, "overtime_decided_at");
    record.overtimeDecidedBy = optionalId(row, "overtime_decided_by");
    record.overtimeDecisionNote = textOrNull(row, "overtime_decision_note");
    record.officeAdjusted = StrictColumns::tolerantBool(row, "office_adjusted", false);
    record.adjustedBy = optionalId(row, "adjusted_by");
    record.adjustmentReason = textOrNull(row, "adjustment_reason");
    // A missing break counts as 0 minutes. The cast narrows the value to the record's int.
    record.breakMinutes
        = static_cast<int>(StrictColumns::tolerantInt(row, "break_minutes").value_or(0));
    record.verificationConfidence = textOrNull(row, "verification_confidence");
    record.evidenceIds = StrictColumns::idList(row, "evidence_ids");
    record.createdAt = StrictColumns::tolerantInstant(row, "created_at");
    record.updatedAt = StrictColumns::tolerantInstant(row, "updated_at");
    return record;
}

PresenceEvidence presenceEvidenceFromRow(const Json &row)
{
    // The depot is required here, whereas an attendance row may lack one. The shift is optional
    // and is read as such below.
    requireIds(row, QStringLiteral("PresenceEvidence"),
               {"id", "company_id", "driver_id", "depot_id"});
    PresenceEvidence evidence;
    evidence.id = idText(column(row, "id"));
    evidence.companyId = idText(column(row, "company_id"));
    evidence.driverId = idText(column(row, "driver_id"));
    evidence.depotId = idText(column(row, "depot_id"));
    evidence.shiftId = optionalId(row, "shift_id");
    evidence.method = presenceMethodFromString(textOrNull(row, "method"));
    evidence.detectedAt = StrictColumns::instantOrNow(row, "detected_at");
    evidence.latitude = StrictColumns::tolerantDouble(row, "latitude");
    evidence.longitude = StrictColumns::tolerantDouble(row, "longitude");
    evidence.accuracyMetres = StrictColumns::tolerantDouble(row, "accuracy_metres");
    evidence.devicePlatform = textOrNull(row, "device_platform");
    evidence.confidence = presenceConfidenceFromString(textOrNull(row, "confidence"));
    evidence.sourceEventId = textOrNull(row, "source_event_id");
    evidence.processed = StrictColumns::tolerantBool(row, "processed", false);
    evidence.createdAt = StrictColumns::tolerantInstant(row, "created_at");
    return evidence;
}

} // namespace SupabaseRowMappers
