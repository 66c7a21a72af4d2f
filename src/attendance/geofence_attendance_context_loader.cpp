/*
 * Collects what the geofence decisions need by running its reads side by side and joining them
 * into one context. The company comes first, because its clock and visibility horizon shape the
 * shift and job type reads, and the attendance read needs the ids of the loaded shifts. Failures
 * of core reads are held back until every started read has been awaited, then the first one is
 * raised. Optional reads become empty lists instead and leave only a debug log line.
 */
#include "attendance/geofence_attendance_context_loader.h"

#include <QLoggingCategory>
#include <exception>
#include <optional>
#include <utility>

#include "attendance/clock_out_boundary_resolver.h"
#include "backend/repository_factory.h"
#include "platform/async/settled.h"
#include "platform/errors/errors.h"
#include "rota/shift_service.h"
#include "time/company_clock.h"

Q_LOGGING_CATEGORY(lcContextLoader, "plimsorra.geofence.context")

namespace {
// The extras only widen where a driver may clock out; without them the depots still work.
template <typename T> QCoro::Task<QList<T>> orEmpty(QCoro::Task<QList<T>> load, const char *what)
{
    // The await has to sit inside the try, since a failure of the load surfaces there. The label
    // is kept as a bare pointer across the suspension, so it must outlive the task, as a string
    // literal does.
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

// Both parameters are taken by value because the coroutine still uses them after it has suspended,
// when a caller's temporaries may be gone.
QCoro::Task<GeofenceAttendanceContext>
GeofenceAttendanceContextLoader::load(QString driverId, std::optional<GeofenceSites> known)
{
    // What needs no company is asked for with it, the attendance once the shifts are in. Every
    // read started is awaited before the first failure of a core one is raised, so that none
    // runs on over a loader that is gone.
    std::exception_ptr failure;
    // The order of the calls decides which failure counts, not the order in time: if the depots
    // and the shifts both fail, the caller gets the depots' failure.
    const auto keep = [&failure](const std::exception_ptr &partFailure) {
        if (partFailure && !failure)
            failure = partFailure;
    };
    std::optional<QCoro::Task<platform::Settled<Company>>> companyRead;
    std::optional<QCoro::Task<platform::Settled<QList<Depot>>>> depotsRead;
    std::optional<QCoro::Task<platform::Settled<QList<DepotVerificationZone>>>> zonesRead;
    if (!known) {
        companyRead.emplace(platform::settle(m_companies.getCurrentCompany()));
        depotsRead.emplace(platform::settle(m_depots.getDepots()));
        zonesRead.emplace(platform::settle(m_zones.getActiveZonesForCompany()));
    }
    // Started before the first await, so these run alongside the company read. The jobs are not
    // limited to the driver here; that happens at the end.
    QCoro::Task<QList<DriverVehicleJob>> jobsRead
        = orEmpty(m_jobs.listJobs(true, DriverVehicleJobStatus::open, DriverVehicleJobKind::runOut),
                  "run-outs");
    QCoro::Task<QList<JobClockOutZone>> clockOutZonesRead
        = orEmpty(m_clockOutZones.listZones(false), "clock-out zones");

    GeofenceAttendanceContext context;
    platform::Settled<Company> company;
    if (companyRead)
        company = co_await std::move(*companyRead);
    else
        company.value = known->company;
    keep(company.failure);
    // The shifts and job types are read on the company's clock and horizon.
    std::optional<ShiftService> shifts;
    // These reads run over the shift service while other results are awaited, so the service lives
    // out here and not in the block that starts them.
    std::optional<QCoro::Task<platform::Settled<QList<Shift>>>> shiftsRead;
    std::optional<QCoro::Task<QList<ShiftNotePreset>>> jobTypesRead;
    // Without a company neither read is started; the shifts stay empty and the failure kept above
    // ends the load.
    if (company.value) {
        context.company = std::move(*company.value);
        ShiftServiceOptions options;
        options.companyScope = m_scope;
        // The clock is made from the company as it lies in the context, so the move above has to
        // come first. The repository below in turn needs the clock and scope already set.
        options.clock = CompanyClock::forCompany(&context.company);
        options.rotaWeekRepository = std::shared_ptr<RotaWeekRepository>(
            RepositoryFactory::rotaWeek(*options.clock, *options.companyScope));
        options.driverRotaVisibilityDays = context.company.driverRotaVisibilityDays;
        options.enforceDriverVisibility = true;
        shifts.emplace(std::move(options));
        shiftsRead.emplace(platform::settle(shifts->getShiftsForGeofenceMonitoring(driverId)));
        jobTypesRead.emplace(orEmpty(shifts->listShiftNotePresets(false), "job types"));
    }

    if (depotsRead) {
        platform::Settled<QList<Depot>> depots = co_await std::move(*depotsRead);
        keep(depots.failure);
        if (depots.value) {
            for (const Depot &depot : std::as_const(*depots.value))
                context.depotsById.insert(depot.id, depot);
        }
    } else {
        context.depotsById = known->depotsById;
    }
    if (zonesRead) {
        platform::Settled<QList<DepotVerificationZone>> zones = co_await std::move(*zonesRead);
        keep(zones.failure);
        if (zones.value) {
            // The first zone of a depot creates its list. A depot without active zones gets no
            // entry, so readers must allow for a missing key.
            for (const DepotVerificationZone &zone : std::as_const(*zones.value))
                context.zonesByDepotId[zone.depotId].append(zone);
        }
    } else {
        context.zonesByDepotId = known->zonesByDepotId;
    }
    if (shiftsRead) {
        platform::Settled<QList<Shift>> driverShifts = co_await std::move(*shiftsRead);
        keep(driverShifts.failure);
        if (driverShifts.value)
            context.shifts = std::move(*driverShifts.value);
    }
    std::optional<QCoro::Task<platform::Settled<QList<AttendanceRecord>>>> attendanceRead;
    // After a failure the context will not be returned, so no further read is started.
    if (!failure) {
        QStringList shiftIds;
        for (const Shift &shift : std::as_const(context.shifts))
            shiftIds.append(shift.id);
        attendanceRead.emplace(platform::settle(m_attendance.getAttendanceForShiftIds(shiftIds)));
    }
    // Awaited even when a core read has failed, because these tasks still run over the loader's
    // own services.
    const QList<DriverVehicleJob> jobs = co_await std::move(jobsRead);
    context.clockOutZones = co_await std::move(clockOutZonesRead);
    if (jobTypesRead)
        context.jobTypes = co_await std::move(*jobTypesRead);
    if (attendanceRead) {
        platform::Settled<QList<AttendanceRecord>> records = co_await std::move(*attendanceRead);
        keep(records.failure);
        if (records.value) {
            // Should two records share a shift, the later one in the list replaces the earlier.
            for (const AttendanceRecord &record : std::as_const(*records.value))
                context.attendanceByShiftId.insert(record.shiftId, record);
        }
    }
    // Raised only here, when no started read is left running.
    if (failure)
        std::rethrow_exception(failure);
    context.openRunOuts = ClockOutBoundaryResolver::openRunOutsForDriver(driverId, jobs);
    co_return context;
}
