#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/attendance_record.h"
#include "attendance/attendance_service.h"
#include "attendance/automatic_attendance_coordinator.h"
#include "attendance/geofence_attendance_diagnostics_store.h"
#include "attendance/geofence_attendance_outbox.h"
#include "attendance/geofence_event.h"
#include "attendance/geofence_transition_guard.h"
#include "attendance/location_service.h"
#include "attendance/monitored_depot_plan.h"
#include "attendance/presence_evidence_service.h"
#include "fleet/driver_vehicle_job.h"
#include "rota/shift.h"
#include "rota/shift_note_preset.h"
#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "sites/job_clock_out_zone.h"
#include "workplace/company.h"

// The single entry point for every region event, in the UI and in the background context. An
// enter that matches a shift asks the server to verify the arrival (a failure waits in the
// outbox); one that matches no shift becomes presence evidence. An exit may clock the driver
// out. The caller hands in all the data; the handler loads nothing but location fixes (and the
// open run-outs on exit), and keeps no state between calls: what must survive lives in the
// guard, the outbox and the diagnostics store.
class GeofenceAttendanceHandler
{
public:
    using LocationServiceFactory = std::function<std::unique_ptr<LocationService>()>;

    struct Options
    {
        LocationServiceFactory locationServices = createDefaultLocationService;
        // Between the fixes of one location probe.
        std::chrono::milliseconds probePause = std::chrono::seconds(1);
        AutomaticAttendanceCoordinator::NowFunction now{};
    };

    // The accuracy bounds of a probe's fixes, tried in order.
    static constexpr double probeBoundsMetres[] = {100.0, 150.0, 200.0};
    // Sent for an arrival whose position carries no accuracy at all.
    static constexpr double defaultSentAccuracyMetres = 25.0;

    GeofenceAttendanceHandler();
    explicit GeofenceAttendanceHandler(Options options);

    static QString sourceEventIdForShift(const QString &shiftId);

    QCoro::Task<std::optional<AutomaticAttendanceOutcome>>
    handleEvent(QHash<QString, AttendanceRecord> attendanceByShiftId, QList<Shift> shifts,
                Company company, Depot depot, QString driverId, GeofenceEvent event,
                QList<DepotVerificationZone> verificationZones,
                QList<ShiftNotePreset> jobTypes = {}, StillCurrent stillCurrent = {});

    // For a driver who is inside a planned depot without a region event (monitoring just
    // started, or the phone stayed inside): an enter at detectedAt (default now) for each plan
    // whose depot the driver is at and whose shift is waiting for its arrival.
    QCoro::Task<QList<AutomaticAttendanceOutcome>>
    reconcileAlreadyInsideAttendance(QHash<QString, AttendanceRecord> attendanceByShiftId,
                                     Company company, QString driverId,
                                     QList<MonitoredDepotPlan> plans,
                                     std::optional<platform::DateTime> detectedAt = std::nullopt,
                                     StillCurrent stillCurrent = {});

    QCoro::Task<std::optional<AutomaticAttendanceOutcome>>
    handleRunOutCompleted(QList<Shift> shifts, QList<JobClockOutZone> clockOutZones,
                          Company company, Depot depot, QList<DepotVerificationZone> zones,
                          double accuracyMetres, double latitude, double longitude,
                          QString driverId, QList<ShiftNotePreset> jobTypes,
                          QList<DriverVehicleJob> openRunOuts, StillCurrent stillCurrent = {});

private:
    struct ResolvedLocation
    {
        double latitude = 0;
        double longitude = 0;
        std::optional<double> accuracyMetres;
    };

    QCoro::Task<std::optional<AutomaticAttendanceOutcome>>
    _handleEnter(QHash<QString, AttendanceRecord> attendanceByShiftId, QList<Shift> shifts,
                 Company company, Depot depot, QString driverId, GeofenceEvent event,
                 QList<DepotVerificationZone> zones, StillCurrent stillCurrent);
    QCoro::Task<std::optional<AutomaticAttendanceOutcome>>
    _handleExit(QList<Shift> openShifts, Company company, Depot depot, QString driverId,
                GeofenceEvent event, QList<DepotVerificationZone> zones,
                QList<ShiftNotePreset> jobTypes, StillCurrent stillCurrent);
    // The server half of an enter that matched a shift.
    QCoro::Task<std::optional<AutomaticAttendanceOutcome>>
    _verifyMatchedArrival(Shift shift, Depot depot, QList<DepotVerificationZone> zones,
                          QString driverId, GeofenceEvent event, ResolvedLocation location,
                          std::optional<DepotVerificationZone> matchedZone,
                          platform::DateTime arrival, StillCurrent stillCurrent);
    QCoro::Task<std::optional<ResolvedLocation>>
    _resolveEventLocation(GeofenceEvent event, Depot depot, QList<DepotVerificationZone> zones);
    QCoro::Task<std::optional<GeoLocation>> _probeCurrentLocation();
    QCoro::Task<> _recordVerifyArrivalOutcome(ArrivalVerificationOutcome outcome, QString shiftId,
                                              QString depotId, double sentAccuracy,
                                              GeofenceEvent event, QString zoneMatchSummary,
                                              std::optional<QString> zoneId);

    Options m_options;
    AttendanceService m_attendance;
    PresenceEvidenceService m_evidence;
    AutomaticAttendanceCoordinator m_coordinator;
    GeofenceTransitionGuard m_guard;
    GeofenceAttendanceOutbox m_outbox;
    GeofenceAttendanceDiagnosticsStore m_diagnostics;
};
