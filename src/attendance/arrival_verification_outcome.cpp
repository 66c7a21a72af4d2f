/*
 * Translates the server's answer to an arrival check into an ArrivalVerificationOutcome. One table
 * gives each status its name, the other maps the server's texts to statuses. fromServerResult()
 * reads texts and numbers through textAt() and numberAt(), so a value of the wrong kind becomes
 * empty or a default and the rest is still read.
 */
#include "attendance/arrival_verification_outcome.h"

#include "attendance/attendance_rows.h"
#include "backend/wire_value_table.h"

namespace {

// Has a row for every enumerator; a new status needs one here to have a name.
constexpr WireValue<ArrivalVerificationStatus> kArrivalVerificationStatusNames[] = {
    {ArrivalVerificationStatus::checkedIn, "checkedIn"},
    {ArrivalVerificationStatus::alreadyCheckedIn, "alreadyCheckedIn"},
    {ArrivalVerificationStatus::outsideGeofence, "outsideGeofence"},
    {ArrivalVerificationStatus::poorAccuracy, "poorAccuracy"},
    {ArrivalVerificationStatus::notEligible, "notEligible"},
    {ArrivalVerificationStatus::pendingAdditionalEvidence, "pendingAdditionalEvidence"},
    {ArrivalVerificationStatus::locationUnavailable, "locationUnavailable"},
    {ArrivalVerificationStatus::permissionDenied, "permissionDenied"},
    {ArrivalVerificationStatus::error, "error"},
};

// The server's snake-case texts; it never reports permissionDenied.
constexpr WireValue<ArrivalVerificationStatus> kArrivalVerificationStatusServerWire[] = {
    {ArrivalVerificationStatus::checkedIn, "checked_in"},
    {ArrivalVerificationStatus::alreadyCheckedIn, "already_checked_in"},
    {ArrivalVerificationStatus::outsideGeofence, "outside_geofence"},
    {ArrivalVerificationStatus::poorAccuracy, "poor_accuracy"},
    {ArrivalVerificationStatus::notEligible, "not_eligible"},
    {ArrivalVerificationStatus::pendingAdditionalEvidence, "pending_additional_evidence"},
    {ArrivalVerificationStatus::locationUnavailable, "invalid_location"},
};

std::optional<QString> textAt(const Json &object, const char *key)
{
    const Json &value = platform::json::valueAt(object, key);
    if (!value.is_string())
        return std::nullopt;
    return QString::fromStdString(value.get<std::string>());
}

// JSON integers count as numbers too, so 120 reads as 120.0, while the text "120" reads as empty.
std::optional<double> numberAt(const Json &object, const char *key)
{
    const Json &value = platform::json::valueAt(object, key);
    if (!value.is_number())
        return std::nullopt;
    return value.get<double>();
}

} // namespace

QString arrivalVerificationStatusName(ArrivalVerificationStatus status)
{
    return wireTableText(kArrivalVerificationStatusNames, status);
}

// The server table has no row for permissionDenied or error, so a text such as "permission_denied"
// finds no match and falls back to error.
ArrivalVerificationStatus arrivalVerificationStatusFromWire(const std::optional<QString> &text)
{
    return wireTableMatch(kArrivalVerificationStatusServerWire, text)
        .value_or(ArrivalVerificationStatus::error);
}

ArrivalVerificationOutcome ArrivalVerificationOutcome::fromServerResult(const Json &result)
{
    ArrivalVerificationOutcome outcome;
    outcome.status = arrivalVerificationStatusFromWire(textAt(result, "status"));
    // The default stands in only when there is no text; an empty message from the server is kept
    // as it is.
    outcome.message
        = textAt(result, "message").value_or(QStringLiteral("Arrival verification failed."));
    const Json &attendance = platform::json::valueAt(result, "attendance");
    // A null or other non-object value leaves the attendance empty. A failure of the row mapper is
    // not caught here and reaches the caller.
    if (attendance.is_object())
        outcome.attendance = SupabaseRowMappers::attendanceFromRow(attendance);
    outcome.distanceMetres = numberAt(result, "distance_metres");
    outcome.geofenceRadiusMetres = numberAt(result, "geofence_radius_metres");
    outcome.depotName = textAt(result, "depot_name");
    return outcome;
}
