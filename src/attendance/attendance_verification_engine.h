#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "attendance/attendance_record.h"
#include "attendance/presence_evidence.h"
#include "sites/depot.h"

enum class VerificationDecision {
    checkIn,
    pendingAdditionalEvidence,
    allowManualFallback,
    reject,
};

// How a depot's verification mode judges the presence evidence gathered for an arrival.
struct VerificationResult
{
    VerificationDecision decision = VerificationDecision::reject;
    AttendanceMethod method = AttendanceMethod::unknown;
    PresenceConfidence confidence = PresenceConfidence::low;
    QStringList evidenceIds;
    std::optional<QString> message;
};

class DepotVerificationPolicy
{
public:
    DepotVerificationPolicy() = delete;

    // The mode a phone geofence works under: a depot without beacon or depot-device
    // verification cannot ask for Bluetooth, so its Bluetooth modes fall back to the geofence.
    static DepotVerificationMode effectiveModeForPhoneGeofence(const Depot &depot);
};

// The client's statement of how evidence satisfies a depot's mode; the enter flow leaves the
// check-in decision to the server and does not consult it.
class AttendanceVerificationEngine
{
public:
    AttendanceVerificationEngine() = delete;

    static VerificationResult evaluate(const Depot &depot, const QList<PresenceEvidence> &evidence);
};
