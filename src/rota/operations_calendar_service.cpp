/*
 * Gathers the office calendar's events from nine sources and returns them as one filtered list.
 * loadCalendar starts one load per source; each reads its records and hands them to a converter
 * that builds events on top of baseEvent. A failed read becomes an outcome without events, so the
 * other sources still show and the caller learns which one is missing. The reads are callables
 * held in OperationsCalendarSources, which fromServices binds to the facades. Coroutines here own
 * copies of what they use, because the service may be gone before a read finishes.
 */
#include "rota/operations_calendar_service.h"

#include <QLoggingCategory>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "availability/driver_availability_service.h"
#include "backend/storage_gateway.h"
#include "backend/wire_value_table.h"
#include "comms/announcement_service.h"
#include "documents/company_document_service.h"
#include "documents/driver_compliance_service.h"
#include "fleet/driver_vehicle_job_service.h"
#include "fleet/vehicle_document_service.h"
#include "maintenance/maintenance_schedule_type.h"
#include "maintenance/maintenance_service.h"
#include "platform/async/settled.h"
#include "rota/shift_note_calendar_color.h"
#include "rota/shift_service.h"
#include "workplace/company_service.h"

namespace {

// Both messages of this code go through this category, so Qt's logging rules can switch them on or
// off by its name.
Q_LOGGING_CATEGORY(lcOperationsCalendar, "plimsorra.operations_calendar")

using platform::DateTime;
using Events = QList<OperationsCalendarEvent>;

// What one source contributed: its events, or none when it failed.
struct SourceOutcome
{
    OperationsCalendarSource source = OperationsCalendarSource::shifts;
    // A list that is present but empty means the source was read and had nothing to show, which is
    // not a failure.
    std::optional<Events> events;
};

// An exception_ptr cannot be inspected directly, so it is rethrown and caught again by type. It
// must not be null, since rethrowing a null pointer is undefined behaviour.
QString describeCalendarFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// Turns a failed read into an ordinary outcome, so the error stops at its own source. The reason
// goes to the log alone; the outcome carries just the source.
SourceOutcome failed(OperationsCalendarSource source, const std::exception_ptr &failure)
{
    qCWarning(lcOperationsCalendar).noquote()
        << "calendar source" << OperationsCalendarSourceX::name(source)
        << "could not be read:" << describeCalendarFailure(failure);
    return SourceOutcome{source, std::nullopt};
}

// The UTC midnight of the calendar date the value carries in its own fields.
DateTime dateStart(const DateTime &value)
{
    // Fields are copied without conversion: a value reading 4 March 00:30 in its own zone gives 4
    // March, even where its UTC date is still 3 March. The result suits all-day events, whose day
    // is later read from their UTC fields.
    return DateTime::utc(value.year(), value.month(), value.day());
}

// Half-open: the start belongs to the range and the end does not. A value at midnight on 8 March
// is outside a range of 1 to 8 March and inside one that starts on 8 March, so adjoining ranges do
// not both take it.
bool withinRange(const DateTime &value, const DateTime &start, const DateTime &end)
{
    return !value.isBefore(start) && value.isBefore(end);
}

// Text made only of white space counts as none. Other text comes back untrimmed, so callers trim
// it themselves.
std::optional<QString> calendarNonBlank(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

// Fills in what the sources have in common. The prefix keeps event ids apart when two sources use
// the same record id: record 7 becomes "shift:7" in one and "job:7" in another, while sourceId
// holds the bare 7. Title and start are left for the caller to set.
OperationsCalendarEvent baseEvent(const QString &prefix, const QString &sourceId,
                                  OperationsCalendarEventKind kind,
                                  OperationsCalendarCategory category)
{
    OperationsCalendarEvent event;
    event.id = prefix + sourceId;
    event.kind = kind;
    event.category = category;
    event.sourceId = sourceId;
    return event;
}

// OperationsCalendarSourceX::name looks its text up here, and the failure log prints it, so a new
// source needs a row of its own.
constexpr WireValue<OperationsCalendarSource> kOperationsCalendarSourceNames[] = {
    {OperationsCalendarSource::shifts, "shifts"},
    {OperationsCalendarSource::availability, "availability"},
    {OperationsCalendarSource::compliance, "compliance"},
    {OperationsCalendarSource::maintenance, "maintenance"},
    {OperationsCalendarSource::repairs, "repairs"},
    {OperationsCalendarSource::vehicleDocuments, "vehicleDocuments"},
    {OperationsCalendarSource::companyDocuments, "companyDocuments"},
    {OperationsCalendarSource::announcements, "announcements"},
    {OperationsCalendarSource::jobs, "jobs"},
};

// The names of the status values as the calendar shows and filters them.
constexpr WireValue<ComplianceRecordStatus> kCalendarComplianceStatusNames[] = {
    {ComplianceRecordStatus::valid, "valid"},
    {ComplianceRecordStatus::expiringSoon, "expiringSoon"},
    {ComplianceRecordStatus::expired, "expired"},
    {ComplianceRecordStatus::missing, "missing"},
    {ComplianceRecordStatus::awaitingVerification, "awaitingVerification"},
    {ComplianceRecordStatus::archived, "archived"},
};

// These texts become event.status, which filterEvents compares exactly and with case. Changing one
// means that a filter still holding the old text no longer matches.
constexpr WireValue<VehicleDocumentStatus> kCalendarVehicleDocumentStatusNames[] = {
    {VehicleDocumentStatus::current, "current"},
    {VehicleDocumentStatus::expiringSoon, "expiringSoon"},
    {VehicleDocumentStatus::expired, "expired"},
    {VehicleDocumentStatus::archived, "archived"},
    {VehicleDocumentStatus::superseded, "superseded"},
};

// A repair shows this text as its subtitle as well as carrying it as its status, so a change here
// is visible on the calendar too.
constexpr WireValue<RepairStatus> kCalendarRepairStatusNames[] = {
    {RepairStatus::reported, "reported"},           {RepairStatus::reviewed, "reviewed"},
    {RepairStatus::assigned, "assigned"},           {RepairStatus::inProgress, "inProgress"},
    {RepairStatus::awaitingParts, "awaitingParts"}, {RepairStatus::repaired, "repaired"},
    {RepairStatus::verified, "verified"},           {RepairStatus::closed, "closed"},
    {RepairStatus::reopened, "reopened"},
};

// loadAnnouncements asks for scheduled and published announcements; the other rows name a status
// should a read return one.
constexpr WireValue<AnnouncementPublicationStatus> kCalendarAnnouncementStatusNames[] = {
    {AnnouncementPublicationStatus::draft, "draft"},
    {AnnouncementPublicationStatus::scheduled, "scheduled"},
    {AnnouncementPublicationStatus::published, "published"},
    {AnnouncementPublicationStatus::expired, "expired"},
    {AnnouncementPublicationStatus::archived, "archived"},
};

// Folds the many schedule types into the calendar's fewer kinds. The switch has no default label,
// so a compiler that checks enum switches can report a type added later; until it is listed, such
// a type shows as other.
OperationsCalendarEventKind maintenanceKind(MaintenanceScheduleType type)
{
    using Kind = OperationsCalendarEventKind;
    switch (type) {
    case MaintenanceScheduleType::preventativeMaintenanceInspection:
        return Kind::pmi;
    case MaintenanceScheduleType::mot:
        return Kind::mot;
    case MaintenanceScheduleType::majorService:
        return Kind::majorService;
    case MaintenanceScheduleType::minorService:
        return Kind::minorService;
    case MaintenanceScheduleType::oilAndFilterService:
        return Kind::oilService;
    // Several types share one kind from here on. Their exact type is still found in the event's
    // subtitle and its scheduleType metadata.
    case MaintenanceScheduleType::safetyInspection:
    case MaintenanceScheduleType::brakeInspection:
    case MaintenanceScheduleType::firstAidKitInspection:
        return Kind::inspection;
    case MaintenanceScheduleType::service:
    case MaintenanceScheduleType::gearboxService:
    case MaintenanceScheduleType::coolantService:
    case MaintenanceScheduleType::dpfService:
    case MaintenanceScheduleType::airConditioningService:
        return Kind::service;
    case MaintenanceScheduleType::insurance:
        return Kind::insuranceExpiry;
    case MaintenanceScheduleType::tax:
        return Kind::taxExpiry;
    // Types without a kind of their own are listed by name, which keeps the switch complete, and
    // then fall through to other.
    case MaintenanceScheduleType::operatorLicence:
    case MaintenanceScheduleType::tachographCalibration:
    case MaintenanceScheduleType::loler:
    case MaintenanceScheduleType::fireExtinguisherService:
    case MaintenanceScheduleType::tyres:
    case MaintenanceScheduleType::battery:
    case MaintenanceScheduleType::wiperBlades:
    case MaintenanceScheduleType::bulbs:
    case MaintenanceScheduleType::brakePads:
    case MaintenanceScheduleType::brakeDiscs:
    case MaintenanceScheduleType::custom:
        break;
    }
    return Kind::other;
}

// Derives the kind from fragments of the type's name, ignoring case. "Annual Leave" gives holiday,
// "Sickness" gives sickness and "Training day" gives training; a name with none of the fragments
// stays plain availability.
OperationsCalendarEventKind availabilityKind(const QString &typeName)
{
    const QString type = typeName.toLower();
    if (type.contains(QLatin1String("holiday")) || type.contains(QLatin1String("leave")))
        return OperationsCalendarEventKind::holiday;
    if (type.contains(QLatin1String("sick")))
        return OperationsCalendarEventKind::sickness;
    if (type.contains(QLatin1String("train")))
        return OperationsCalendarEventKind::training;
    return OperationsCalendarEventKind::availability;
}

// The first fragment found decides, so a name holding both "cpc" and "medical" becomes cpcExpiry.
// Both spellings of licence are accepted, and a name that matches nothing gets the general
// compliance kind.
OperationsCalendarEventKind complianceKind(const QString &typeName)
{
    const QString type = typeName.toLower();
    if (type.contains(QLatin1String("cpc")))
        return OperationsCalendarEventKind::cpcExpiry;
    if (type.contains(QLatin1String("medical")))
        return OperationsCalendarEventKind::medicalExpiry;
    if (type.contains(QLatin1String("licence")) || type.contains(QLatin1String("license")))
        return OperationsCalendarEventKind::licenceExpiry;
    return OperationsCalendarEventKind::complianceExpiry;
}

// Makes one event per shift, whatever its status, and does not test the range: the read was given
// it, and loadCalendar filters once more at the end.
Events shiftEvents(const QList<Shift> &shifts, const QList<ShiftNotePreset> &presets)
{
    Events events;
    for (const Shift &shift : shifts) {
        OperationsCalendarEvent event
            = baseEvent(QStringLiteral("shift:"), shift.id, OperationsCalendarEventKind::shift,
                        OperationsCalendarCategory::drivers);
        // A driver Amy Adams with the notes "Depot run" gives "Amy Adams · Depot run", and with
        // blank notes "Amy Adams shift". A blank driver name turns the latter into "Driver shift".
        const QString driver = shift.driverNameSnapshot.trimmed();
        event.title = driver.isEmpty() ? QStringLiteral("Driver") : driver;
        if (const auto notes = calendarNonBlank(shift.notes))
            event.title += QStringLiteral(" · ") + notes->trimmed();
        else
            event.title += QStringLiteral(" shift");
        event.start = shift.scheduledStart;
        event.end = shift.scheduledEnd;
        event.subtitle = shift.depotNameSnapshot;
        event.driverName = shift.driverNameSnapshot;
        event.status = shiftStatusWireValue(shift.status);
        event.route = QStringLiteral("/office/rota");
        // The key is added only when a colour was found, so a reader of the metadata has to cope
        // with its absence.
        if (const auto colour
            = ShiftNoteCalendarColor::toHex(ShiftNoteCalendarColor::forNotes(shift.notes, presets)))
            event.metadata.insert(QStringLiteral("calendarColor"), *colour);
        events.append(event);
    }
    return events;
}

// Requests in a status other than the three skipped here are kept, those still undecided included,
// and event.status tells them apart.
Events availabilityEvents(const QList<AvailabilityCalendarEntry> &entries)
{
    Events events;
    for (const AvailabilityCalendarEntry &entry : entries) {
        // A request refused or withdrawn takes no one off work: on the day grid it would read as
        // the driver away.
        if (entry.status == AvailabilityRequestStatus::rejected
            || entry.status == AvailabilityRequestStatus::cancelled
            || entry.status == AvailabilityRequestStatus::draft)
            continue;
        OperationsCalendarEvent event
            = baseEvent(QStringLiteral("availability:"), entry.requestId,
                        availabilityKind(entry.typeName), OperationsCalendarCategory::drivers);
        event.title = entry.driverName + QStringLiteral(" — ") + entry.typeName;
        // The entry's own times are kept unchanged. When allDay is set, groupByDay takes the day
        // from the UTC date of this start.
        event.start = entry.startAt;
        event.end = entry.endAt;
        event.allDay = entry.allDay;
        event.subtitle = entry.depotName;
        event.driverName = entry.driverName;
        event.status = availabilityRequestStatusWireValue(entry.status);
        event.route = QStringLiteral("/office/driver/") + entry.driverId;
        events.append(event);
    }
    return events;
}

// Does not test the range, since the read behind it receives start and end.
Events complianceEvents(const QList<ComplianceCalendarEntry> &entries)
{
    Events events;
    for (const ComplianceCalendarEntry &entry : entries) {
        OperationsCalendarEvent event = baseEvent(QStringLiteral("compliance:"), entry.recordId,
                                                  complianceKind(entry.complianceTypeName),
                                                  OperationsCalendarCategory::compliance);
        event.title = entry.driverName + QStringLiteral(" — ") + entry.complianceTypeName;
        // An all-day event has to start at a UTC midnight, or grouping by day could put it under a
        // neighbouring date.
        event.start = dateStart(entry.expiryDate);
        event.allDay = true;
        event.subtitle = QStringLiteral("Expires");
        event.driverName = entry.driverName;
        event.status = wireTableText(kCalendarComplianceStatusNames, entry.status);
        event.route = QStringLiteral("/office/driver-compliance/evidence/") + entry.recordId;
        events.append(event);
    }
    return events;
}

Events maintenanceEvents(const QList<VehicleMaintenanceItem> &items, const DateTime &start,
                         const DateTime &end)
{
    Events events;
    for (const VehicleMaintenanceItem &item : items) {
        // Without a due date there is no day to put the item on, and an archived item is left out
        // even if it still has one.
        if (item.archivedAt || !item.nextDueDate)
            continue;
        // Cut to midnight before the range test, so the value tested here is the same one the
        // event carries and filterEvents tests again.
        const DateTime due = dateStart(*item.nextDueDate);
        if (!withinRange(due, start, end))
            continue;
        OperationsCalendarEvent event
            = baseEvent(QStringLiteral("maintenance:"), item.id, maintenanceKind(item.scheduleType),
                        OperationsCalendarCategory::maintenance);
        event.title = item.title;
        event.start = due;
        event.allDay = true;
        event.subtitle = MaintenanceScheduleTypeX::label(item.scheduleType);
        event.status = VehicleMaintenanceStatusX::wireValue(item.status);
        event.route = QStringLiteral("/office/maintenance");
        // The subtitle holds a label for people to read. The wire value goes in separately,
        // because the kind alone does not tell, say, a gearbox service from a coolant service.
        event.metadata.insert(QStringLiteral("scheduleType"),
                              MaintenanceScheduleTypeX::wireValue(item.scheduleType));
        events.append(event);
    }
    return events;
}

Events repairEvents(const QList<VehicleRepair> &repairs, const DateTime &start, const DateTime &end)
{
    Events events;
    for (const VehicleRepair &repair : repairs) {
        // Takes the first date that is set: booking, start, completion, then creation, which a
        // repair always has. A repair created on 1 March and started on 5 March, with no booking,
        // is shown on 5 March. toUtc keeps the instant and changes only the fields it is read by.
        const DateTime at = repair.bookingDate
                                .value_or(repair.startDate.value_or(
                                    repair.completionDate.value_or(repair.createdAt)))
                                .toUtc();
        if (!withinRange(at, start, end))
            continue;
        OperationsCalendarEvent event
            = baseEvent(QStringLiteral("repair:"), repair.id, OperationsCalendarEventKind::repair,
                        OperationsCalendarCategory::fleet);
        event.title = repair.title;
        // No end is set, so lane placement draws a repair with the default length of 45 minutes.
        event.start = at;
        event.subtitle = wireTableText(kCalendarRepairStatusNames, repair.repairStatus);
        event.status = event.subtitle;
        event.route = QStringLiteral("/office/maintenance/repairs");
        events.append(event);
    }
    return events;
}

// Like complianceEvents, relies on the read having been given the range, and places each expiry as
// an all-day event.
Events vehicleDocumentEvents(const QList<VehicleDocumentCalendarEntry> &entries)
{
    Events events;
    for (const VehicleDocumentCalendarEntry &entry : entries) {
        OperationsCalendarEvent event
            = baseEvent(QStringLiteral("vehicle-doc:"), entry.documentId,
                        OperationsCalendarEventKind::vehicleDocumentExpiry,
                        OperationsCalendarCategory::compliance);
        event.title = entry.documentTypeName;
        event.start = dateStart(entry.expiryDate);
        event.allDay = true;
        // The registration is set twice: as the subtitle for display and in its own field for code
        // that needs the vehicle.
        event.subtitle = entry.vehicleRegistration;
        event.vehicleRegistration = entry.vehicleRegistration;
        event.status = wireTableText(kCalendarVehicleDocumentStatusNames, entry.status);
        event.route = QStringLiteral("/office/vehicle-document/") + entry.documentId;
        events.append(event);
    }
    return events;
}

Events companyDocumentEvents(const QList<CompanyDocument> &documents, const DateTime &start,
                             const DateTime &end)
{
    Events events;
    for (const CompanyDocument &document : documents) {
        // Documents that do not expire have no day on the calendar. The order of the two tests
        // matters, because expiresAt may be dereferenced only when it is set.
        if (!document.expiresAt || !withinRange(*document.expiresAt, start, end))
            continue;
        OperationsCalendarEvent event
            = baseEvent(QStringLiteral("company-doc:"), document.id,
                        OperationsCalendarEventKind::companyDocumentExpiry,
                        OperationsCalendarCategory::compliance);
        event.title = document.title;
        event.start = dateStart(*document.expiresAt);
        event.allDay = true;
        event.subtitle = QStringLiteral("Company document");
        // No status is set, so a filter that asks for one leaves company documents out.
        event.route = QStringLiteral("/office/documents");
        events.append(event);
    }
    return events;
}

Events announcementEvents(const QList<Announcement> &announcements, const DateTime &start,
                          const DateTime &end)
{
    Events events;
    for (const Announcement &announcement : announcements) {
        // An announcement without a publish time is placed at its creation. This moment alone is
        // tested against the range; the expiry plays no part in that test.
        const DateTime at = announcement.publishAt.value_or(announcement.createdAt);
        if (!withinRange(at, start, end))
            continue;
        OperationsCalendarEvent event = baseEvent(QStringLiteral("announcement:"), announcement.id,
                                                  OperationsCalendarEventKind::announcement,
                                                  OperationsCalendarCategory::notifications);
        // The title is trimmed for display, and a blank one is replaced so that the entry does not
        // show up without text.
        const auto title = calendarNonBlank(announcement.title);
        event.title = title ? title->trimmed() : QStringLiteral("Announcement");
        event.start = at;
        // May be empty, which leaves a point event at the publish time; otherwise the event runs
        // from publishing to expiry.
        event.end = announcement.expiresAt;
        event.subtitle = wireTableText(kCalendarAnnouncementStatusNames, announcement.status);
        event.status = event.subtitle;
        event.route = QStringLiteral("/office/announcement/") + announcement.id;
        events.append(event);
    }
    return events;
}

Events jobEvents(const QList<DriverVehicleJob> &jobs, const DateTime &start, const DateTime &end)
{
    Events events;
    for (const DriverVehicleJob &job : jobs) {
        // Tests the same moment that eventFromDriverJob uses as the start. The two expressions
        // have to stay alike, or a job could pass here and then be filtered by another time.
        if (withinRange(job.dueAt.value_or(job.createdAt), start, end))
            events.append(OperationsCalendarService::eventFromDriverJob(job));
    }
    return events;
}

// Colours are an extra: when the job types cannot be read, the shifts still load and just go
// without them. The read is a by-value parameter, so it lives in the coroutine's frame for as long
// as the read is pending.
QCoro::Task<QList<ShiftNotePreset>>
presetsOrNone(OperationsCalendarSources::Read<ShiftNotePreset> read)
{
    try {
        co_return co_await read();
    } catch (...) {
        qCInfo(lcOperationsCalendar) << "shift colours left out: the job types could not be read";
    }
    co_return QList<ShiftNotePreset>();
}

QCoro::Task<SourceOutcome> loadShifts(OperationsCalendarSources::RangeRead<Shift> read,
                                      OperationsCalendarSources::Read<ShiftNotePreset> presetsRead,
                                      DateTime start, DateTime end)
{
    // Both reads run at once; the presets are always awaited, so nothing outlives this load.
    QCoro::Task<QList<ShiftNotePreset>> presetsTask = presetsOrNone(std::move(presetsRead));
    // The failure is stored instead of being handled in the catch block, because C++ does not
    // allow co_await inside a handler and the presets still have to be awaited.
    std::exception_ptr failure;
    QList<Shift> shifts;
    try {
        shifts = co_await read(start, end);
    } catch (...) {
        failure = std::current_exception();
    }
    // presetsOrNone catches what its read throws, so the shift read is what decides whether this
    // source failed.
    const QList<ShiftNotePreset> presets = co_await std::move(presetsTask);
    if (failure)
        co_return failed(OperationsCalendarSource::shifts, failure);
    co_return SourceOutcome{OperationsCalendarSource::shifts, shiftEvents(shifts, presets)};
}

// A source whose records become events without looking at the range.
template <typename Record, typename Read, typename... Arguments>
QCoro::Task<SourceOutcome> loadPlain(OperationsCalendarSource source, Read read,
                                     Events (*toEvents)(const QList<Record> &),
                                     Arguments... arguments)
{
    // The read and its arguments are by-value parameters, so the coroutine's frame owns them;
    // references could dangle once the caller has gone on while the read is pending.
    try {
        // Reading and converting share one try block, so an exception in the converter also counts
        // as a failure of this source and does not escape into loadCalendar.
        const QList<Record> records = co_await read(arguments...);
        co_return SourceOutcome{source, toEvents(records)};
    } catch (...) {
        co_return failed(source, std::current_exception());
    }
}

// A source whose records are kept only when their own date lies in the range.
template <typename Record, typename Read>
QCoro::Task<SourceOutcome> loadInRange(OperationsCalendarSource source, Read read,
                                       Events (*toEvents)(const QList<Record> &, const DateTime &,
                                                          const DateTime &),
                                       DateTime start, DateTime end)
{
    try {
        // The read takes no range and returns its full list; start and end are applied by the
        // converter.
        const QList<Record> records = co_await read();
        co_return SourceOutcome{source, toEvents(records, start, end)};
    } catch (...) {
        co_return failed(source, std::current_exception());
    }
}

// The read is called inside the task, so that one that cannot even start fails as its task.
QCoro::Task<QList<Announcement>>
readAnnouncementsOf(decltype(OperationsCalendarSources::announcements) read,
                    AnnouncementPublicationStatus status, DateTime start, DateTime end)
{
    co_return co_await read(status, start, end);
}

QCoro::Task<SourceOutcome>
loadAnnouncements(decltype(OperationsCalendarSources::announcements) read, DateTime start,
                  DateTime end)
{
    // The scheduled and the published ones are read together; both are awaited.
    QCoro::Task<platform::Settled<QList<Announcement>>> scheduledRead = platform::settle(
        readAnnouncementsOf(read, AnnouncementPublicationStatus::scheduled, start, end));
    QCoro::Task<platform::Settled<QList<Announcement>>> publishedRead = platform::settle(
        readAnnouncementsOf(read, AnnouncementPublicationStatus::published, start, end));
    // A settled task delivers its failure as a value. A failed first read therefore does not throw
    // here, which would leave the second one without its await.
    platform::Settled<QList<Announcement>> scheduled = co_await std::move(scheduledRead);
    platform::Settled<QList<Announcement>> published = co_await std::move(publishedRead);
    try {
        // Raises the failure of either read, so this source is all or nothing: if the scheduled
        // ones fail, the published ones are not shown alone. It has to come before the results are
        // taken.
        platform::raiseFirstFailure(scheduled, published);
        // The scheduled ones go first, and later stable sorting keeps them ahead of published ones
        // with the same start.
        QList<Announcement> announcements = scheduled.take();
        announcements += published.take();
        co_return SourceOutcome{OperationsCalendarSource::announcements,
                                announcementEvents(announcements, start, end)};
    } catch (...) {
        co_return failed(OperationsCalendarSource::announcements, std::current_exception());
    }
}

} // namespace

QString OperationsCalendarSourceX::name(OperationsCalendarSource source)
{
    return wireTableText(kOperationsCalendarSourceNames, source);
}

// Builds one facade per area and wraps each read in a lambda. The scope goes to the shift, company
// and job facades; the others are built without one.
OperationsCalendarSources OperationsCalendarSources::fromServices(CompanyScope scope)
{
    ShiftServiceOptions shiftOptions;
    shiftOptions.companyScope = scope;
    auto shiftService = std::make_shared<ShiftService>(std::move(shiftOptions));
    auto availability = std::make_shared<DriverAvailabilityService>();
    auto compliance = std::make_shared<DriverComplianceService>();
    auto maintenance = std::make_shared<MaintenanceService>();
    auto vehicleDocuments = std::make_shared<VehicleDocumentService>();
    auto companyDocuments = std::make_shared<CompanyDocumentService>();
    auto announcements = std::make_shared<AnnouncementService>();
    auto companies = std::make_shared<CompanyService>(scope);
    auto jobs = std::make_shared<DriverVehicleJobService>(scope);

    // Each read holds its facade, so a load in flight keeps what it reads through alive.
    OperationsCalendarSources sources;
    sources.shifts = [shiftService](DateTime start, DateTime end) {
        return shiftService->getShiftsInRange(start, end);
    };
    // Goes through the same facade as the shifts, so both reads work in the same company scope.
    sources.shiftNotePresets = [shiftService] { return shiftService->listShiftNotePresets(); };
    sources.availability = [availability](DateTime start, DateTime end) {
        return availability->listCalendar(start, end);
    };
    sources.compliance = [compliance](DateTime start, DateTime end) {
        return compliance->listExpiryCalendar(start, end);
    };
    // This read and the repairs share one facade. Neither takes a range, which is why loadCalendar
    // sends both through loadInRange.
    sources.maintenanceItems = [maintenance] { return maintenance->listMaintenanceItems(); };
    sources.repairs = [maintenance] { return maintenance->listRepairs(); };
    sources.vehicleDocuments = [vehicleDocuments](DateTime start, DateTime end) {
        return vehicleDocuments->listExpiryCalendar(start, end);
    };
    sources.companyDocuments
        = [companyDocuments] { return companyDocuments->getOfficeDocuments(); };
    // The status is a parameter because loadAnnouncements calls this read twice, once for each
    // status it wants.
    sources.announcements = [announcements](AnnouncementPublicationStatus status,
                                            DateTime publishFrom, DateTime publishTo) {
        return announcements->listOfficeAnnouncements(status, publishFrom, publishTo);
    };
    sources.jobs = [jobs] { return jobs->listJobs(); };
    // Serves companyClock; loadCalendar does not call it.
    sources.currentCompany = [companies] { return companies->getCurrentCompany(); };
    return sources;
}

// Hands over to the other constructor, with the default scope of fromServices.
OperationsCalendarService::OperationsCalendarService()
    : OperationsCalendarService(OperationsCalendarSources::fromServices())
{ }

// Takes ready-made reads, so a caller can supply its own callables without building the facades.
// Any read that a later call needs must be set.
OperationsCalendarService::OperationsCalendarService(OperationsCalendarSources sources)
    : m_sources(std::move(sources))
{ }

QCoro::Task<CompanyClock> OperationsCalendarService::companyClock()
{
    // Copied into the coroutine's frame, so the callable stays alive while the read is pending
    // even if the service is destroyed.
    const auto read = m_sources.currentCompany;
    // Nothing is caught here: unlike a calendar source, a company that cannot be read raises its
    // failure to the awaiting caller.
    const Company company = co_await read();
    co_return CompanyClock::forTimezone(company.timezone);
}

QCoro::Task<OperationsCalendarLoad>
OperationsCalendarService::loadCalendar(DateTime start, DateTime end,
                                        OperationsCalendarFilter filter)
{
    // Taken before the first suspension: nothing below touches the service again.
    const OperationsCalendarSources sources = m_sources;
    using Source = OperationsCalendarSource;

    // Every load starts running here; they are awaited in the fixed joining order.
    std::vector<QCoro::Task<SourceOutcome>> loads;
    // The order of these calls is the order in which events are joined and failed sources are
    // listed. Because the final sort is stable, it also decides which of two events with the same
    // start comes first.
    loads.push_back(loadShifts(sources.shifts, sources.shiftNotePresets, start, end));
    // This source is handed the range itself, so its converter takes records only. The start and
    // end after the converter are passed on to the read.
    loads.push_back(loadPlain<AvailabilityCalendarEntry>(Source::availability, sources.availability,
                                                         availabilityEvents, start, end));
    loads.push_back(loadPlain<ComplianceCalendarEntry>(Source::compliance, sources.compliance,
                                                       complianceEvents, start, end));
    // The record type is named so that it fits the converter, which here also receives the range
    // and does the cutting.
    loads.push_back(loadInRange<VehicleMaintenanceItem>(
        Source::maintenance, sources.maintenanceItems, maintenanceEvents, start, end));
    loads.push_back(
        loadInRange<VehicleRepair>(Source::repairs, sources.repairs, repairEvents, start, end));
    loads.push_back(loadPlain<VehicleDocumentCalendarEntry>(
        Source::vehicleDocuments, sources.vehicleDocuments, vehicleDocumentEvents, start, end));
    loads.push_back(loadInRange<CompanyDocument>(Source::companyDocuments, sources.companyDocuments,
                                                 companyDocumentEvents, start, end));
    // Has a loader of its own, because it joins two reads into a single outcome.
    loads.push_back(loadAnnouncements(sources.announcements, start, end));
    loads.push_back(
        loadInRange<DriverVehicleJob>(Source::jobs, sources.jobs, jobEvents, start, end));

    OperationsCalendarLoad load;
    Events events;
    for (QCoro::Task<SourceOutcome> &task : loads) {
        // Awaiting one after another does not put the reads in a queue, as they are already
        // running. A slow source delays the joining but not the others' work, and the move is
        // needed because awaiting consumes the task.
        const SourceOutcome outcome = co_await std::move(task);
        // A failed source adds its name and no events, so a partial calendar still comes back. An
        // empty but successful one adds nothing to either list.
        if (outcome.events)
            events += *outcome.events;
        else
            load.failedSources.append(outcome.source);
    }
    // The range given to this call replaces any range the filter carried, while its category,
    // status and kind still apply. This step also sorts the joined list by start, and it is the
    // one range check here for sources loaded through loadPlain.
    load.events
        = OperationsCalendarLogic::filterEvents(std::move(events), filter.withRange(start, end));
    co_return load;
}

// For callers that need just the events. The list of failed sources is dropped, so a source that
// failed looks the same as one with nothing to show; use loadCalendar where the difference
// matters.
QCoro::Task<QList<OperationsCalendarEvent>>
OperationsCalendarService::loadEvents(DateTime start, DateTime end, OperationsCalendarFilter filter)
{
    OperationsCalendarLoad load = co_await loadCalendar(start, end, std::move(filter));
    // The events are a member of a local, not a local themselves, so without std::move the list
    // would be copied into the result.
    co_return std::move(load.events);
}

// Needs no service instance, and jobEvents uses it for each job in range. It does no range test of
// its own.
OperationsCalendarEvent OperationsCalendarService::eventFromDriverJob(const DriverVehicleJob &job)
{
    OperationsCalendarEvent event
        = baseEvent(QStringLiteral("job:"), job.id, OperationsCalendarEventKind::job,
                    OperationsCalendarCategory::jobs);
    event.title = job.taskTitle();
    // A job due on 6 March at 14:00 becomes a timed event at that moment. One without a due time
    // becomes an all-day event on its creation date, as no hour was set for it.
    event.start = job.dueAt.value_or(job.createdAt);
    event.allDay = !job.dueAt.has_value();
    // Run-out jobs are named as such, and any other kind reads "Cleaning", so a new job kind needs
    // its own case here.
    event.subtitle = job.driverLabel() + QStringLiteral(" · ")
        + (job.kind == DriverVehicleJobKind::runOut ? QStringLiteral("Run out")
                                                    : QStringLiteral("Cleaning"));
    event.driverName = job.driverDisplayName;
    event.vehicleRegistration = job.vehicleRegistration;
    event.status = driverVehicleJobStatusWireValue(job.status);
    event.route = QStringLiteral("/office/driver-job/") + job.id;
    // Carries the kind as its wire value, so code need not read it back from the subtitle's
    // display text.
    event.metadata.insert(QStringLiteral("kind"), driverVehicleJobKindWireValue(job.kind));
    return event;
}
