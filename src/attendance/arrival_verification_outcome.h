#pragma once

#include <QString>
#include <optional>

#include "attendance/attendance_record.h"
#include "platform/json/json.h"

// How an arrival check ended, for the driver and the geofence engine.
enum class ArrivalVerificationStatus {
    checkedIn,
    alreadyCheckedIn,
    outsideGeofence,
    poorAccuracy,
    notEligible,
    pendingAdditionalEvidence,
    locationUnavailable,
    permissionDenied, // only the location layer reports this; the server never does
    error,
};

QString arrivalVerificationStatusName(ArrivalVerificationStatus status);
// The server's snake_case status; "invalid_location" is locationUnavailable, anything else
// (none included) is error.
ArrivalVerificationStatus arrivalVerificationStatusFromWire(const std::optional<QString> &text);

// The result of one arrival check, with what the server said about it.
struct ArrivalVerificationOutcome
{
    ArrivalVerificationStatus status = ArrivalVerificationStatus::error;
    QString message;
    std::optional<AttendanceRecord> attendance;
    std::optional<double> distanceMetres;
    std::optional<double> geofenceRadiusMetres;
    std::optional<QString> depotName;

    // The server's verify_arrival answer; fields of the wrong kind read as absent, except that
    // an "attendance" object which is not a readable record fails the read.
    static ArrivalVerificationOutcome fromServerResult(const Json &result);
};
