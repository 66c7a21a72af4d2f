#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/attendance_record.h"
#include "attendance/attendance_service.h"
#include "backend/company_scope.h"
#include "fleet/driver_vehicle_job.h"
#include "fleet/driver_vehicle_job_service.h"
#include "rota/shift.h"
#include "rota/shift_note_preset.h"
#include "sites/depot.h"
#include "sites/depot_service.h"
#include "sites/depot_verification_zone.h"
#include "sites/depot_verification_zone_service.h"
#include "sites/job_clock_out_zone.h"
#include "sites/job_clock_out_zone_service.h"
#include "workplace/company.h"
#include "workplace/company_service.h"

// Everything the monitoring and clock-out decisions need for the signed-in driver.
struct GeofenceAttendanceContext
{
    Company company;
    QHash<QString, Depot> depotsById;
    QHash<QString, QList<DepotVerificationZone>> zonesByDepotId; // active zones, as returned
    QList<Shift> shifts; // the driver's shifts for monitoring
    QHash<QString, AttendanceRecord> attendanceByShiftId;
    QList<DriverVehicleJob> openRunOuts;
    QList<ShiftNotePreset> jobTypes; // active
    QList<JobClockOutZone> clockOutZones; // active
};

// The company and its sites, as a caller that has just read them holds them.
struct GeofenceSites
{
    Company company;
    QHash<QString, Depot> depotsById;
    QHash<QString, QList<DepotVerificationZone>> zonesByDepotId; // active zones
};

// Gathers the context in one call. The company, depots, zones, shifts and attendance must load
// (their failures reach the caller); run-outs, job types and clock-out zones are extras that
// load as empty when they fail.
class GeofenceAttendanceContextLoader
{
public:
    explicit GeofenceAttendanceContextLoader(CompanyScope scope = CompanyScope());

    // With the sites given, the company, depots and zones are taken from them, not read again.
    QCoro::Task<GeofenceAttendanceContext> load(QString driverId,
                                                std::optional<GeofenceSites> known = std::nullopt);

private:
    CompanyScope m_scope;
    CompanyService m_companies;
    DepotService m_depots;
    DepotVerificationZoneService m_zones;
    AttendanceService m_attendance;
    DriverVehicleJobService m_jobs;
    JobClockOutZoneService m_clockOutZones;
};
