/*
 * Turns geofence crossings and finished run-outs into presence evidence and, where the company
 * allows it, into clock-outs. An arrival is recorded as evidence and tied to an attendance that is
 * already open; it never clocks anyone in here. A departure passes through the run-out check, the
 * region rules and the overlap rules before the attendance service is asked to clock out, and the
 * departure evidence is sent after that. Parameters are taken by value because these coroutines
 * suspend, and a reference could outlive what it points to. The session check is repeated after
 * waits, so work begun under one session does not clock out under another.
 */
#include "attendance/automatic_attendance_coordinator.h"

#include <algorithm>

#include "attendance/attendance_exception.h"
#include "attendance/clock_out_boundary_resolver.h"
#include "attendance/overlap_attendance.h"
#include "platform/errors/errors.h"

namespace {

bool coordinatorStillCurrent(const StillCurrent &stillCurrent)
{
    // The emptiness test must come first, since calling an empty std::function throws.
    return !stillCurrent || stillCurrent();
}

// Caps a clock-out at the scheduled end of the shift, so time spent on site afterwards is not
// counted.
platform::DateTime earlier(const platform::DateTime &a, const platform::DateTime &b)
{
    return a.isBefore(b) ? a : b;
}

} // namespace

AutomaticAttendanceCoordinator::AutomaticAttendanceCoordinator(PresenceEvidenceService evidence,
                                                               AttendanceService attendance,
                                                               DriverVehicleJobService jobs,
                                                               NowFunction now)
    : m_evidence(std::move(evidence))
    , m_attendance(std::move(attendance))
    , m_jobs(std::move(jobs))
    , m_now(std::move(now))
{ }

QString AutomaticAttendanceCoordinator::departureEvidenceId(const QString &companyId,
                                                            const QString &depotId,
                                                            const platform::DateTime &at,
                                                            const QString &driverId)
{
    QString id = PresenceEvidence::geofenceEnterId(companyId, depotId, at, driverId);
    // Only a leading "gf_" is swapped, so "gf_abc" becomes "gx_abc"; an id of another shape is
    // returned unchanged. The different prefix keeps a departure from sharing an id with an
    // arrival at the same depot and time.
    if (id.startsWith(QLatin1String("gf_")))
        id.replace(0, 3, QStringLiteral("gx_"));
    return id;
}

QCoro::Task<std::optional<AutomaticAttendanceOutcome>>
AutomaticAttendanceCoordinator::handleEnter(QHash<QString, AttendanceRecord> attendanceByShiftId,
                                            QList<Shift> shifts, Company company, Depot depot,
                                            QString driverId, GeofenceEvent event)
{
    // An event for another depot, or one arriving while either the company or the depot has the
    // feature switched off, is ignored without leaving evidence.
    if (event.transition != GeofenceTransition::enter || !company.geofenceEnabled
        || !depot.automaticAttendanceEnabled || event.depotId != depot.id)
        co_return std::nullopt;

    // One UTC instant feeds the evidence id, the detection time and the source event id, so the
    // three cannot disagree.
    const platform::DateTime arrival = event.detectedAt.toUtc();
    PresenceEvidence evidence;
    evidence.id = PresenceEvidence::geofenceEnterId(company.id, depot.id, arrival, driverId);
    evidence.companyId = company.id;
    evidence.driverId = driverId;
    evidence.depotId = depot.id;
    evidence.method = PresenceMethod::geofence;
    evidence.detectedAt = arrival;
    evidence.latitude = event.latitude;
    evidence.longitude = event.longitude;
    evidence.accuracyMetres = event.accuracyMetres;
    evidence.devicePlatform = AttendanceService::platformName();
    evidence.confidence = PresenceConfidence::high;
    evidence.sourceEventId
        = depot.id + QLatin1Char('_') + QString::number(arrival.millisecondsSinceEpoch());
    evidence.processed = false;
    // The arrival is recorded before any shift is looked at, so it is kept even when no shift
    // matches. If this call throws, the exception leaves the handler and no shift is linked.
    co_await m_evidence.record(evidence);

    for (const Shift &shift : shifts) {
        if (shift.driverId != driverId || shift.depotId != depot.id)
            continue;
        const auto found = attendanceByShiftId.constFind(shift.id);
        // Open means started and not yet ended; a shift with no attendance record is passed over
        // too.
        if (found == attendanceByShiftId.cend() || !found->actualStart || found->actualEnd)
            continue;
        const AttendanceRecord open = *found;
        // The same arrival is recorded a second time, now carrying the shift id. The first open
        // shift in list order wins and ends the loop.
        PresenceEvidence linked = evidence.copyWith({.shiftId = open.shiftId});
        co_await m_evidence.record(std::move(linked));
        co_return AutomaticAttendanceOutcome{open};
    }
    co_return AutomaticAttendanceOutcome{};
}

QCoro::Task<QList<DriverVehicleJob>>
AutomaticAttendanceCoordinator::_loadOpenRunOuts(QString driverId)
{
    QList<DriverVehicleJob> jobs;
    try {
        jobs = co_await m_jobs.listJobs(true, DriverVehicleJobStatus::open,
                                        DriverVehicleJobKind::runOut);
    } catch (...) {
        // With an empty list, handleExit carries on as if no run-out were open, so a failed load
        // does not hold up a clock-out.
        co_return QList<DriverVehicleJob>();
    }
    co_return ClockOutBoundaryResolver::openRunOutsForDriver(driverId, jobs);
}

QCoro::Task<> AutomaticAttendanceCoordinator::_sendDeparture(
    Company company, Depot depot, QString driverId, std::optional<QString> shiftId,
    platform::DateTime at, std::optional<double> latitude, std::optional<double> longitude,
    std::optional<double> accuracyMetres)
{
    PresenceEvidence evidence;
    // The id is built from the moment of departure rather than the time of sending, so it does not
    // depend on how long the clock-out before it took.
    evidence.id = departureEvidenceId(company.id, depot.id, at, driverId);
    evidence.companyId = company.id;
    evidence.driverId = driverId;
    evidence.depotId = depot.id;
    evidence.shiftId = std::move(shiftId);
    evidence.method = PresenceMethod::geofence;
    evidence.detectedAt = at.toUtc();
    evidence.latitude = latitude;
    evidence.longitude = longitude;
    evidence.accuracyMetres = accuracyMetres;
    evidence.confidence = PresenceConfidence::medium;
    evidence.processed = false;
    co_await m_evidence.record(std::move(evidence));
}

QCoro::Task<std::optional<AutomaticAttendanceOutcome>> AutomaticAttendanceCoordinator::handleExit(
    QList<Shift> openShifts, Company company, Depot depot, QString driverId, GeofenceEvent event,
    QList<ShiftNotePreset> jobTypes, StillCurrent stillCurrent)
{
    if (event.transition != GeofenceTransition::exit
        || company.checkOutBehaviour == CheckOutBehaviour::manualOnly)
        co_return std::nullopt;

    const QList<DriverVehicleJob> openRunOuts = co_await _loadOpenRunOuts(driverId);
    // The session is checked only after the load, because it may have changed during that wait.
    // Any open run-out then stops the exit: the driver is expected to be away from the depot.
    if (!coordinatorStillCurrent(stillCurrent)
        || ClockOutBoundaryResolver::openRunOutBlocksClockOut(openRunOuts))
        co_return std::nullopt;

    std::optional<QString> regionId = event.verificationZoneId;
    // Leaving the area of a run-out is not leaving work, so it never leads to a clock-out.
    if (ClockOutBoundaryResolver::roleForNativeId(regionId) == ClockOutRegionRole::runOut)
        co_return std::nullopt;
    // An event without a zone id may carry the region id in its depot field. This is filled in
    // after the role check above, but shouldClockOutOnRegionExit checks the role again on the
    // final id.
    if (!regionId
        && (event.depotId.startsWith(QLatin1String("r:"))
            || event.depotId.startsWith(QLatin1String("c:"))))
        regionId = event.depotId;

    // Two times are kept apart: now decides whether the clock-out window is open, while exitAt,
    // the moment of the crossing, gives the end time and the evidence time.
    const platform::DateTime now = m_now().toUtc();
    const platform::DateTime exitAt = event.detectedAt.toUtc();
    QList<Shift> eligible;
    for (const Shift &shift : openShifts) {
        // Deferral is judged against all open shifts, not just the eligible ones, since an overlap
        // can involve a shift that fails the region test.
        if (!OverlapAttendance::defersClockOut(shift, openShifts)
            && ClockOutBoundaryResolver::shouldClockOutOnRegionExit(jobTypes, regionId, openRunOuts,
                                                                    shift))
            eligible.append(shift);
    }

    if (company.checkOutBehaviour == CheckOutBehaviour::automaticAfterShiftEnd
        && !eligible.isEmpty()) {
        std::optional<AttendanceRecord> last;
        for (const Shift &shift : eligible) {
            // Checked again on each pass, because the previous clock-out suspended and the session
            // may have ended meanwhile.
            if (!coordinatorStillCurrent(stillCurrent))
                co_return std::nullopt;
            std::optional<GeoLocation> location;
            // A position needs both coordinates; a missing accuracy is stored as 0.
            if (event.latitude && event.longitude) {
                GeoLocation fix;
                fix.latitude = *event.latitude;
                fix.longitude = *event.longitude;
                fix.accuracyMetres = event.accuracyMetres.value_or(0);
                fix.capturedAt = exitAt;
                location = fix;
            }
            // For a shift ending at 17:00, an exit at 17:20 gives 17:00 and an exit at 16:40 gives
            // 16:40.
            const platform::DateTime actualEnd = earlier(exitAt, shift.scheduledEnd);
            try {
                last = co_await m_attendance.geofenceClockOut(actualEnd, company, location, shift);
            } catch (const platform::StateError &) {
                // A refusal for one shift must not keep the others from being clocked out. Other
                // exception types are not caught and end the handler before departure evidence is
                // sent.
                continue;
            } catch (const AttendanceException &) {
                continue;
            }
        }
        // If each clock-out was refused, the departure is still recorded, against the first
        // eligible shift, and the outcome holds no record. Calling front() is valid because the
        // list was checked for being non-empty above.
        const QString shiftId = last ? last->shiftId : eligible.front().id;
        co_await _sendDeparture(company, depot, driverId, shiftId, exitAt, event.latitude,
                                event.longitude, event.accuracyMetres);
        co_return AutomaticAttendanceOutcome{last};
    }

    if (company.checkOutBehaviour == CheckOutBehaviour::geofenceSuggestion) {
        // In suggestion mode nobody is clocked out: if at least one shift that is not deferred is
        // inside its window, the departure is recorded without a shift id.
        const bool windowOpen
            = std::any_of(openShifts.cbegin(), openShifts.cend(), [&](const Shift &s) {
                  return !OverlapAttendance::defersClockOut(s, openShifts)
                      && ClockOutBoundaryResolver::timeAllows(depot, now, openRunOuts, s);
              });
        if (windowOpen) {
            co_await _sendDeparture(company, depot, driverId, std::nullopt, exitAt, event.latitude,
                                    event.longitude, event.accuracyMetres);
            co_return AutomaticAttendanceOutcome{};
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<AutomaticAttendanceOutcome>>
AutomaticAttendanceCoordinator::handleRunOutCompleted(
    QList<Shift> shifts, QList<JobClockOutZone> clockOutZones, Company company, Depot depot,
    QList<DepotVerificationZone> zones, double accuracyMetres, double latitude, double longitude,
    QString driverId, QList<ShiftNotePreset> jobTypes, QList<DriverVehicleJob> openRunOuts,
    StillCurrent stillCurrent)
{
    if (company.checkOutBehaviour == CheckOutBehaviour::manualOnly)
        co_return std::nullopt;
    const platform::DateTime now = m_now().toUtc();
    // The margin for the boundary test is limited to 0 to 50 metres, so a reading of 80 counts as
    // 50 and a poor fix cannot stretch the boundary far. The stored location keeps the unclamped
    // accuracy.
    const double buffer = std::clamp(accuracyMetres, 0.0, 50.0);
    for (const Shift &shift : shifts) {
        // The run-out test does not depend on the shift, so while any run-out remains open each
        // shift is skipped and the result is empty.
        if (OverlapAttendance::defersClockOut(shift, shifts) || !openRunOuts.isEmpty())
            continue;
        if (ClockOutBoundaryResolver::locationAllows(clockOutZones, depot, zones, jobTypes, shift,
                                                     buffer, latitude, longitude))
            continue; // still inside the shift's clock-out boundary
        if (!coordinatorStillCurrent(stillCurrent))
            co_return std::nullopt;
        GeoLocation fix;
        fix.latitude = latitude;
        fix.longitude = longitude;
        fix.accuracyMetres = accuracyMetres;
        fix.capturedAt = now;
        const std::optional<GeoLocation> location = fix;
        std::optional<AttendanceRecord> record;
        try {
            // A run-out finished at 18:10 for a shift ending at 17:00 clocks out at 17:00, while
            // the location and the departure evidence keep 18:10.
            record = co_await m_attendance.geofenceClockOut(earlier(now, shift.scheduledEnd),
                                                            company, location, shift);
        } catch (const platform::StateError &) {
            continue;
        } catch (const AttendanceException &) {
            continue;
        }
        // The record is set here, since both caught refusals move on to the next shift. Only the
        // first successful clock-out is made, unlike handleExit, which works through its whole
        // eligible list.
        co_await _sendDeparture(company, depot, driverId, record->shiftId, now, latitude, longitude,
                                accuracyMetres);
        co_return AutomaticAttendanceOutcome{record};
    }
    co_return std::nullopt;
}
