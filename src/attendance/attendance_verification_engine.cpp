/*
 * Judges whether the evidence gathered for an arrival is enough to check a driver in at a depot.
 * The evaluation boils the evidence list down to three method flags and one best confidence, asks
 * the policy which mode really applies, and lets that mode's rule decide. Evidence that does not
 * satisfy the mode drops out of the switch to a shared ending: manual fallback if there is manual
 * evidence, otherwise rejection. No state is kept, so the same depot and evidence give the same
 * result.
 */
#include "attendance/attendance_verification_engine.h"

namespace {

// A single high item settles the answer at once; otherwise one medium item lifts the result above
// low. An empty list gives low.
PresenceConfidence bestConfidence(const QList<PresenceEvidence> &evidence)
{
    bool medium = false;
    for (const PresenceEvidence &item : evidence) {
        if (item.confidence == PresenceConfidence::high)
            return PresenceConfidence::high;
        medium = medium || item.confidence == PresenceConfidence::medium;
    }
    return medium ? PresenceConfidence::medium : PresenceConfidence::low;
}

VerificationResult result(VerificationDecision decision, AttendanceMethod method,
                          PresenceConfidence confidence, QStringList ids,
                          std::optional<QString> message = std::nullopt)
{
    return VerificationResult{decision, method, confidence, std::move(ids), std::move(message)};
}

} // namespace

DepotVerificationMode DepotVerificationPolicy::effectiveModeForPhoneGeofence(const Depot &depot)
{
    const bool beacons = depot.bluetoothVerificationEnabled || depot.depotDeviceVerificationEnabled;
    switch (depot.verificationMode) {
    case DepotVerificationMode::geofenceOrBluetooth:
        return beacons ? depot.verificationMode : DepotVerificationMode::geofenceOnly;
    // A depot that asks for both is relaxed to either one when it has beacons, so a geofence hit
    // alone can check the driver in.
    case DepotVerificationMode::geofenceAndBluetooth:
        return beacons ? DepotVerificationMode::geofenceOrBluetooth
                       : DepotVerificationMode::geofenceOnly;
    case DepotVerificationMode::geofenceOnly:
    case DepotVerificationMode::anyVerifiedMethod:
        break;
    }
    return depot.verificationMode;
}

VerificationResult AttendanceVerificationEngine::evaluate(const Depot &depot,
                                                          const QList<PresenceEvidence> &evidence)
{
    if (!depot.automaticAttendanceEnabled)
        return result(VerificationDecision::reject, AttendanceMethod::unknown,
                      PresenceConfidence::low, {},
                      QStringLiteral("Automatic attendance is disabled for this depot."));

    QStringList ids;
    bool geofence = false;
    bool ble = false;
    bool manual = false;
    for (const PresenceEvidence &item : evidence) {
        // Ids are collected whatever the method or confidence, so a rejection also shows which
        // evidence was weighed.
        ids.append(item.id);
        geofence = geofence || item.method == PresenceMethod::geofence;
        // A depot device counts as Bluetooth from here on and is reported as
        // AttendanceMethod::bluetooth.
        ble = ble || item.method == PresenceMethod::bluetooth
            || item.method == PresenceMethod::depotDevice;
        manual = manual || item.method == PresenceMethod::manual;
    }
    // Confidence is taken over the whole list, not just the items that satisfy the mode: a medium
    // geofence beside a high Bluetooth item checks in as geofence with high confidence.
    const PresenceConfidence best = bestConfidence(evidence);

    switch (DepotVerificationPolicy::effectiveModeForPhoneGeofence(depot)) {
    case DepotVerificationMode::geofenceOnly:
        if (geofence)
            return result(VerificationDecision::checkIn, AttendanceMethod::geofence, best, ids);
        break;
    case DepotVerificationMode::geofenceOrBluetooth:
        if (geofence || ble)
            return result(VerificationDecision::checkIn,
                          geofence ? AttendanceMethod::geofence : AttendanceMethod::bluetooth, best,
                          ids);
        break;
    case DepotVerificationMode::geofenceAndBluetooth:
        if (geofence && ble)
            return result(VerificationDecision::checkIn, AttendanceMethod::geofence,
                          PresenceConfidence::high, ids);
        if (geofence || ble)
            return result(
                VerificationDecision::pendingAdditionalEvidence,
                geofence ? AttendanceMethod::geofence : AttendanceMethod::bluetooth, best, ids,
                QStringLiteral("Waiting for both geofence and BLE/depot-device evidence."));
        break;
    case DepotVerificationMode::anyVerifiedMethod:
        // Only in this mode does manual evidence check in directly; the other modes leave it to
        // the fallback below. When several methods are present, geofence is reported before
        // Bluetooth, and Bluetooth before manual.
        if (geofence || ble || manual)
            return result(VerificationDecision::checkIn,
                          geofence ? AttendanceMethod::geofence
                                   : (ble ? AttendanceMethod::bluetooth : AttendanceMethod::manual),
                          best, ids);
        break;
    }

    if (manual)
        return result(
            VerificationDecision::allowManualFallback, AttendanceMethod::manual,
            PresenceConfidence::medium, ids,
            QStringLiteral("Automatic verification incomplete; manual check-in available."));
    return result(VerificationDecision::reject, AttendanceMethod::unknown, PresenceConfidence::low,
                  ids, QStringLiteral("Insufficient presence evidence for this depot mode."));
}
