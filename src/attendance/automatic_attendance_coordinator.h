#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/attendance_record.h"
#include "attendance/attendance_service.h"
#include "attendance/geofence_event.h"
#include "attendance/presence_evidence_service.h"
#include "fleet/driver_vehicle_job.h"
#include "fleet/driver_vehicle_job_service.h"
#include "platform/time/date_time.h"
#include "rota/shift.h"
#include "rota/shift_note_preset.h"
#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "sites/job_clock_out_zone.h"
#include "workplace/company.h"

// What handling one region event produced. No outcome at all means the event was ignored; an
// outcome without a record means it was handled and nothing was recorded.
struct AutomaticAttendanceOutcome
{
    std::optional<AttendanceRecord> record;
};

// Tells whether the work an event started still belongs to the session that started it; a
// sign-out or a switch of workplace in the meantime voids it. Empty: always current.
using StillCurrent = std::function<bool()>;

// The presence and clock-out half of automatic attendance: an arrival that matched no shift
// becomes presence evidence, a departure may clock the driver out, and finishing a run-out
// away from the depot ends the shift.
class AutomaticAttendanceCoordinator
{
public:
    using NowFunction = std::function<platform::DateTime()>;

    AutomaticAttendanceCoordinator(PresenceEvidenceService evidence, AttendanceService attendance,
                                   DriverVehicleJobService jobs, NowFunction now);

    QCoro::Task<std::optional<AutomaticAttendanceOutcome>>
    handleEnter(QHash<QString, AttendanceRecord> attendanceByShiftId, QList<Shift> shifts,
                Company company, Depot depot, QString driverId, GeofenceEvent event);

    // openShifts: only the shifts whose attendance is open.
    QCoro::Task<std::optional<AutomaticAttendanceOutcome>>
    handleExit(QList<Shift> openShifts, Company company, Depot depot, QString driverId,
               GeofenceEvent event, QList<ShiftNotePreset> jobTypes,
               StillCurrent stillCurrent = {});

    QCoro::Task<std::optional<AutomaticAttendanceOutcome>>
    handleRunOutCompleted(QList<Shift> shifts, QList<JobClockOutZone> clockOutZones,
                          Company company, Depot depot, QList<DepotVerificationZone> zones,
                          double accuracyMetres, double latitude, double longitude,
                          QString driverId, QList<ShiftNotePreset> jobTypes,
                          QList<DriverVehicleJob> openRunOuts, StillCurrent stillCurrent = {});

    // "gx_" in place of the enter id's "gf_": one departure id per driver, depot and minute.
    static QString departureEvidenceId(const QString &companyId, const QString &depotId,
                                       const platform::DateTime &at, const QString &driverId);

private:
    // The driver's open run-outs; a failure to load them counts as none.
    QCoro::Task<QList<DriverVehicleJob>> _loadOpenRunOuts(QString driverId);
    QCoro::Task<> _sendDeparture(Company company, Depot depot, QString driverId,
                                 std::optional<QString> shiftId, platform::DateTime at,
                                 std::optional<double> latitude, std::optional<double> longitude,
                                 std::optional<double> accuracyMetres);

    PresenceEvidenceService m_evidence;
    AttendanceService m_attendance;
    DriverVehicleJobService m_jobs;
    NowFunction m_now;
};
