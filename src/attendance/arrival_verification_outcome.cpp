#include "attendance/arrival_verification_outcome.h"

#include "attendance/attendance_rows.h"

namespace {

std::optional<QString> textAt(const Json &object, const char *key)
{
    const Json &value = platform::json::valueAt(object, key);
    if (!value.is_string())
        return std::nullopt;
    return QString::fromStdString(value.get<std::string>());
}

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
    switch (status) {
    case ArrivalVerificationStatus::checkedIn:
        return QStringLiteral("checkedIn");
    case ArrivalVerificationStatus::alreadyCheckedIn:
        return QStringLiteral("alreadyCheckedIn");
    case ArrivalVerificationStatus::outsideGeofence:
        return QStringLiteral("outsideGeofence");
    case ArrivalVerificationStatus::poorAccuracy:
        return QStringLiteral("poorAccuracy");
    case ArrivalVerificationStatus::notEligible:
        return QStringLiteral("notEligible");
    case ArrivalVerificationStatus::pendingAdditionalEvidence:
        return QStringLiteral("pendingAdditionalEvidence");
    case ArrivalVerificationStatus::locationUnavailable:
        return QStringLiteral("locationUnavailable");
    case ArrivalVerificationStatus::permissionDenied:
        return QStringLiteral("permissionDenied");
    case ArrivalVerificationStatus::error:
        break;
    }
    return QStringLiteral("error");
}

ArrivalVerificationStatus arrivalVerificationStatusFromWire(const std::optional<QString> &text)
{
    static const QList<std::pair<QString, ArrivalVerificationStatus>> table{
        {QStringLiteral("checked_in"), ArrivalVerificationStatus::checkedIn},
        {QStringLiteral("already_checked_in"), ArrivalVerificationStatus::alreadyCheckedIn},
        {QStringLiteral("outside_geofence"), ArrivalVerificationStatus::outsideGeofence},
        {QStringLiteral("poor_accuracy"), ArrivalVerificationStatus::poorAccuracy},
        {QStringLiteral("not_eligible"), ArrivalVerificationStatus::notEligible},
        {QStringLiteral("pending_additional_evidence"),
         ArrivalVerificationStatus::pendingAdditionalEvidence},
        {QStringLiteral("invalid_location"), ArrivalVerificationStatus::locationUnavailable},
    };
    if (text) {
        for (const auto &[wire, status] : table) {
            if (wire == *text)
                return status;
        }
    }
    return ArrivalVerificationStatus::error;
}

ArrivalVerificationOutcome ArrivalVerificationOutcome::fromServerResult(const Json &result)
{
    ArrivalVerificationOutcome outcome;
    outcome.status = arrivalVerificationStatusFromWire(textAt(result, "status"));
    outcome.message
        = textAt(result, "message").value_or(QStringLiteral("Arrival verification failed."));
    const Json &attendance = platform::json::valueAt(result, "attendance");
    if (attendance.is_object())
        outcome.attendance = SupabaseRowMappers::attendanceFromRow(attendance);
    outcome.distanceMetres = numberAt(result, "distance_metres");
    outcome.geofenceRadiusMetres = numberAt(result, "geofence_radius_metres");
    outcome.depotName = textAt(result, "depot_name");
    return outcome;
}
