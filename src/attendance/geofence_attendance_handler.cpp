/*
 * Turns geofence events into attendance. handleEvent sends an exit to _handleExit and other
 * transitions, unless they concern a clock-out area, to _handleEnter. An arrival gets a position,
 * is matched against the depot's zones and a shift, and is then verified by the server, or goes to
 * the coordinator when no shift matches. A departure is stored as evidence before the coordinator
 * handles it. The guard holds the on-site and processed marks that these paths share. The session
 * callback is asked again after waits, because the user may have signed out or changed workplace
 * meanwhile.
 */
#include "attendance/geofence_attendance_handler.h"

#include <QSet>
#include <algorithm>
#include <cmath>

#include "attendance/clock_out_boundary_resolver.h"
#include "attendance/location_diagnostics.h"
#include "attendance/shift_matcher.h"
#include "platform/time/clock.h"
#include "platform/time/timer.h"
#include "sites/geofence_math.h"
#include "sites/verification_zone_support.h"

namespace {

// An empty callback counts as current, so a caller with no session to watch can leave it out.
bool handlerStillCurrent(const StillCurrent &stillCurrent)
{
    return !stillCurrent || stillCurrent();
}

// Gives the margin in metres by which a position may miss the fence and still match. Missing or
// negative accuracy gives 0, and the upper limit keeps a very poor fix from stretching the fence
// without bound.
double accuracyBuffer(std::optional<double> accuracy)
{
    return std::clamp(accuracy.value_or(0.0), 0.0, GeofenceMath::maxAccuracyAllowanceMetres);
}

// Collects shifts with a recorded start, whether or not they have ended. openShiftIds is the
// subset without an end: a shift started and finished appears here but not there.
QSet<QString> arrivedShiftIds(const QHash<QString, AttendanceRecord> &attendance)
{
    QSet<QString> ids;
    for (auto it = attendance.cbegin(); it != attendance.cend(); ++it) {
        if (it->actualStart)
            ids.insert(it.key());
    }
    return ids;
}

QSet<QString> openShiftIds(const QHash<QString, AttendanceRecord> &attendance)
{
    QSet<QString> ids;
    for (auto it = attendance.cbegin(); it != attendance.cend(); ++it) {
        if (it->actualStart && !it->actualEnd)
            ids.insert(it.key());
    }
    return ids;
}

// Tells by the id's prefix whether an exit concerns a clock-out area. An event without a region id
// counts as an ordinary depot exit, which must pass the still-inside check in _handleExit.
bool isClockOutRegion(const std::optional<QString> &regionId)
{
    return regionId
        && (regionId->startsWith(QLatin1String("c:")) || regionId->startsWith(QLatin1String("r:")));
}

// An arrival the server already knew counts as a success, so a repeated request for the same shift
// settles like the first one.
bool confirmed(ArrivalVerificationStatus status)
{
    return status == ArrivalVerificationStatus::checkedIn
        || status == ArrivalVerificationStatus::alreadyCheckedIn;
}

// Inconclusive answers are tried again from the outbox; definite refusals are not.
bool shouldQueueVerifyArrivalRetry(ArrivalVerificationStatus status)
{
    return status == ArrivalVerificationStatus::error
        || status == ArrivalVerificationStatus::locationUnavailable
        || status == ArrivalVerificationStatus::pendingAdditionalEvidence;
}

void logZoneMatch(const VerificationZoneMatch &match)
{
    LocationDiagnostics::logVerificationZoneMatch(
        match.usedLegacyDepotFallback,
        match.zone ? std::optional<QString>(match.zone->id) : std::nullopt,
        match.zone ? std::optional<QString>(match.zone->name) : std::nullopt,
        match.nearestZone ? std::optional<QString>(match.nearestZone->name) : std::nullopt);
}

} // namespace

GeofenceAttendanceHandler::GeofenceAttendanceHandler()
    : GeofenceAttendanceHandler(Options{})
{ }

// The clock is read from m_options because the parameter has been moved from by then. Members are
// initialised in declaration order, so m_options must be declared before m_coordinator.
GeofenceAttendanceHandler::GeofenceAttendanceHandler(Options options)
    : m_options(std::move(options))
    , m_attendance(CompanyScope())
    , m_evidence(CompanyScope())
    , m_coordinator(PresenceEvidenceService(CompanyScope()), AttendanceService(CompanyScope()),
                    DriverVehicleJobService(CompanyScope()),
                    m_options.now ? m_options.now : AutomaticAttendanceCoordinator::NowFunction([] {
                        return platform::Clock::nowUtc();
                    }))
{
    // _probeCurrentLocation calls this factory without checking it, so it must be set before any
    // event is handled.
    if (!m_options.locationServices)
        m_options.locationServices = createDefaultLocationService;
}

// The id depends on the shift alone, so the first request, the second one with a fresh position
// and a queued retry all carry the same id. Shift s1 gives geofence_auto_s1.
QString GeofenceAttendanceHandler::sourceEventIdForShift(const QString &shiftId)
{
    return QStringLiteral("geofence_auto_") + shiftId;
}

// Arguments are taken by value because a coroutine can outlive its caller's variables: a reference
// could dangle after the first suspension, while the coroutine frame owns its copies.
QCoro::Task<std::optional<AutomaticAttendanceOutcome>>
GeofenceAttendanceHandler::handleEvent(QHash<QString, AttendanceRecord> attendanceByShiftId,
                                       QList<Shift> shifts, Company company, Depot depot,
                                       QString driverId, GeofenceEvent event,
                                       QList<DepotVerificationZone> verificationZones,
                                       QList<ShiftNotePreset> jobTypes, StillCurrent stillCurrent)
{
    if (event.transition == GeofenceTransition::exit) {
        QList<Shift> open;
        // Only shifts with a start and no end can be closed by a departure, so the others are
        // dropped before the exit is handled. The order of the given list is kept.
        for (const Shift &shift : shifts) {
            const auto found = attendanceByShiftId.constFind(shift.id);
            if (found != attendanceByShiftId.cend() && found->actualStart && !found->actualEnd)
                open.append(shift);
        }
        std::optional<AutomaticAttendanceOutcome> outcome = co_await _handleExit(
            std::move(open), std::move(company), std::move(depot), std::move(driverId),
            std::move(event), std::move(verificationZones), std::move(jobTypes),
            std::move(stillCurrent));
        co_return outcome;
    }
    // Arriving at a run-out's or a job type's clock-out area is not an arrival at the depot.
    if (ClockOutBoundaryResolver::roleForNativeId(event.verificationZoneId)
            == ClockOutRegionRole::runOut
        || (event.verificationZoneId && event.verificationZoneId->startsWith(QLatin1String("c:"))))
        co_return std::nullopt;
    std::optional<AutomaticAttendanceOutcome> outcome = co_await _handleEnter(
        std::move(attendanceByShiftId), std::move(shifts), std::move(company), std::move(depot),
        std::move(driverId), std::move(event), std::move(verificationZones),
        std::move(stillCurrent));
    co_return outcome;
}

// Asks for a position once per entry in probeBoundsMetres, in their order, and returns the first
// success. An empty result means that no attempt gave a usable fix.
QCoro::Task<std::optional<GeoLocation>> GeofenceAttendanceHandler::_probeCurrentLocation()
{
    const std::unique_ptr<LocationService> service = m_options.locationServices();
    for (std::size_t attempt = 0; attempt < std::size(probeBoundsMetres); ++attempt) {
        // The pause falls between attempts, so the first request goes out at once.
        if (attempt > 0)
            co_await platform::sleepFor(m_options.probePause);
        const LocationResult result
            = co_await service->getCurrentLocation(probeBoundsMetres[attempt]);
        if (result.isSuccess())
            co_return result.location();
        // Only an inaccurate or timed-out reading moves on to the next bound. Any other error ends
        // the probe, without further pauses.
        if (result.errorType() != LocationErrorType::inaccurate
            && result.errorType() != LocationErrorType::timeout)
            break;
    }
    co_return std::nullopt;
}

// Looks for a position in a fixed order: the event's own coordinates, then a fresh probe, then the
// depot's centre. The centre is refused when the depot has an active zone, so callers must handle
// an empty result.
QCoro::Task<std::optional<GeofenceAttendanceHandler::ResolvedLocation>>
GeofenceAttendanceHandler::_resolveEventLocation(GeofenceEvent event, Depot depot,
                                                 QList<DepotVerificationZone> zones)
{
    // Both coordinates are needed; an event with just one of them is treated as having no
    // position.
    if (event.latitude && event.longitude)
        co_return ResolvedLocation{*event.latitude, *event.longitude, event.accuracyMetres};
    if (const std::optional<GeoLocation> fix = co_await _probeCurrentLocation())
        co_return ResolvedLocation{fix->latitude, fix->longitude, fix->accuracyMetres};
    // With zones the depot's centre proves nothing: the zones, not the depot, are the fence.
    if (std::any_of(zones.cbegin(), zones.cend(),
                    [](const DepotVerificationZone &zone) { return zone.active; }))
        co_return std::nullopt;
    // The centre is not a measured fix. For a polygon depot its tolerance takes the place of the
    // accuracy; otherwise the event's own accuracy is passed on, which may be absent.
    const std::optional<double> accuracy = depot.geofenceType == DepotGeofenceType::polygon
        ? std::optional<double>(depot.geofenceToleranceMetres)
        : event.accuracyMetres;
    co_return ResolvedLocation{depot.latitude, depot.longitude, accuracy};
}

// Handles an arrival from position to outcome. An empty result covers several cases: attendance
// switched off, no position, a position outside the fence, a refusal by the guard, a changed
// session, or an arrival that the server did not confirm.
QCoro::Task<std::optional<AutomaticAttendanceOutcome>> GeofenceAttendanceHandler::_handleEnter(
    QHash<QString, AttendanceRecord> attendanceByShiftId, QList<Shift> shifts, Company company,
    Depot depot, QString driverId, GeofenceEvent event, QList<DepotVerificationZone> zones,
    StillCurrent stillCurrent)
{
    if (!company.attendanceEnabled || !company.geofenceEnabled || !depot.automaticAttendanceEnabled)
        co_return std::nullopt;

    const std::optional<ResolvedLocation> location
        = co_await _resolveEventLocation(event, depot, zones);
    // Finding a position may take several attempts with pauses, long enough for the session to
    // change, so it is checked again before anything is marked.
    if (!location || !handlerStillCurrent(stillCurrent))
        co_return std::nullopt;

    // The accuracy that belongs to the resolved position comes first; the event's value fills in
    // only when that one is missing.
    const std::optional<double> accuracy
        = location->accuracyMetres ? location->accuracyMetres : event.accuracyMetres;
    const VerificationZoneMatch match = VerificationZoneSupport::matchLocation(
        depot, zones, accuracyBuffer(accuracy), location->latitude, location->longitude,
        AttendanceBoundaryUse::clockIn);
    if (!match.matched)
        co_return std::nullopt;
    logZoneMatch(match);

    // One UTC time serves the shift match, the guard's marks and the server request, so all of
    // them judge the same moment.
    const platform::DateTime arrival = event.detectedAt.toUtc();
    // Marked before a shift is looked for, so the depot counts as on site even when no shift
    // matches. reconcileAlreadyInsideAttendance relies on this mark when it cannot get a fix.
    co_await m_guard.markOnSite(depot.id);

    const std::optional<Shift> matched
        = ShiftMatcher::matchShift(arrivedShiftIds(attendanceByShiftId), company, depot.id, arrival,
                                   driverId, openShiftIds(attendanceByShiftId), shifts);
    const bool alreadyCheckedIn = matched && attendanceByShiftId.contains(matched->id)
        && attendanceByShiftId.value(matched->id).actualStart.has_value();
    const std::optional<QString> matchedId
        = matched ? std::optional<QString>(matched->id) : std::nullopt;
    // The guard is asked even without a matched shift, and then receives no shift id. Its answer
    // applies to both branches below.
    const bool allowed
        = co_await m_guard.shouldProcessEnter(alreadyCheckedIn, depot.id, arrival, matchedId);
    if (!allowed || !handlerStillCurrent(stillCurrent))
        co_return std::nullopt;

    // Without a matching shift there is nothing to verify with the server, so the coordinator
    // decides. It gets a copy of the event holding the resolved position, because the original may
    // have had no coordinates.
    if (!matched) {
        GeofenceEvent presence = event.copyWith({.latitude = location->latitude,
                                                 .longitude = location->longitude,
                                                 .accuracyMetres = accuracy});
        std::optional<AutomaticAttendanceOutcome> outcome = co_await m_coordinator.handleEnter(
            attendanceByShiftId, shifts, company, depot, driverId, std::move(presence));
        // The arrival is marked as processed only if the coordinator produced a record, and under
        // that record's shift, since none was matched here. The outcome is returned either way.
        if (outcome && outcome->record && handlerStillCurrent(stillCurrent))
            co_await m_guard.markEnterProcessed(depot.id, arrival, outcome->record->shiftId);
        co_return outcome;
    }

    const ResolvedLocation sent{location->latitude, location->longitude, accuracy};
    // A match on the depot's own fence names no zone, so the queued entry carries no zone id and
    // the diagnostic summary says depot fallback.
    const std::optional<DepotVerificationZone> matchedZone
        = match.usedLegacyDepotFallback ? std::nullopt : match.zone;
    std::optional<AutomaticAttendanceOutcome> outcome = co_await _verifyMatchedArrival(
        *matched, depot, zones, driverId, event, sent, matchedZone, arrival, stillCurrent);
    co_return outcome;
}

// Asks the server to confirm the arrival and marks it as processed only once confirmed. A position
// judged outside gets one more chance with a fresh fix. Failures and inconclusive first answers go
// to the outbox, and the caller then receives an empty result.
QCoro::Task<std::optional<AutomaticAttendanceOutcome>>
GeofenceAttendanceHandler::_verifyMatchedArrival(Shift shift, Depot depot,
                                                 QList<DepotVerificationZone> zones,
                                                 QString driverId, GeofenceEvent event,
                                                 ResolvedLocation location,
                                                 std::optional<DepotVerificationZone> matchedZone,
                                                 platform::DateTime arrival,
                                                 StillCurrent stillCurrent)
{
    // The request and the queued entry need a definite accuracy, so a missing one is replaced by
    // the default in both.
    const double sentAccuracy = location.accuracyMetres.value_or(defaultSentAccuracyMetres);
    const QString sourceEventId = sourceEventIdForShift(shift.id);

    // Filled in before the request, so the arrival can still be queued in full if anything below
    // throws.
    PendingGeofenceAttendance pending;
    pending.shiftId = shift.id;
    pending.depotId = depot.id;
    pending.latitude = location.latitude;
    pending.longitude = location.longitude;
    pending.accuracyMetres = sentAccuracy;
    pending.detectedAt = arrival;
    pending.sourceEventId = sourceEventId;
    pending.driverId = driverId;
    if (matchedZone)
        pending.verificationZoneId = matchedZone->id;

    // C++ forbids co_await inside a catch handler, so the handler only sets this flag and the
    // enqueue is awaited after the block.
    bool queue = false;
    try {
        const ArrivalVerificationOutcome first = co_await m_attendance.verifyArrival(
            shift.id, location.latitude, location.longitude, sentAccuracy, arrival, sourceEventId);
        const QString summary = QStringLiteral("matched ")
            + (matchedZone ? matchedZone->name : QStringLiteral("depot fallback"));
        // Named first: g++ 12 destroys both arms of a conditional inside a co_await operand,
        // the one never built included.
        const std::optional<QString> matchedZoneId
            = matchedZone ? std::optional<QString>(matchedZone->id) : std::nullopt;
        co_await _recordVerifyArrivalOutcome(first, shift.id, depot.id, sentAccuracy, event,
                                             summary, matchedZoneId);
        // Signed out or moved to another workplace meanwhile: nothing more is asked or marked
        // for this session, but an arrival the server could not settle still waits for its
        // own driver.
        if (!handlerStillCurrent(stillCurrent)) {
            queue = shouldQueueVerifyArrivalRetry(first.status);
        } else {
            // The processed mark waits for the server's confirmation, because a mark set earlier
            // would make the guard refuse a later attempt for this shift.
            if (confirmed(first.status)) {
                co_await m_guard.markEnterProcessed(depot.id, arrival, shift.id);
                co_return AutomaticAttendanceOutcome{first.attendance};
            }
            if (first.status == ArrivalVerificationStatus::notEligible)
                co_await m_guard.markOnSite(depot.id);
            if (first.status == ArrivalVerificationStatus::outsideGeofence) {
                // The platform's position may be stale: one fresh fix decides again.
                const std::optional<GeoLocation> fresh = co_await _probeCurrentLocation();
                // The fresh fix must lie inside the fence by the local match before the server is
                // asked again; otherwise the first refusal stands.
                if (fresh && handlerStillCurrent(stillCurrent)
                    && VerificationZoneSupport::matchLocation(depot, zones,
                                                              accuracyBuffer(fresh->accuracyMetres),
                                                              fresh->latitude, fresh->longitude)
                           .matched) {
                    // Only the position and its accuracy change. The arrival time and source id
                    // stay those of the first request, so the time spent probing does not make the
                    // driver look later.
                    const ArrivalVerificationOutcome second = co_await m_attendance.verifyArrival(
                        shift.id, fresh->latitude, fresh->longitude, fresh->accuracyMetres, arrival,
                        sourceEventId);
                    // The session changed during the second request, so its answer is neither
                    // marked nor queued.
                    if (!handlerStillCurrent(stillCurrent))
                        co_return std::nullopt;
                    if (confirmed(second.status)) {
                        co_await m_guard.markEnterProcessed(depot.id, arrival, shift.id);
                        co_return AutomaticAttendanceOutcome{second.attendance};
                    }
                }
            }
            queue = shouldQueueVerifyArrivalRetry(first.status);
        }
    } catch (...) {
        // Reached by a throw from any step in the block, the diagnostics and the guard included,
        // and not just from the request itself.
        queue = true;
    }
    // Queued whether or not the session is still the one that asked: the entry names its
    // driver, and only a drain under that driver's sign-in sends it.
    if (queue)
        co_await m_outbox.enqueue(std::move(pending));
    co_return std::nullopt;
}

// Writes the server's answer to the log and to the stored diagnostics. It runs before the session
// check in _verifyMatchedArrival, so an answer that arrives after a sign-out is still recorded for
// the device.
QCoro::Task<> GeofenceAttendanceHandler::_recordVerifyArrivalOutcome(
    ArrivalVerificationOutcome outcome, QString shiftId, QString depotId, double sentAccuracy,
    GeofenceEvent event, QString zoneMatchSummary, std::optional<QString> zoneId)
{
    const QString status = arrivalVerificationStatusName(outcome.status);
    LocationDiagnostics::logRpcResult(depotId, outcome.message, shiftId, status);
    LocationDiagnostics::logBackgroundEvent(depotId, event.detectedAt,
                                            geofenceTransitionName(event.transition), zoneId);
    const QString eventSummary = geofenceTransitionName(event.transition) + QStringLiteral(" @ ")
        + event.detectedAt.toUtcIsoString();
    // The accuracy is rounded for storage, while the server received the unrounded value.
    co_await m_diagnostics.recordRpcResult(LocationDiagnostics::roundAccuracy(sentAccuracy),
                                           depotId, eventSummary, outcome.message, shiftId, status,
                                           zoneMatchSummary);
}

// Catches up on arrivals whose enter event did not lead to a recorded start. For each planned
// depot the driver is already inside, it builds an enter event and sends it through _handleEnter,
// so the same checks and server request apply as for a real event.
QCoro::Task<QList<AutomaticAttendanceOutcome>>
GeofenceAttendanceHandler::reconcileAlreadyInsideAttendance(
    QHash<QString, AttendanceRecord> attendanceByShiftId, Company company, QString driverId,
    QList<MonitoredDepotPlan> plans, std::optional<platform::DateTime> detectedAt,
    StillCurrent stillCurrent)
{
    QList<AutomaticAttendanceOutcome> outcomes;
    if (!company.geofenceEnabled || !company.attendanceEnabled)
        co_return outcomes;
    // Fixed once before the loop, so all depots are judged at the same moment however long the
    // probes take.
    const platform::DateTime at = detectedAt.value_or(platform::Clock::nowUtc()).toUtc();
    // A working copy that grows with each confirmed arrival. A shift started at the first depot
    // already counts as arrived and open when the second depot is matched.
    QHash<QString, AttendanceRecord> working = attendanceByShiftId;

    for (const MonitoredDepotPlan &plan : plans) {
        // This reference stays valid across the waits below because the coroutine owns the list of
        // plans.
        const Depot &depot = plan.depot;
        if (!depot.automaticAttendanceEnabled)
            continue;
        std::optional<ResolvedLocation> location;
        // Without a fix, the depot's centre is used only if the guard still has the driver on
        // site. Its accuracy is the tolerance for a polygon depot and otherwise empty, which gives
        // a margin of 0.
        if (const std::optional<GeoLocation> fix = co_await _probeCurrentLocation())
            location = ResolvedLocation{fix->latitude, fix->longitude, fix->accuracyMetres};
        else if (co_await m_guard.isOnSite(depot.id))
            location = ResolvedLocation{depot.latitude, depot.longitude,
                                        depot.geofenceType == DepotGeofenceType::polygon
                                            ? std::optional<double>(depot.geofenceToleranceMetres)
                                            : std::nullopt};
        if (!location || !handlerStillCurrent(stillCurrent))
            continue;
        if (!VerificationZoneSupport::matchLocation(depot, plan.verificationZones,
                                                    accuracyBuffer(location->accuracyMetres),
                                                    location->latitude, location->longitude)
                 .matched)
            continue;
        co_await m_guard.markOnSite(depot.id);

        const std::optional<Shift> matched
            = ShiftMatcher::matchShift(arrivedShiftIds(working), company, depot.id, at, driverId,
                                       openShiftIds(working), plan.shifts);
        // A shift that already has a start is left alone, so running this again does not ask the
        // server a second time for the same arrival.
        if (!matched || (working.contains(matched->id) && working.value(matched->id).actualStart))
            continue;
        // The marker of an arrival the server never confirmed would refuse the retry.
        if (co_await m_guard.hasProcessedShift(matched->id))
            co_await m_guard.clearShiftProcessed(matched->id);

        // The event carries the position found above, so _resolveEventLocation returns it directly
        // and does not probe again.
        GeofenceEvent enter;
        enter.depotId = depot.id;
        enter.transition = GeofenceTransition::enter;
        enter.detectedAt = at;
        enter.latitude = location->latitude;
        enter.longitude = location->longitude;
        enter.accuracyMetres = location->accuracyMetres;
        const std::optional<AutomaticAttendanceOutcome> outcome
            = co_await _handleEnter(working, plan.shifts, company, depot, driverId,
                                    std::move(enter), plan.verificationZones, stillCurrent);
        // An arrival that was refused or went to the outbox gives no outcome and leaves the
        // working copy unchanged, so its shift still counts as not started for the next depot.
        if (!outcome)
            continue;
        outcomes.append(*outcome);
        // An outcome without a record is still reported to the caller but adds nothing to the
        // working copy.
        if (outcome->record)
            working.insert(matched->id, *outcome->record);
    }
    co_return outcomes;
}

// Decides whether the driver really left, stores the departure as evidence and lets the
// coordinator act on the open shifts. The caller must pass only shifts with a start and no end, as
// handleEvent does.
QCoro::Task<std::optional<AutomaticAttendanceOutcome>> GeofenceAttendanceHandler::_handleExit(
    QList<Shift> openShifts, Company company, Depot depot, QString driverId, GeofenceEvent event,
    QList<DepotVerificationZone> zones, QList<ShiftNotePreset> jobTypes, StillCurrent stillCurrent)
{
    const platform::DateTime exitAt = event.detectedAt.toUtc();
    // Without active zones a location is always found: the depot's centre is the last resort.
    // With them the centre proves nothing, as on arrival, and an exit without any position
    // cannot show that the driver left.
    const std::optional<ResolvedLocation> location
        = co_await _resolveEventLocation(event, depot, zones);
    if (!handlerStillCurrent(stillCurrent))
        co_return std::nullopt;
    // A clock-out region's exit skips the still-inside check and goes on even without a position.
    // An ordinary exit needs a position that lies outside the depot.
    if (!isClockOutRegion(event.verificationZoneId)) {
        if (!location)
            co_return std::nullopt;
        const std::optional<double> accuracy
            = location->accuracyMetres ? location->accuracyMetres : event.accuracyMetres;
        // Still inside, by the match an arrival uses: the platform's exit was a wobble of the
        // position, or the driver walked from one of the depot's zones into the next. Where the
        // depot has active zones they are its fence; its own fence may not even cover them.
        if (VerificationZoneSupport::matchLocation(depot, zones, accuracyBuffer(accuracy),
                                                   location->latitude, location->longitude)
                .matched)
            co_return std::nullopt;
    }
    // The session check stands second so that it runs after the guard's wait and sees any change
    // that happened during it.
    if (!co_await m_guard.shouldProcessExit(depot.id, exitAt) || !handlerStillCurrent(stillCurrent))
        co_return std::nullopt;

    PresenceEvidence departure;
    departure.id = AutomaticAttendanceCoordinator::departureEvidenceId(company.id, depot.id, exitAt,
                                                                       driverId);
    departure.companyId = company.id;
    departure.driverId = driverId;
    departure.depotId = depot.id;
    departure.method = PresenceMethod::geofence;
    departure.detectedAt = exitAt;
    // The evidence takes the event's own coordinates, not the resolved location. A depot centre
    // used as a fallback is thus not stored as if it had been measured; missing coordinates stay
    // missing.
    departure.latitude = event.latitude;
    departure.longitude = event.longitude;
    departure.accuracyMetres = event.accuracyMetres;
    departure.devicePlatform = AttendanceService::platformName();
    departure.confidence = PresenceConfidence::medium;
    // The first ten characters of the ISO text are the year, month and day, so exits from one
    // depot on the same UTC day share this id. Depot d7 gives geofence_exit_d7_ followed by that
    // day.
    departure.sourceEventId = QStringLiteral("geofence_exit_") + depot.id + QLatin1Char('_')
        + exitAt.toUtcIsoString().left(10);
    departure.processed = false;
    // Stored before the exit is marked as processed: if storing throws, the mark is not set and
    // the guard does not count this exit as handled.
    co_await m_evidence.record(std::move(departure));
    co_await m_guard.markExitProcessed(depot.id, exitAt);

    // The arguments are moved from here on, so the evidence and the guard's mark, which read the
    // depot, company and event, have to come first.
    std::optional<AutomaticAttendanceOutcome> outcome = co_await m_coordinator.handleExit(
        std::move(openShifts), std::move(company), std::move(depot), std::move(driverId),
        std::move(event), std::move(jobTypes), std::move(stillCurrent));
    co_return outcome;
}

// Passes a completed run-out straight to the coordinator with the position given by the caller. No
// probe, guard mark or evidence is added here, and the session callback is handed on without being
// asked first.
QCoro::Task<std::optional<AutomaticAttendanceOutcome>>
GeofenceAttendanceHandler::handleRunOutCompleted(
    QList<Shift> shifts, QList<JobClockOutZone> clockOutZones, Company company, Depot depot,
    QList<DepotVerificationZone> zones, double accuracyMetres, double latitude, double longitude,
    QString driverId, QList<ShiftNotePreset> jobTypes, QList<DriverVehicleJob> openRunOuts,
    StillCurrent stillCurrent)
{
    std::optional<AutomaticAttendanceOutcome> outcome
        = co_await m_coordinator.handleRunOutCompleted(
            std::move(shifts), std::move(clockOutZones), std::move(company), std::move(depot),
            std::move(zones), accuracyMetres, latitude, longitude, std::move(driverId),
            std::move(jobTypes), std::move(openRunOuts), std::move(stillCurrent));
    co_return outcome;
}
