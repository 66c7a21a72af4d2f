/*
 * Checks a driver's arrival in stages, and the first stage that fails decides the outcome.
 * verifyArrival() compares the shift, depot and driver with the active workplace, tests
 * eligibility, makes sure there is a location, matches it against the clock-in boundary and only
 * then asks the server. verifyArrivalWithLocationFeedback() takes the fix first and hands it on,
 * so that a location failure gets its own status and message. Both paths record the kind of a
 * failed fix in m_lastLocationError.
 */
#include "attendance/arrival_verification_service.h"

#include <algorithm>

#include "attendance/attendance_exception.h"
#include "attendance/location_diagnostics.h"
#include "platform/time/timer.h"
#include "sites/geofence_math.h"
#include "sites/verification_zone_support.h"

namespace {

// Builds the outcomes that are decided on the device. They carry the depot's name but no
// attendance or distances; callers add those where they have them.
ArrivalVerificationOutcome outcome(ArrivalVerificationStatus status, QString message,
                                   const Depot &depot)
{
    ArrivalVerificationOutcome result;
    result.status = status;
    result.message = std::move(message);
    result.depotName = depot.name;
    return result;
}

} // namespace

ArrivalVerificationService::ArrivalVerificationService(AttendanceService attendance,
                                                       std::shared_ptr<LocationService> location)
    : m_attendance(std::move(attendance))
    , m_location(std::move(location))
{ }

// Needs both workplace switches and the depot's own switch. A shift without a depot fails the id
// comparison, and a record blocks verification only once it has a start.
bool ArrivalVerificationService::canVerifyArrival(const std::optional<AttendanceRecord> &record,
                                                  const Company &company,
                                                  const std::optional<Depot> &depot,
                                                  const Shift &shift)
{
    return company.attendanceEnabled && company.geofenceEnabled && depot
        && depot->automaticAttendanceEnabled && shift.status != ShiftStatus::cancelled
        && shift.depotId == depot->id && !(record && record->actualStart);
}

QCoro::Task<LocationResult> ArrivalVerificationService::_takeFix()
{
    LocationResult result = co_await m_location->getCurrentLocation(maxFixAccuracyMetres);
    // Only an inaccurate fix is worth a second try after a pause; other failures, such as a
    // refused permission, return at once. The second result is final, whatever it is.
    if (!result.isSuccess() && result.errorType() == LocationErrorType::inaccurate) {
        co_await platform::sleepFor(m_retryPause);
        result = co_await m_location->getCurrentLocation(maxFixAccuracyMetres);
    }
    co_return result;
}

// Both kinds of refused permission become permissionDenied and an inaccurate fix becomes
// poorAccuracy; the remaining kinds keep locationUnavailable. The exact kind stays readable
// through lastLocationError().
ArrivalVerificationOutcome
ArrivalVerificationService::_locationFailure(const LocationResult &result, const Depot &depot)
{
    m_lastLocationError = result.errorType();
    ArrivalVerificationStatus status = ArrivalVerificationStatus::locationUnavailable;
    if (result.errorType() == LocationErrorType::permissionDenied
        || result.errorType() == LocationErrorType::permissionPermanentlyDenied)
        status = ArrivalVerificationStatus::permissionDenied;
    else if (result.errorType() == LocationErrorType::inaccurate)
        status = ArrivalVerificationStatus::poorAccuracy;
    return outcome(status, result.userMessage(), depot);
}

// The parameters are taken by value because the coroutine still needs them after it has been
// suspended; references could be dangling by then.
QCoro::Task<ArrivalVerificationOutcome>
ArrivalVerificationService::verifyArrivalWithLocationFeedback(
    Company company, Depot depot, QString driverId, std::optional<AttendanceRecord> record,
    Shift shift, QList<DepotVerificationZone> zones)
{
    const LocationResult fix = co_await _takeFix();
    // This comes before the eligibility checks, so a shift that is not eligible still reports the
    // location failure if the fix fails.
    if (!fix.isSuccess())
        co_return _locationFailure(fix, depot);
    ArrivalVerificationOutcome result = co_await verifyArrival(
        std::move(company), std::move(depot), std::move(driverId), std::move(record),
        fix.location(), std::move(shift), std::move(zones));
    co_return result;
}

QCoro::Task<ArrivalVerificationOutcome> ArrivalVerificationService::verifyArrival(
    Company company, Depot depot, QString driverId, std::optional<AttendanceRecord> record,
    std::optional<GeoLocation> location, Shift shift, QList<DepotVerificationZone> zones)
{
    // These four checks come before any fix is taken, so a mismatched shift, depot or driver costs
    // no wait for a location here.
    const QString activeCompany = m_scope.requiredCompanyId();
    if (shift.companyId != activeCompany)
        co_return outcome(ArrivalVerificationStatus::notEligible,
                          QStringLiteral("This shift does not belong to your active workplace."),
                          depot);
    if (shift.depotId != depot.id)
        co_return outcome(ArrivalVerificationStatus::notEligible,
                          QStringLiteral("This shift is not assigned to the selected depot."),
                          depot);
    if (depot.companyId != activeCompany)
        co_return outcome(ArrivalVerificationStatus::notEligible,
                          QStringLiteral("This depot does not belong to your active workplace."),
                          depot);
    if (shift.driverId != driverId)
        co_return outcome(ArrivalVerificationStatus::notEligible,
                          QStringLiteral("You can only verify arrival for your own shifts."),
                          depot);

    if (!canVerifyArrival(record, company, depot, shift)) {
        // canVerifyArrival() gives no reason for its refusal, so it is worked out here. A recorded
        // start wins over other causes: a shift that is both started and cancelled reports
        // alreadyCheckedIn.
        if (!record || !record->actualStart)
            co_return outcome(
                ArrivalVerificationStatus::notEligible,
                QStringLiteral("Arrival verification is not available for this shift."), depot);
        ArrivalVerificationOutcome already
            = outcome(ArrivalVerificationStatus::alreadyCheckedIn,
                      QStringLiteral("Arrival already verified for this shift."), depot);
        already.attendance = record;
        co_return already;
    }

    // A failed fix gives the general locationUnavailable outcome below, whatever its kind; only
    // m_lastLocationError tells a refused permission from an inaccurate fix on this path.
    if (!location) {
        const LocationResult fix = co_await _takeFix();
        if (fix.isSuccess())
            location = fix.location();
        else
            m_lastLocationError = fix.errorType();
    }
    if (!location)
        co_return outcome(ArrivalVerificationStatus::locationUnavailable,
                          QStringLiteral("Could not determine your location."), depot);

    // The fix's own inaccuracy widens the boundary, but only up to the allowance, so a very vague
    // fix cannot match from far away. A negative accuracy counts as 0.
    const double buffer
        = std::clamp(location->accuracyMetres, 0.0, GeofenceMath::maxAccuracyAllowanceMetres);
    const VerificationZoneMatch match = VerificationZoneSupport::matchLocation(
        depot, zones, buffer, location->latitude, location->longitude,
        AttendanceBoundaryUse::clockIn);
    LocationDiagnostics::logVerificationZoneMatch(
        match.usedLegacyDepotFallback,
        match.zone ? std::optional<QString>(match.zone->id) : std::nullopt,
        match.zone ? std::optional<QString>(match.zone->name) : std::nullopt,
        match.nearestZone ? std::optional<QString>(match.nearestZone->name) : std::nullopt);

    if (!match.matched) {
        // Without a nearest zone, the depot itself supplies both the name in the message and the
        // radius reported below.
        const QString place = match.nearestZone ? match.nearestZone->name : depot.name;
        ArrivalVerificationOutcome outside
            = outcome(ArrivalVerificationStatus::outsideGeofence,
                      QStringLiteral("You're not close enough to ") + place
                          + QStringLiteral(" to confirm arrival yet."),
                      depot);
        outside.distanceMetres = match.distanceMetres;
        outside.geofenceRadiusMetres = match.nearestZone ? match.nearestZone->geofenceRadiusMetres
                                                         : depot.geofenceRadiusMetres;
        co_return outside;
    }

    try {
        // The server gets the accuracy as measured, not the limited buffer used for the match
        // above.
        ArrivalVerificationOutcome verified = co_await m_attendance.verifyArrival(
            shift.id, location->latitude, location->longitude, location->accuracyMetres);
        co_return verified;
    } catch (const AttendanceException &error) {
        co_return outcome(ArrivalVerificationStatus::error, error.message(), depot);
    }
}
