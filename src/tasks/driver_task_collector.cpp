/*
 * Gathers a driver's open tasks from seven sources into one sorted list. A collector holds a set
 * of source functions: overSession binds them to services that share one SessionFacades, and
 * withKnown replaces some of them with values the caller already has. On collect the sources are
 * started together, their records pass through DriverTaskRules, which makes tasks of those that
 * need action, and the tasks land in one shared list that drops repeated ids. A failed source does
 * not stop the others, so a short list can mean a failed read as well as little to do.
 */
#include "tasks/driver_task_collector.h"

#include <QSet>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/app_routes.h"
#include "attendance/attendance_service.h"
#include "availability/driver_availability_service.h"
#include "backend/company_scope.h"
#include "backend/storage_gateway.h"
#include "comms/announcement_service.h"
#include "documents/company_document_service.h"
#include "documents/driver_compliance_service.h"
#include "fleet/driver_vehicle_job_service.h"
#include "fleet/shift_vehicle_usage_service.h"
#include "incidents/incident_service.h"
#include "pages/driver/driver_home_presentation.h"
#include "platform/async/settled.h"
#include "platform/time/clock.h"
#include "rota/shift_service.h"
#include "workplace/company_service.h"

namespace DriverTaskRules {

namespace {

// Makes blank text count as absent, so value_or can supply a default. Text with content comes back
// untrimmed: "  " gives nothing, while " Rota " keeps its spaces.
std::optional<QString> taskNonBlank(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

// An announcement without a severity ranks low, the same as info.
DriverTaskPriority announcementPriority(const std::optional<AnnouncementSeverity> &severity)
{
    if (!severity)
        return DriverTaskPriority::low;
    switch (*severity) {
    case AnnouncementSeverity::critical:
        return DriverTaskPriority::critical;
    case AnnouncementSeverity::urgent:
        return DriverTaskPriority::high;
    case AnnouncementSeverity::important:
        return DriverTaskPriority::normal;
    case AnnouncementSeverity::info:
        break;
    }
    return DriverTaskPriority::low;
}

} // namespace

std::optional<DriverTask> fromAnnouncement(const Announcement &announcement)
{
    if (!announcement.requiresAcknowledgement)
        return std::nullopt;
    // Any other read state still owes the acknowledgement, so the task stays until one of these
    // two is reached.
    if (announcement.driverReadState == DriverAnnouncementReadState::acknowledged
        || announcement.driverReadState == DriverAnnouncementReadState::expired)
        return std::nullopt;
    // The prefix keeps sources apart, since Gathered drops repeated ids: an announcement and a
    // document that both have id 7 become "announcement:7" and "document:7".
    return DriverTask{
        .id = QStringLiteral("announcement:") + announcement.id,
        .title = taskNonBlank(announcement.title).value_or(QStringLiteral("Announcement")),
        .detail = taskNonBlank(announcement.summary)
                      .value_or(QStringLiteral(
                          "Acknowledgement required before this announcement expires.")),
        .priority = announcementPriority(announcement.severity),
        .dueAt = announcement.expiresAt,
        .category = QStringLiteral("Announcements"),
        .route = AppRoutes::driverAnnouncement(announcement.id),
    };
}

std::optional<DriverTask> fromDocument(const DriverDocumentItem &item)
{
    if (!item.document.requiresAcknowledgement)
        return std::nullopt;
    // Viewing a document does not settle it; the task goes once the status is neither new nor
    // viewed.
    if (item.status != DriverDocumentStatus::newDocument
        && item.status != DriverDocumentStatus::viewed)
        return std::nullopt;
    return DriverTask{
        .id = QStringLiteral("document:") + item.document.id,
        .title = item.document.title,
        .detail = QStringLiteral("Read and acknowledge this company document."),
        .priority = DriverTaskPriority::normal,
        .dueAt = item.document.expiresAt,
        .category = QStringLiteral("Documents"),
        .route = AppRoutes::driverDocument(item.document.id),
    };
}

std::optional<DriverTask> fromComplianceRecord(const DriverComplianceRecord &record)
{
    // The archive date outranks the status, so an expired record that has been archived makes no
    // task.
    if (record.archivedAt)
        return std::nullopt;
    QString detail;
    // High stands for missing, expired and awaitingVerification; expiringSoon alone lowers it to
    // normal.
    DriverTaskPriority priority = DriverTaskPriority::high;
    switch (record.status) {
    case ComplianceRecordStatus::missing:
        detail = QStringLiteral("Upload evidence for this compliance requirement.");
        break;
    case ComplianceRecordStatus::expired:
        detail = QStringLiteral("This compliance item has expired and needs attention.");
        break;
    case ComplianceRecordStatus::awaitingVerification:
        detail = QStringLiteral("Evidence has been requested for this requirement.");
        break;
    case ComplianceRecordStatus::expiringSoon:
        detail = QStringLiteral("This compliance item is expiring soon.");
        priority = DriverTaskPriority::normal;
        break;
    case ComplianceRecordStatus::valid:
    case ComplianceRecordStatus::archived:
        return std::nullopt;
    }
    return DriverTask{
        .id = QStringLiteral("compliance:") + record.id,
        .title = QStringLiteral("Compliance item"),
        .detail = detail,
        .priority = priority,
        .dueAt = record.expiryDate,
        .category = QStringLiteral("Compliance"),
        .route = AppRoutes::driverCompliance,
    };
}

std::optional<DriverTask> fromIncident(const Incident &incident)
{
    QString detail;
    DriverTaskPriority priority = DriverTaskPriority::normal;
    // Only a draft and a request for information wait on the driver; an incident in any other
    // status makes no task.
    if (incident.status == IncidentStatus::draft) {
        detail = QStringLiteral("Finish and submit your incident report.");
    } else if (incident.status == IncidentStatus::awaitingInformation) {
        detail = QStringLiteral("More information is needed for this incident.");
        priority = DriverTaskPriority::high;
    } else {
        return std::nullopt;
    }
    return DriverTask{
        .id = QStringLiteral("incident:") + incident.id,
        .title = QStringLiteral("Incident update required"),
        .detail = detail,
        .priority = priority,
        .dueAt = std::nullopt,
        .category = QStringLiteral("Incidents"),
        .route = AppRoutes::driverReportIncidentEdit(incident.id),
    };
}

std::optional<DriverTask> fromAvailabilityRequest(const DriverAvailabilityRequest &request)
{
    // This comes before the return-to-work check, so an archived absence no longer asks for those
    // details even when they are incomplete.
    if (request.archivedAt || request.status == AvailabilityRequestStatus::archived)
        return std::nullopt;
    const QString typeTitle = taskNonBlank(request.availabilityTypeName)
                                  .value_or(QStringLiteral("Availability request"));
    // Holds what the three cases below share. Each case fills in the id with its own prefix, so
    // the task's id changes when a request moves from one case to another, and the empty id never
    // leaves this function.
    DriverTask task{
        .id = {},
        .title = typeTitle,
        .detail = {},
        .priority = DriverTaskPriority::high,
        .dueAt = std::nullopt,
        .category = QStringLiteral("Availability"),
        .route = AppRoutes::driverAvailability,
    };
    // The return-to-work details are owed whatever the request's status.
    if (request.returnToWorkRequired.value_or(false)
        && !request.returnToWorkCompleted.value_or(false)) {
        // This case returns first, so a draft or answered request that also owes return-to-work
        // details yields this one task and not two.
        task.id = QStringLiteral("availability:rtw:") + request.id;
        task.title = QStringLiteral("Return to work");
        task.detail = QStringLiteral("Complete your return-to-work details for this absence.");
        task.dueAt = request.endAt;
        return task;
    }
    if (request.status == AvailabilityRequestStatus::draft) {
        task.id = QStringLiteral("availability:draft:") + request.id;
        task.detail = QStringLiteral("Submit your draft availability request.");
        task.priority = DriverTaskPriority::normal;
        task.dueAt = request.startAt;
        return task;
    }
    // A submitted request without an office response, or with a blank one, is not waiting on the
    // driver and makes no task.
    if (request.status == AvailabilityRequestStatus::submitted
        && taskNonBlank(request.officeResponse)) {
        task.id = QStringLiteral("availability:info:") + request.id;
        task.detail = QStringLiteral("Office has requested more information.");
        return task;
    }
    return std::nullopt;
}

std::optional<DriverTask> fromVehicleJob(const DriverVehicleJob &job, const platform::DateTime &now)
{
    if (job.status != DriverVehicleJobStatus::open)
        return std::nullopt;
    const bool runOut = job.kind == DriverVehicleJobKind::runOut;
    QString detail = job.notes.value_or(QString()).trimmed();
    // Notes on the job replace the default text. For a run-out without notes the text follows its
    // progress: start readings are asked for until a start mileage is recorded, end readings after
    // that.
    if (detail.isEmpty()) {
        if (!runOut)
            detail = QStringLiteral("Office has allocated a cleaning job for this vehicle.");
        else if (!job.startMileage)
            detail
                = QStringLiteral("Enter start mileage, fuel and AdBlue for this run-out vehicle. "
                                 "This is separate from the vehicle on your current plimsorra.");
        else
            detail = QStringLiteral("Enter end mileage, fuel and AdBlue when you finish this run "
                                    "out. This does not change the vehicle on your current "
                                    "plimsorra.");
    }
    // A cleaning job becomes pressing once its due time has passed.
    const bool overdue = job.dueAt && !job.dueAt->isAfter(now);
    // A due time equal to now already counts as overdue: a cleaning job due at 09:00 turns high at
    // 09:00 exactly. A run-out is high whatever its due time, and a cleaning job without one stays
    // normal.
    return DriverTask{
        .id = QStringLiteral("job:") + job.id,
        .title = job.taskTitle(),
        .detail = detail,
        .priority = runOut || overdue ? DriverTaskPriority::high : DriverTaskPriority::normal,
        .dueAt = job.dueAt,
        .category = runOut ? QStringLiteral("Run out") : QStringLiteral("Cleaning"),
        .route = AppRoutes::driverJob(job.id),
    };
}

// The id is fixed and names no shift or vehicle, so a collected list holds at most one such task.
DriverTask plimsorraCheck(const QString &route)
{
    return DriverTask{
        .id = QStringLiteral("plimsorra:today"),
        .title = QStringLiteral("Complete today's plimsorra"),
        .detail = QStringLiteral("A plimsorra check is required. You can complete this on any "
                                 "vehicle during your shift."),
        .priority = DriverTaskPriority::high,
        .dueAt = std::nullopt,
        .category = QStringLiteral("Plimsorra"),
        .route = route,
    };
}

namespace {

// The shift of today the driver is clocked in to, with its record; none when not clocked in.
std::optional<std::pair<Shift, AttendanceRecord>>
clockedInShiftOf(const DriverTaskKnownReads::Day &day)
{
    for (const Shift &candidate : day.today) {
        for (const AttendanceRecord &record : day.attendance) {
            // Clocked in means a start without an end. With an early shift recorded 06:00 to 10:00
            // and a later one started at 14:00 and still open, the later one is returned; if
            // several are open, the first in the order of today wins.
            if (record.shiftId == candidate.id && record.actualStart && !record.actualEnd)
                return std::make_pair(candidate, record);
        }
    }
    return std::nullopt;
}

} // namespace

// Also false when the company does not require the check, so it tells more than the clock state.
// It does not read activeUsage, which lets todayPlimsorraRoute call it before that field is
// filled.
bool isClockedInToday(const DriverTaskKnownReads::Day &day)
{
    return day.company.requireWalkaroundForShift && clockedInShiftOf(day).has_value();
}

std::optional<QString> plimsorraRouteOf(const DriverTaskKnownReads::Day &day)
{
    if (!day.company.requireWalkaroundForShift)
        return std::nullopt;
    const std::optional<std::pair<Shift, AttendanceRecord>> clockedIn = clockedInShiftOf(day);
    if (!clockedIn)
        return std::nullopt;
    const Shift &shift = clockedIn->first;
    const std::optional<AttendanceRecord> record = clockedIn->second;
    if (!DriverHomePresentation::isPlimSorraDue(day.activeUsage, record, day.company, shift.id))
        return std::nullopt;
    const std::optional<ShiftVehicleUsage> ofShift
        = DriverHomePresentation::usageForShift(day.activeUsage, shift.id);
    // Without a vehicle in use for this shift the route carries the shift id alone; otherwise the
    // usage and vehicle ids go along with it.
    if (!ofShift)
        return AppRoutes::selectVehicleFor(shift.id);
    return AppRoutes::selectVehicleFor(shift.id, ofShift->id, ofShift->vehicleId);
}

} // namespace DriverTaskRules

namespace {

// What the sources gather into; only touched between awaits, all on the UI thread.
struct Gathered
{
    QList<DriverTask> tasks;
    QSet<QString> seen;

    // The first task with an id wins. Its id goes into seen before the move, because the task must
    // not be read afterwards.
    void add(DriverTask task)
    {
        if (seen.contains(task.id))
            return;
        seen.insert(task.id);
        tasks.append(std::move(task));
    }
};

// Runs one source, turning its records into tasks as they come; any failure ends only this
// source, keeping what it had added.
template <typename Records, typename Convert>
QCoro::Task<> gather(std::function<QCoro::Task<Records>()> source, Convert convert, Gathered *into)
{
    try {
        // An unset source is skipped, so a set of sources may be filled only in part.
        if (!source)
            co_return;
        // The source is a by-value parameter, so the function object and whatever it captured live
        // in this frame while its task is pending.
        const Records records = co_await source();
        for (const auto &record : records) {
            std::optional<DriverTask> task = convert(record);
            if (task)
                into->add(std::move(*task));
        }
    } catch (...) {
        // A source that cannot be read only shortens the list.
    }
}

QCoro::Task<> gatherPlimsorra(std::function<QCoro::Task<std::optional<QString>>()> source,
                              Gathered *into)
{
    try {
        if (!source)
            co_return;
        const std::optional<QString> route = co_await source();
        if (route)
            into->add(DriverTaskRules::plimsorraCheck(*route));
    } catch (...) {
        // As for every other source.
    }
}

QCoro::Task<QList<DriverTask>> collectFrom(DriverTaskSources sources)
{
    // The source coroutines hold a plain pointer to this object, so it has to stay in this frame
    // until each of them has finished.
    Gathered gathered;
    // The system time stands if the clock source is unset or throws. It is read once, so all jobs
    // are judged against the same moment.
    platform::DateTime now = platform::Clock::nowUtc();
    try {
        if (sources.now)
            now = sources.now();
    } catch (...) { }
    // Started together, in this order; each runs until its first wait before the next starts.
    // The check and the documents go first: their reads follow one another, and the client
    // opens only so many connections to a host at once.
    std::vector<QCoro::Task<>> running;
    running.push_back(gatherPlimsorra(sources.plimsorraCheck, &gathered));
    running.push_back(gather(sources.documents, &DriverTaskRules::fromDocument, &gathered));
    running.push_back(gather(sources.announcements, &DriverTaskRules::fromAnnouncement, &gathered));
    running.push_back(
        gather(sources.compliance, &DriverTaskRules::fromComplianceRecord, &gathered));
    running.push_back(gather(sources.incidents, &DriverTaskRules::fromIncident, &gathered));
    running.push_back(
        gather(sources.availability, &DriverTaskRules::fromAvailabilityRequest, &gathered));
    running.push_back(gather(
        sources.vehicleJobs,
        [now](const DriverVehicleJob &job) { return DriverTaskRules::fromVehicleJob(job, now); },
        &gathered));
    // Waiting in turn does not serialise the reads, which are already under way. The helpers catch
    // their sources' failures, so a failed read does not end this loop while others still write to
    // gathered.
    for (QCoro::Task<> &source : running)
        co_await std::move(source);
    // Tasks that compare equal keep the order in which they were added, which can depend on which
    // read finished first.
    std::stable_sort(
        gathered.tasks.begin(), gathered.tasks.end(),
        [](const DriverTask &a, const DriverTask &b) { return compareDriverTasks(a, b) < 0; });
    co_return gathered.tasks;
}

// The facades one set of sources reads through, shared by its members.
struct SessionFacades
{
    CompanyScope scope;
    AnnouncementService announcements;
    CompanyDocumentService documents;
    DriverComplianceService compliance;
    IncidentService incidents;
    DriverAvailabilityService availability;
    CompanyService companies;
    AttendanceService attendance;
    ShiftVehicleUsageService usages;
    DriverVehicleJobService jobs;
};

QCoro::Task<std::optional<QString>> todayPlimsorraRoute(std::shared_ptr<SessionFacades> facades)
{
    // Without a signed-in profile that has an id, no read is started and no check is asked for.
    const std::optional<AppUser> user = facades->scope.currentProfile();
    if (!user || user->id.isEmpty())
        co_return std::nullopt;
    const QString driverId = user->id;
    // The driver's vehicle in use needs nothing of the day's shifts: it is asked for with the
    // company, and awaited whatever the rest did.
    QCoro::Task<platform::Settled<Company>> companyRead
        = platform::settle(facades->companies.getCurrentCompany());
    QCoro::Task<platform::Settled<std::optional<ShiftVehicleUsage>>> usageRead
        = platform::settle(facades->usages.getActiveUsageForDriver(driverId));
    platform::Settled<Company> companySettled = co_await std::move(companyRead);
    std::optional<Company> company;
    QList<Shift> today;
    QList<AttendanceRecord> records;
    // A failure is kept here instead of thrown at once, so the vehicle read below is still awaited
    // before this function ends.
    std::exception_ptr failure = companySettled.failure;
    if (!failure) {
        company = companySettled.take();
        try {
            if (company->requireWalkaroundForShift) {
                // The shift service is built from the company, so this read cannot start alongside
                // the company read.
                ShiftService shifts = ShiftService::forDriver(*company);
                today = co_await shifts.getTodayShiftsForDriver(driverId);
                QStringList shiftIds;
                for (const Shift &shift : std::as_const(today))
                    shiftIds.append(shift.id);
                // Attendance is looked up by shift id, so a day without shifts sends no request
                // for it.
                if (!shiftIds.isEmpty())
                    records = co_await facades->attendance.getAttendanceForShiftIds(shiftIds);
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    platform::Settled<std::optional<ShiftVehicleUsage>> usageSettled
        = co_await std::move(usageRead);
    // Thrown again only now that both reads have ended. In a collection gatherPlimsorra catches
    // it, and the list goes without this task.
    if (failure)
        std::rethrow_exception(failure);
    // The company is set by this point: had its read failed, the line above would have left the
    // function.
    if (!company->requireWalkaroundForShift || today.isEmpty())
        co_return std::nullopt;
    DriverTaskKnownReads::Day day{.company = std::move(*company),
                                  .today = std::move(today),
                                  .attendance = std::move(records),
                                  .activeUsage = std::nullopt};
    // The vehicle in use matters only to a clocked-in shift: its failure fails no other.
    if (!DriverTaskRules::isClockedInToday(day))
        co_return std::nullopt;
    // A failed vehicle read surfaces here, so the driver gets no task instead of a route built as
    // if no vehicle were in use.
    day.activeUsage = usageSettled.take();
    co_return DriverTaskRules::plimsorraRouteOf(day);
}

// A read already made, answered as a task of its own (the value lives in its frame).
template <typename T> QCoro::Task<T> alreadyRead(T value)
{
    co_return value;
}

} // namespace

DriverTaskSources DriverTaskSources::overSession()
{
    // The lambdas that read through a service each hold this shared pointer, so the facades last
    // as long as any such source or a copy of it, including copies made by withKnown.
    const auto facades = std::make_shared<SessionFacades>();
    DriverTaskSources sources;
    sources.announcements = [facades] { return facades->announcements.listDriverAnnouncements(); };
    sources.documents = [facades] { return facades->documents.getDriverDocuments(); };
    sources.compliance = [facades] { return facades->compliance.listMyRecords(); };
    sources.incidents = [facades] { return facades->incidents.listMyIncidents(); };
    sources.availability = [facades] { return facades->availability.listMyRequests(); };
    sources.plimsorraCheck = [facades] { return todayPlimsorraRoute(facades); };
    sources.vehicleJobs = [facades] { return facades->jobs.listMyOpenJobs(); };
    sources.now = [] { return platform::Clock::nowUtc(); };
    return sources;
}

DriverTaskCollector::DriverTaskCollector()
    : DriverTaskCollector(DriverTaskSources::overSession())
{ }

DriverTaskCollector::DriverTaskCollector(DriverTaskSources sources)
    : m_sources(std::move(sources))
{ }

DriverTaskCollector DriverTaskCollector::withKnown(DriverTaskKnownReads known) const
{
    // Works on a copy, so this collector keeps its original sources and can be used again.
    DriverTaskSources sources = m_sources;
    if (known.day) {
        // The route is worked out here, not during collect. A known day that owes no check still
        // replaces the read, and the new source then answers with no route.
        const std::optional<QString> route = DriverTaskRules::plimsorraRouteOf(*known.day);
        sources.plimsorraCheck = [route] { return alreadyRead(route); };
    }
    // An empty list counts as known and means no open jobs; only an absent one leaves the original
    // read in place.
    if (known.openJobs) {
        QList<DriverVehicleJob> jobs = std::move(*known.openJobs);
        sources.vehicleJobs = [jobs] { return alreadyRead(jobs); };
    }
    return DriverTaskCollector(std::move(sources));
}

QCoro::Task<QList<DriverTask>> DriverTaskCollector::collect() const
{
    // The sources are copied into the coroutine's parameter, so a collection under way does not
    // depend on this collector staying alive.
    return collectFrom(m_sources);
}
