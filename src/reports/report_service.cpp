/*
 * Builds the reports by reading records through the backend services, matching them to the active
 * company and handing them to calculators. The reads are QCoro tasks, which start when created, so
 * a method can create several first and await them afterwards to run them side by side. loadBundle
 * gathers a period's records for the detailed reports, loadAttendanceInputs a smaller set for
 * attendance, and hubSnapshot joins the reads started by openHub with its own. Some calculations
 * go to a pool thread through offThread with copies of their data, while others run where the
 * coroutine resumes.
 */
#include "reports/report_service.h"

#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <exception>
#include <memory>
#include <qcoro/qcorofuture.h>

#include "attendance/attendance_service.h"
#include "availability/driver_availability_service.h"
#include "backend/storage_gateway.h"
#include "checks/check_service.h"
#include "checks/defect_service.h"
#include "documents/driver_compliance_service.h"
#include "fleet/driver_vehicle_job_service.h"
#include "fleet/shift_vehicle_usage_service.h"
#include "fleet/vehicle_service.h"
#include "incidents/incident_display_names.h"
#include "incidents/incident_service.h"
#include "platform/async/settled.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "reports/module_report_builders.h"
#include "reports/report_calculators.h"
#include "rota/shift_service.h"
#include "sites/depot_service.h"
#include "workplace/company_service.h"
#include "workplace/user_service.h"

using platform::DateTime;

namespace {

// Bounds around now for pendingOvertimeRows, in seconds: 90 × 86,400 = 7,776,000 back and 2 ×
// 86,400 = 172,800 ahead. Overtime waiting for a decision is thus searched in this window and not
// in a report's period.
constexpr qint64 kOvertimeLookBackSeconds = 7'776'000; // 90 days
constexpr qint64 kOvertimeLookAheadSeconds = 172'800; // 2 days

// Runs a pure calculation on the thread pool and resumes the awaiting coroutine on its own
// thread when it is done, so a large period never freezes a screen. The work must own or share
// everything it reads.
template <typename R> QCoro::Task<R> offThread(std::function<R()> work)
{
    // Written by the pool thread and read by the coroutine. Just one of the two fields is filled,
    // and no lock is needed because the reader waits for finish() first.
    struct Outcome
    {
        std::optional<R> value;
        std::exception_ptr failure;
    };
    // Shared by the coroutine and the pool job, so whichever ends last frees it: the job can still
    // store its result if the coroutine frame is gone by then.
    auto outcome = std::make_shared<Outcome>();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([outcome, promise, work = std::move(work)]() {
        try {
            outcome->value.emplace(work());
        } catch (...) {
            // Caught on the pool thread and carried over, since an exception that left the job
            // would not reach the awaiting coroutine.
            outcome->failure = std::current_exception();
        }
        // Last on both paths: finishing before the outcome is stored would let the coroutine read
        // it half written, and not finishing after a failure would leave it waiting for good.
        promise->finish();
    });
    co_await done;
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    // Reached with no failure, so the value is there; moved out to spare a copy of a large report.
    co_return std::move(*outcome->value);
}

// Each read owns its facade, so a read still running after another failed never outlives it.
QCoro::Task<Company> readCompany(CompanyScope scope)
{
    CompanyService service(std::move(scope));
    co_return co_await service.getCurrentCompany();
}

// A hide list read beside the period's bundle; it owns its facade like the bundle's reads.
QCoro::Task<QSet<QString>> readDeletedShiftIds(ReportHideService hides)
{
    co_return co_await hides.deletedAttendanceShiftIds();
}

QCoro::Task<QSet<QString>> readHiddenIds(ReportHideService hides, ReportHideEntityType type)
{
    co_return co_await hides.hiddenIds(type);
}

QCoro::Task<QList<Depot>> readDepots(CompanyScope scope)
{
    DepotService service(std::move(scope));
    co_return co_await service.getDepots();
}

QCoro::Task<QList<Shift>> readShifts(CompanyScope scope, DateTime start, DateTime end)
{
    ShiftServiceOptions options;
    options.companyScope = std::move(scope);
    ShiftService service(std::move(options));
    co_return co_await service.getShiftsInRange(start, end);
}

QCoro::Task<QList<AttendanceRecord>> readAttendance(CompanyScope scope, DateTime start,
                                                    DateTime end)
{
    AttendanceService service(std::move(scope));
    co_return co_await service.getCompanyAttendanceInRange(start, end);
}

QCoro::Task<QList<WalkaroundCheck>> readChecks(CompanyScope scope, DateTime start, DateTime end)
{
    CheckService service(std::move(scope));
    co_return co_await service.getChecksInRange(start, end);
}

QCoro::Task<QList<ShiftVehicleUsage>> readUsages(CompanyScope scope, DateTime start, DateTime end)
{
    ShiftVehicleUsageService service(std::move(scope));
    co_return co_await service.getUsagesInRange(start, end);
}

QCoro::Task<QList<Defect>> readDefects(CompanyScope scope, DateTime start, DateTime end)
{
    DefectService service(std::move(scope));
    co_return co_await service.getDefectsForReportPeriod(start, end);
}

QCoro::Task<QList<Vehicle>> readVehicles(CompanyScope scope)
{
    VehicleService service(std::move(scope));
    co_return co_await service.getVehicles();
}

QCoro::Task<QList<ComplianceCalendarEntry>> readExpiryCalendar(DateTime from, DateTime to)
{
    DriverComplianceService service;
    co_return co_await service.listExpiryCalendar(from, to);
}

QCoro::Task<QList<Incident>> readIncidents(DateTime from, DateTime to)
{
    IncidentService service;
    // The first three filters are left open, so the time bounds are the sole narrowing here; the
    // callers match the company afterwards.
    co_return co_await service.listIncidents(std::nullopt, std::nullopt, std::nullopt, from, to);
}

QCoro::Task<IncidentDisplayNames> readIncidentNames(CompanyScope scope)
{
    IncidentService incidents;
    UserService users(std::move(scope));
    co_return co_await IncidentDisplayNames::load(incidents, users);
}

QCoro::Task<QList<DriverVehicleJob>> readJobs(CompanyScope scope)
{
    DriverVehicleJobService service(std::move(scope));
    co_return co_await service.listJobs();
}

QCoro::Task<QList<DriverAvailabilityRequest>> readRequests(DateTime from, DateTime to)
{
    DriverAvailabilityService service;
    co_return co_await service.listRequests(std::nullopt, from, to);
}

template <typename T> QList<T> reportOfCompany(QList<T> rows, const QString &companyId)
{
    // Compares exactly, so a row with an empty companyId is dropped too as long as the active
    // company has an id; jobsOfCompany below is the lenient variant for jobs.
    rows.removeIf([&companyId](const T &row) { return row.companyId != companyId; });
    return rows;
}

// The part of a bundle that attendance rests on: the company, the period's shifts and records
// of the own company, and each shift's grace (its depot's, else the company's).
ReportDataBundle attendanceBundleOf(Company current, const QList<Depot> &depots,
                                    QList<Shift> shifts, QList<AttendanceRecord> attendance,
                                    const QString &ownCompany)
{
    QHash<QString, int> depotGrace;
    for (const Depot &depot : depots)
        depotGrace.insert(depot.id, depot.attendanceGraceMinutes);
    ReportDataBundle bundle;
    bundle.shifts = reportOfCompany(std::move(shifts), ownCompany);
    for (const AttendanceRecord &record : reportOfCompany(std::move(attendance), ownCompany))
        bundle.attendanceByShift.insert(record.shiftId, record);
    // Read before current is moved into the bundle on the next line; after that its contents can
    // no longer be relied on.
    const int companyGrace = current.defaultAttendanceGraceMinutes;
    bundle.company = std::move(current);
    // Captures copies, not references, because the bundle travels into pool work after this
    // function has returned. With 10 minutes for depot A and 5 for the company, a shift at A gets
    // 10, while a shift without a depot, or with a depot id not in the list, gets 5.
    bundle.graceMinutesFor = [depotGrace, companyGrace](const Shift &shift) {
        if (shift.depotId) {
            const auto found = depotGrace.constFind(*shift.depotId);
            if (found != depotGrace.constEnd())
                return found.value();
        }
        return companyGrace;
    };
    return bundle;
}

// A job answer may leave out its company; only one that names another company is dropped.
QList<DriverVehicleJob> jobsOfCompany(QList<DriverVehicleJob> jobs, const QString &companyId)
{
    jobs.removeIf([&companyId](const DriverVehicleJob &job) {
        return !job.companyId.isEmpty() && job.companyId != companyId;
    });
    return jobs;
}

} // namespace

ReportService::ReportService(CompanyScope scope)
    : m_scope(scope)
    , m_hides(scope)
{ }

DateTime ReportService::now()
{
    return platform::Clock::nowUtc().toUtc();
}

QCoro::Task<Company> ReportService::company() const
{
    co_return co_await readCompany(m_scope);
}

QCoro::Task<CompanyClock> ReportService::clock() const
{
    // The zone comes from the company record, so each call costs one company read; a caller that
    // already holds a clock can use resolvePeriodOn instead.
    const Company current = co_await readCompany(m_scope);
    co_return CompanyClock::forTimezone(current.timezone);
}

ReportDateRange ReportService::resolvePeriodOn(const CompanyClock &companyClock,
                                               ReportPeriodPreset preset,
                                               std::optional<DateTime> customStartLocal,
                                               std::optional<DateTime> customEndLocalInclusive)
{
    const ReportDateRangeResolver resolver(companyClock);
    return resolver.resolve(preset, now(), customStartLocal, customEndLocalInclusive);
}

QCoro::Task<ReportDateRange>
ReportService::resolvePeriod(ReportPeriodPreset preset, std::optional<DateTime> customStartLocal,
                             std::optional<DateTime> customEndLocalInclusive) const
{
    const CompanyClock companyClock = co_await clock();
    const ReportDateRangeResolver resolver(companyClock);
    co_return resolver.resolve(preset, now(), customStartLocal, customEndLocalInclusive);
}

QCoro::Task<ReportDataBundle> ReportService::loadBundle(ReportDateRange range) const
{
    const DateTime start = range.start().instant();
    const DateTime end = range.end().instant();
    // Every read starts here, before the first await.
    auto companyRead = readCompany(m_scope);
    auto depotsRead = readDepots(m_scope);
    auto shiftsRead = readShifts(m_scope, start, end);
    auto attendanceRead = readAttendance(m_scope, start, end);
    auto checksRead = readChecks(m_scope, start, end);
    auto usagesRead = readUsages(m_scope, start, end);
    auto defectsRead = readDefects(m_scope, start, end);
    auto vehiclesRead = readVehicles(m_scope);

    // The order of waiting does not slow the reads, which are already running. The first failed
    // one in this order throws here and ends the bundle, so a report gets the complete period or
    // an error, not a part of it.
    Company current = co_await companyRead;
    const QList<Depot> depots = co_await depotsRead;
    QList<Shift> shifts = co_await shiftsRead;
    QList<AttendanceRecord> attendance = co_await attendanceRead;
    QList<WalkaroundCheck> checks = co_await checksRead;
    QList<ShiftVehicleUsage> usages = co_await usagesRead;
    QList<Defect> defects = co_await defectsRead;
    QList<Vehicle> vehicles = co_await vehiclesRead;

    // Asked after the reads have ended, so if the active company changed meanwhile, the rows are
    // matched against the new one.
    const QString ownCompany = companyId();
    // Depots are used up here for the grace lookup and are not kept in the bundle.
    ReportDataBundle bundle = attendanceBundleOf(std::move(current), depots, std::move(shifts),
                                                 std::move(attendance), ownCompany);
    bundle.checks = reportOfCompany(std::move(checks), ownCompany);
    bundle.usages = reportOfCompany(std::move(usages), ownCompany);
    bundle.defects = reportOfCompany(std::move(defects), ownCompany);
    bundle.vehicles = reportOfCompany(std::move(vehicles), ownCompany);
    co_return bundle;
}

QCoro::Task<ReportService::AttendanceInputs>
ReportService::loadAttendanceInputs(ReportDateRange range, std::optional<Company> known,
                                    std::optional<QList<Depot>> knownDepots) const
{
    const DateTime start = range.start().instant();
    const DateTime end = range.end().instant();
    // The period's checks, uses, defects and vehicles play no part in attendance: not asked for.
    std::optional<QCoro::Task<Company>> companyRead;
    // A value handed in by the caller replaces its read: the task stays unset and the matching
    // branch below moves the known value instead.
    if (!known)
        companyRead.emplace(readCompany(m_scope));
    std::optional<QCoro::Task<QList<Depot>>> depotsRead;
    if (!knownDepots)
        depotsRead.emplace(readDepots(m_scope));
    auto shiftsRead = readShifts(m_scope, start, end);
    auto attendanceRead = readAttendance(m_scope, start, end);
    QCoro::Task<QSet<QString>> deletedRead = readDeletedShiftIds(m_hides);

    Company current;
    // Exactly one source exists: the task when nothing was known, else the known value, so the
    // dereference in the other branch cannot meet an empty optional.
    if (companyRead)
        current = co_await std::move(*companyRead);
    else
        current = std::move(*known);
    QList<Depot> depots;
    if (depotsRead)
        depots = co_await std::move(*depotsRead);
    else
        depots = std::move(*knownDepots);
    QList<Shift> shifts = co_await shiftsRead;
    QList<AttendanceRecord> attendance = co_await attendanceRead;
    AttendanceInputs inputs;
    // The deleted ids stay beside the bundle rather than being cut from it, so the calculator
    // decides what they leave out.
    inputs.deleted = co_await std::move(deletedRead);
    inputs.bundle = attendanceBundleOf(std::move(current), depots, std::move(shifts),
                                       std::move(attendance), companyId());
    co_return inputs;
}

QCoro::Task<AttendanceReport>
ReportService::attendanceReport(ReportDateRange range, ReportFilters filters,
                                std::optional<Company> known,
                                std::optional<QList<Depot>> knownDepots) const
{
    AttendanceInputs inputs
        = co_await loadAttendanceInputs(range, std::move(known), std::move(knownDepots));
    const ReportDataBundle bundle = std::move(inputs.bundle);
    const QSet<QString> deleted = std::move(inputs.deleted);
    // Fixed once before the hand-over, so the whole report is judged against one moment even if
    // the pool is busy.
    const DateTime at = now();
    // Captured by value: the work runs on another thread and must not refer to this frame's
    // variables.
    std::function<AttendanceReport()> work = [bundle, deleted, at, range, filters]() {
        return ReportCalculators::buildAttendance(bundle.attendanceByShift, bundle.graceMinutesFor,
                                                  deleted, at, range, bundle.shifts, filters);
    };
    co_return co_await offThread(std::move(work));
}

QCoro::Task<WalkaroundComplianceReport> ReportService::walkaroundReport(ReportDateRange range,
                                                                        ReportFilters filters) const
{
    // Started ahead of loadBundle and awaited after it, so the two hide lists load beside the
    // period's records instead of adding two more waits.
    QCoro::Task<QSet<QString>> hiddenChecksRead
        = readHiddenIds(m_hides, ReportHideEntityType::walkaroundCheck);
    QCoro::Task<QSet<QString>> hiddenUsagesRead
        = readHiddenIds(m_hides, ReportHideEntityType::shiftVehicleUsage);
    ReportDataBundle bundle = co_await loadBundle(range);
    const QSet<QString> hiddenChecks = co_await std::move(hiddenChecksRead);
    const QSet<QString> hiddenUsages = co_await std::move(hiddenUsagesRead);
    std::function<WalkaroundComplianceReport()> work = [bundle, hiddenChecks, hiddenUsages, range,
                                                        filters]() {
        return ReportCalculators::buildWalkaroundCompliance(bundle.checks, hiddenChecks,
                                                            hiddenUsages, range, bundle.shifts,
                                                            bundle.usages, filters);
    };
    co_return co_await offThread(std::move(work));
}

QCoro::Task<DefectReport> ReportService::defectReport(ReportDateRange range,
                                                      ReportFilters filters) const
{
    ReportDataBundle bundle = co_await loadBundle(range);
    // Built directly on the awaiting thread, unlike the attendance, walkaround and hours reports.
    co_return ReportCalculators::buildDefects(bundle.defects, now(), range, filters);
}

QCoro::Task<DriverHoursReport> ReportService::hoursReport(ReportDateRange range) const
{
    ReportDataBundle bundle = co_await loadBundle(range);
    const DateTime at = now();
    std::function<DriverHoursReport()> work = [bundle, at, range]() {
        // Passes the company's default grace as one figure for the whole report; graceMinutesFor,
        // which knows the depots, is not used here.
        return ReportCalculators::buildHours(bundle.attendanceByShift,
                                             bundle.company.defaultAttendanceGraceMinutes, at,
                                             range, bundle.shifts);
    };
    co_return co_await offThread(std::move(work));
}

QCoro::Task<MileageReport> ReportService::mileageReport(ReportDateRange range) const
{
    ReportDataBundle bundle = co_await loadBundle(range);
    // Readings come from both checks and vehicle uses, which is why a MileageReportRow names its
    // source.
    co_return ReportCalculators::buildMileage(bundle.checks, range, bundle.usages, bundle.vehicles);
}

QCoro::Task<VehicleUsageReport> ReportService::vehicleUsageReport(ReportDateRange range) const
{
    ReportDataBundle bundle = co_await loadBundle(range);
    co_return ReportCalculators::buildVehicleUsage(range, bundle.shifts, bundle.usages);
}

template <typename T>
QCoro::Task<T> ReportService::ignoreErrors(std::function<QCoro::Task<T>()> load, T fallback)
{
    try {
        // Awaited inside the try, so a failure while the read runs is caught as well as one on
        // starting it. The cause is dropped and the fallback returned after the handler, so a
        // caller cannot tell a failed read from one that answered the fallback's value.
        T value = co_await load();
        co_return value;
    } catch (...) { }
    co_return fallback;
}

namespace {

// Owns a copy of the service, so that an opening its page lets go of never runs on over it.
QCoro::Task<QList<AttendanceReportRow>>
readPendingOvertime(std::shared_ptr<const ReportService> service)
{
    // The overtime figure is a courtesy: the hub shows 0 rather than fail on it.
    try {
        QList<AttendanceReportRow> rows = co_await service->pendingOvertimeRows();
        co_return rows;
    } catch (...) { }
    co_return QList<AttendanceReportRow>();
}

QCoro::Task<QList<DriverVehicleJob>> readJobsOrNone(CompanyScope scope)
{
    // A failed read becomes an empty list for the hub's job count, whereas jobsReport calls
    // readJobs itself and lets the failure through.
    try {
        QList<DriverVehicleJob> jobs = co_await readJobs(std::move(scope));
        co_return jobs;
    } catch (...) { }
    co_return QList<DriverVehicleJob>();
}

} // namespace

// The hub's reads that do not depend on the chosen period, held as running tasks so that they can
// start before the period is known. The first five are settled, meaning that a failure is kept as
// a result for hubSnapshot to raise, while jobs and overtime turn theirs into an empty list.
// hubSnapshot moves the tasks out when awaiting them, so an opening serves a single snapshot.
struct ReportService::HubOpening
{
    QCoro::Task<platform::Settled<QList<Depot>>> depots;
    QCoro::Task<platform::Settled<QList<Vehicle>>> vehicles;
    QCoro::Task<platform::Settled<QSet<QString>>> deleted;
    QCoro::Task<platform::Settled<QSet<QString>>> hiddenChecks;
    QCoro::Task<platform::Settled<QSet<QString>>> hiddenUsages;
    QCoro::Task<QList<DriverVehicleJob>> jobs;
    QCoro::Task<QList<AttendanceReportRow>> overtime;
};

std::shared_ptr<ReportService::HubOpening> ReportService::openHub() const
{
    auto self = std::make_shared<const ReportService>(*this);
    // Designated initialisers have to follow the field order of HubOpening, so a field moved there
    // must move here too. Each one creates a task and so starts its read without waiting for it.
    return std::make_shared<HubOpening>(HubOpening{
        .depots = platform::settle(readDepots(m_scope)),
        .vehicles = platform::settle(readVehicles(m_scope)),
        .deleted = platform::settle(readDeletedShiftIds(m_hides)),
        .hiddenChecks
        = platform::settle(readHiddenIds(m_hides, ReportHideEntityType::walkaroundCheck)),
        .hiddenUsages
        = platform::settle(readHiddenIds(m_hides, ReportHideEntityType::shiftVehicleUsage)),
        .jobs = readJobsOrNone(m_scope),
        .overtime = readPendingOvertime(std::move(self)),
    });
}

QCoro::Task<ReportsHubSnapshot>
ReportService::hubSnapshot(ReportDateRange range, std::optional<Company> known,
                           std::shared_ptr<HubOpening> opening) const
{
    // Without an opening from the caller its reads start now, and the snapshot differs just in
    // lacking the head start.
    if (!opening)
        opening = openHub();
    const DateTime start = range.start().instant();
    const DateTime end = range.end().instant();
    // The period's reads start here, beside the opening's, before the first await.
    std::optional<QCoro::Task<platform::Settled<Company>>> companyRead;
    if (!known)
        companyRead.emplace(platform::settle(readCompany(m_scope)));
    // The settled reads feed figures that the hub does not show without them; their failures are
    // held until the rest have ended.
    auto shiftsRead = platform::settle(readShifts(m_scope, start, end));
    auto attendanceRead = platform::settle(readAttendance(m_scope, start, end));
    auto checksRead = platform::settle(readChecks(m_scope, start, end));
    auto usagesRead = platform::settle(readUsages(m_scope, start, end));
    auto defectsRead = platform::settle(readDefects(m_scope, start, end));
    // Module reads that may fail quietly: their counts drop to 0 while the hub still opens. The
    // lambda captures the two instants by value and just passes them on, so the running read
    // depends on nothing the lambda holds.
    auto requestsRead = ignoreErrors<QList<DriverAvailabilityRequest>>(
        [start, end]() { return readRequests(start, end); }, QList<DriverAvailabilityRequest>());
    auto incidentsRead = ignoreErrors<QList<Incident>>(
        [start, end]() { return readIncidents(start, end); }, QList<Incident>());
    auto calendarRead = ignoreErrors<QList<ComplianceCalendarEntry>>(
        [start, end]() { return readExpiryCalendar(start, end); },
        QList<ComplianceCalendarEntry>());

    platform::Settled<Company> companySettled;
    if (companyRead)
        companySettled = co_await std::move(*companyRead);
    else
        companySettled.value = std::move(known);
    platform::Settled<QList<Depot>> depotsSettled = co_await std::move(opening->depots);
    platform::Settled<QList<Shift>> shiftsSettled = co_await std::move(shiftsRead);
    platform::Settled<QList<AttendanceRecord>> attendanceSettled
        = co_await std::move(attendanceRead);
    platform::Settled<QList<WalkaroundCheck>> checksSettled = co_await std::move(checksRead);
    platform::Settled<QList<ShiftVehicleUsage>> usagesSettled = co_await std::move(usagesRead);
    platform::Settled<QList<Defect>> defectsSettled = co_await std::move(defectsRead);
    platform::Settled<QList<Vehicle>> vehiclesSettled = co_await std::move(opening->vehicles);
    platform::Settled<QSet<QString>> deletedSettled = co_await std::move(opening->deleted);
    platform::Settled<QSet<QString>> hiddenChecksSettled
        = co_await std::move(opening->hiddenChecks);
    platform::Settled<QSet<QString>> hiddenUsagesSettled
        = co_await std::move(opening->hiddenUsages);
    QList<DriverAvailabilityRequest> requests = co_await requestsRead;
    QList<DriverVehicleJob> jobs = co_await std::move(opening->jobs);
    QList<Incident> incidents = co_await incidentsRead;
    const QList<ComplianceCalendarEntry> calendar = co_await calendarRead;
    const QList<AttendanceReportRow> overtime = co_await std::move(opening->overtime);
    // Placed after the last of the reads is awaited, so that none is still running when a failure
    // is raised, and before the first take(), which counts on a value being there. The five lists
    // that fall back to empty are not passed, as they carry no failure.
    platform::raiseFirstFailure(companySettled, depotsSettled, shiftsSettled, attendanceSettled,
                                checksSettled, usagesSettled, defectsSettled, vehiclesSettled,
                                deletedSettled, hiddenChecksSettled, hiddenUsagesSettled);
    const QString ownCompany = companyId();
    ReportDataBundle bundle
        = attendanceBundleOf(companySettled.take(), depotsSettled.take(), shiftsSettled.take(),
                             attendanceSettled.take(), ownCompany);
    bundle.checks = reportOfCompany(checksSettled.take(), ownCompany);
    bundle.usages = reportOfCompany(usagesSettled.take(), ownCompany);
    bundle.defects = reportOfCompany(defectsSettled.take(), ownCompany);
    bundle.vehicles = reportOfCompany(vehiclesSettled.take(), ownCompany);
    const QSet<QString> deleted = deletedSettled.take();
    const QSet<QString> hiddenChecks = hiddenChecksSettled.take();
    const QSet<QString> hiddenUsages = hiddenUsagesSettled.take();

    // Like the bundle's rows, module records of another workplace than the active one are left
    // out, so a workplace switch during the reads cannot count them.
    requests = reportOfCompany(std::move(requests), ownCompany);
    jobs = jobsOfCompany(std::move(jobs), ownCompany);
    incidents = reportOfCompany(std::move(incidents), ownCompany);

    // One moment for attendance, hours, defects and insights, so their figures agree with one
    // another even when a shift ends during the calculation.
    const DateTime at = now();
    std::function<ReportsHubSnapshot()> work = [bundle, deleted, hiddenChecks, hiddenUsages, range,
                                                at, requests, jobs, incidents, calendar]() {
        const AttendanceReport attendance = ReportCalculators::buildAttendance(
            bundle.attendanceByShift, bundle.graceMinutesFor, deleted, at, range, bundle.shifts);
        const DriverHoursReport hours = ReportCalculators::buildHours(
            bundle.attendanceByShift, bundle.company.defaultAttendanceGraceMinutes, at, range,
            bundle.shifts);
        const WalkaroundComplianceReport walkaround = ReportCalculators::buildWalkaroundCompliance(
            bundle.checks, hiddenChecks, hiddenUsages, range, bundle.shifts, bundle.usages);
        const DefectReport defects = ReportCalculators::buildDefects(bundle.defects, at, range);
        const VehicleUsageReport usage
            = ReportCalculators::buildVehicleUsage(range, bundle.shifts, bundle.usages);
        const MileageReport mileage
            = ReportCalculators::buildMileage(bundle.checks, range, bundle.usages, bundle.vehicles);
        // Takes summaries and row counts from the finished reports; the rows themselves go when
        // the lambda ends, so a snapshot stays small. The counts come from the same builders as
        // the detailed reports.
        ReportsHubSnapshot figures;
        figures.attendance = attendance.summary;
        figures.hours = hours.total;
        figures.walkaround = walkaround.summary;
        figures.defects = defects.summary;
        figures.vehicleUsage = usage.summary;
        figures.mileageReadingCount = int(mileage.rows.size());
        figures.tyreTreadEnabled = bundle.company.enableTyreTreadDepthChecks;
        // Needs the attendance, defect and walkaround reports themselves, not just their
        // summaries, so it comes after them.
        figures.insights = ReportCalculators::buildInsights(attendance, defects, at,
                                                            bundle.vehicles, walkaround);
        figures.holidayRequestCount
            = int(ModuleReportBuilders::holidays(range, requests).rows.size());
        figures.openJobCount = ModuleReportBuilders::jobs(jobs, range).openCount();
        // Fuel and tread figures come out of the checks already in the bundle, so they cost no
        // further read.
        figures.fuelLogCount = int(ModuleReportBuilders::fuelLogs(bundle.checks).rows.size());
        figures.tyreTreadReadingCount
            = int(ModuleReportBuilders::tyreTreadDepths(bundle.checks).rows.size());
        figures.incidentCount = int(ModuleReportBuilders::incidents(incidents, range).rows.size());
        figures.complianceExpiryCount
            = int(ModuleReportBuilders::compliance(calendar, range).rows.size());
        return figures;
    };
    ReportsHubSnapshot snapshot = co_await offThread(std::move(work));
    // Rests on its own window around now, not on range, so the hub can show 3 pending requests for
    // a period that has no shifts.
    snapshot.pendingOvertimeCount = int(overtime.size());
    co_return snapshot;
}

QCoro::Task<QList<AttendanceReportRow>> ReportService::pendingOvertimeRows() const
{
    const DateTime at = now();
    const QList<AttendanceRecord> records
        = co_await readAttendance(m_scope, at.addSeconds(-kOvertimeLookBackSeconds),
                                  at.addSeconds(kOvertimeLookAheadSeconds));
    const QString ownCompany = companyId();
    QList<AttendanceReportRow> rows;
    for (const AttendanceRecord &record : records) {
        if (record.companyId == ownCompany && record.overtimeStatus == OvertimeStatus::pending)
            rows.append(AttendanceReportRow::fromAttendance(record));
    }
    auto sortTime = [](const AttendanceReportRow &row) {
        // A request with its own end counts by that end, one without by the scheduled end. A shift
        // due to end at 17:00 with 19:00 requested thus ranks above one due to end at 18:00 on the
        // same day with nothing requested.
        return row.overtimeRequestedEnd ? *row.overtimeRequestedEnd : row.scheduledEnd;
    };
    // Latest first; the stable sort keeps rows with equal times in the order the records arrived,
    // so the same answer gives the same list.
    std::stable_sort(rows.begin(), rows.end(), [&sortTime](const auto &a, const auto &b) {
        return sortTime(a).isAfter(sortTime(b));
    });
    co_return rows;
}

QCoro::Task<> ReportService::hideWalkaroundRow(WalkaroundComplianceRow row) const
{
    // The check decides when the row names one. A missing row has no check, so the vehicle use
    // that expected one is hidden instead. A row with both hides just the check, and an empty id
    // counts as none.
    if (row.checkId && !row.checkId->isEmpty()) {
        co_await m_hides.hide(*row.checkId, ReportHideEntityType::walkaroundCheck);
        co_return;
    }
    if (row.usageId && !row.usageId->isEmpty()) {
        co_await m_hides.hide(*row.usageId, ReportHideEntityType::shiftVehicleUsage);
        co_return;
    }
    // Both ids are missing or empty, and no server call has been made by this point.
    throw platform::StateError(QStringLiteral("This report row cannot be removed."));
}

QCoro::Task<> ReportService::deleteAttendanceRow(QString shiftId) const
{
    // ReportHideService trims the id and refuses an empty one, so that check is not repeated here.
    co_await m_hides.deleteAttendance(std::move(shiftId));
}

QCoro::Task<ComplianceExpiryReport> ReportService::complianceReport(ReportDateRange range) const
{
    const DateTime start = range.start().instant();
    const DateTime end = range.end().instant();
    const QList<ComplianceCalendarEntry> entries = co_await readExpiryCalendar(start, end);
    co_return ModuleReportBuilders::compliance(entries, range);
}

QCoro::Task<IncidentReport> ReportService::incidentReport(ReportDateRange range) const
{
    const DateTime start = range.start().instant();
    const DateTime end = range.end().instant();
    QList<Incident> incidents = co_await readIncidents(start, end);
    // Filtered before the names are put in, so incidents of another company are not passed on to
    // named().
    incidents = reportOfCompany(std::move(incidents), companyId());
    // A failed name read fails this report; the hub counts incidents without their names and so
    // skips this step.
    const IncidentDisplayNames names = co_await readIncidentNames(m_scope);
    co_return ModuleReportBuilders::incidents(names.named(std::move(incidents)), range);
}

QCoro::Task<TyreTreadReport> ReportService::tyreTreadReport(ReportDateRange range) const
{
    // Loads the full bundle for its checks alone, so a failed read of shifts or vehicles ends this
    // report as well; fuelLogReport works the same way.
    const ReportDataBundle bundle = co_await loadBundle(range);
    co_return ModuleReportBuilders::tyreTreadDepths(bundle.checks);
}

QCoro::Task<FuelLogReport> ReportService::fuelLogReport(ReportDateRange range) const
{
    const ReportDataBundle bundle = co_await loadBundle(range);
    co_return ModuleReportBuilders::fuelLogs(bundle.checks);
}

QCoro::Task<JobsReport> ReportService::jobsReport(ReportDateRange range) const
{
    // The job list is read without time bounds; the range comes in with the builder.
    QList<DriverVehicleJob> jobs = co_await readJobs(m_scope);
    jobs = jobsOfCompany(std::move(jobs), companyId());
    co_return ModuleReportBuilders::jobs(jobs, range);
}

QCoro::Task<HolidayReport> ReportService::holidayReport(ReportDateRange range) const
{
    const DateTime start = range.start().instant();
    const DateTime end = range.end().instant();
    QList<DriverAvailabilityRequest> requests = co_await readRequests(start, end);
    // The request read takes no company scope, so the match with the active company is made here.
    requests = reportOfCompany(std::move(requests), companyId());
    co_return ModuleReportBuilders::holidays(range, requests);
}
