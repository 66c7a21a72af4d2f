#include "attendance/geofence_attendance_context_loader.h"

#include <QLoggingCategory>

#include "attendance/clock_out_boundary_resolver.h"
#include "backend/repository_factory.h"
#include "platform/errors/errors.h"
#include "rota/shift_service.h"
#include "time/company_clock.h"

Q_LOGGING_CATEGORY(lcContextLoader, "plimsorra.geofence.context")

namespace {
// The extras only widen where a driver may clock out; without them the depots still work.
template <typename T> QCoro::Task<QList<T>> orEmpty(QCoro::Task<QList<T>> load, const char *what)
{
    try {
        co_return co_await std::move(load);
    } catch (const std::exception &e) {
        qCDebug(lcContextLoader) << "Optional load failed:" << what << platform::logSummaryOf(e);
    } catch (...) {
        qCDebug(lcContextLoader) << "Optional load failed:" << what;
    }
    co_return QList<T>{};
}
} // namespace

GeofenceAttendanceContextLoader::GeofenceAttendanceContextLoader(CompanyScope scope)
    : m_scope(scope)
    , m_companies(scope)
    , m_depots(scope)
    , m_zones(scope)
    , m_attendance(scope)
    , m_jobs(scope)
    , m_clockOutZones(scope)
{ }

QCoro::Task<GeofenceAttendanceContext> GeofenceAttendanceContextLoader::load(QString driverId)
{
    GeofenceAttendanceContext context;
    context.company = co_await m_companies.getCurrentCompany();

    ShiftServiceOptions options;
    options.companyScope = m_scope;
    options.clock = CompanyClock::forCompany(&context.company);
    options.rotaWeekRepository = std::shared_ptr<RotaWeekRepository>(
        RepositoryFactory::rotaWeek(*options.clock, *options.companyScope));
    options.driverRotaVisibilityDays = context.company.driverRotaVisibilityDays;
    options.enforceDriverVisibility = true;
    ShiftService shifts(std::move(options));

    for (const Depot &depot : co_await m_depots.getDepots())
        context.depotsById.insert(depot.id, depot);
    for (const DepotVerificationZone &zone : co_await m_zones.getActiveZonesForCompany())
        context.zonesByDepotId[zone.depotId].append(zone);
    context.shifts = co_await shifts.getShiftsForGeofenceMonitoring(driverId);

    QStringList shiftIds;
    for (const Shift &shift : context.shifts)
        shiftIds.append(shift.id);
    for (const AttendanceRecord &record : co_await m_attendance.getAttendanceForShiftIds(shiftIds))
        context.attendanceByShiftId.insert(record.shiftId, record);

    const QList<DriverVehicleJob> jobs = co_await orEmpty(
        m_jobs.listJobs(true, DriverVehicleJobStatus::open, DriverVehicleJobKind::runOut),
        "run-outs");
    context.openRunOuts = ClockOutBoundaryResolver::openRunOutsForDriver(driverId, jobs);
    context.jobTypes = co_await orEmpty(shifts.listShiftNotePresets(false), "job types");
    context.clockOutZones = co_await orEmpty(m_clockOutZones.listZones(false), "clock-out zones");
    co_return context;
}
