/*
 * Checks how OperationsCalendarService gathers records from many sources and turns them into one
 * sorted list of calendar events. FakeSources supplies one callable for each source, with
 * adjustable rows, delays and failures, and the tests load the week from kStart to kEnd through
 * it. They cover isolation of a failing source, a stable joining order, the texts and routes of
 * the events, which date places a record in the week, and filtering. The last test runs a service
 * built without given sources against the signed-in backend fixture.
 */
#include "rota/operations_calendar_service.h"

#include <QStringList>
#include <chrono>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"
#include "time/company_clock.h"

namespace {

using platform::DateTime;
using testsupport::awaitTask;
using testsupport::kCompany;
using Source = OperationsCalendarSource;

// The week shown: Monday 3 March 2025 up to (not including) Monday 10 March.
const DateTime kStart = DateTime::utc(2025, 3, 3);
const DateTime kEnd = DateTime::utc(2025, 3, 10);
// Wednesday 5 March, where every record of the fixed sources below falls.
const DateTime kDay = DateTime::utc(2025, 3, 5);

// The rows are taken by value so that they live in the coroutine frame while it waits; a reference
// to a caller's temporary would dangle after the suspension. A delay of zero skips the timer
// altogether.
template <typename T> QCoro::Task<QList<T>> answerAfter(QList<T> rows, int milliseconds)
{
    if (milliseconds > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(milliseconds));
    co_return rows;
}

template <typename T> QCoro::Task<QList<T>> refuse()
{
    throw platform::StateError(QStringLiteral("Could not reach the server."));
    // This line is not reached, but a co_return is what makes the function a coroutine. Without it
    // the error would be thrown at the call itself instead of being kept in the task and raised
    // when the task is awaited.
    co_return QList<T>();
}

Shift shiftRecord()
{
    Shift shift;
    shift.id = QStringLiteral("s1");
    // The padding here and in the notes is deliberate input: the title is expected trimmed, as
    // "Amy Driver · School run", while the event's driverName keeps the spaces.
    shift.driverNameSnapshot = QStringLiteral(" Amy Driver ");
    shift.depotNameSnapshot = QStringLiteral("North depot");
    shift.scheduledStart = kDay;
    shift.scheduledEnd = kDay.addSeconds(8 * 3600);
    shift.notes = QStringLiteral(" School run ");
    return shift;
}

ShiftNotePreset schoolRunPreset()
{
    ShiftNotePreset preset;
    // Differs from the shift's notes in case and outer spaces, yet must still match them for the
    // shift to get its colour.
    preset.name = QStringLiteral("school run");
    // The first byte is the alpha value; the event's metadata carries just the remaining three as
    // "#1A2B3C".
    preset.calendarColor = 0xff1a2b3c;
    return preset;
}

AvailabilityCalendarEntry availabilityRecord()
{
    AvailabilityCalendarEntry entry;
    entry.requestId = QStringLiteral("r1");
    entry.driverId = QStringLiteral("amy");
    entry.driverName = QStringLiteral("Amy Driver");
    entry.typeName = QStringLiteral("Annual Leave");
    entry.status = AvailabilityRequestStatus::recordedByOffice;
    entry.startAt = kDay;
    entry.endAt = kDay.addDays(2);
    entry.depotName = QStringLiteral("North depot");
    return entry;
}

ComplianceCalendarEntry complianceRecord()
{
    ComplianceCalendarEntry entry;
    entry.recordId = QStringLiteral("cr1");
    entry.driverName = QStringLiteral("Ben Driver");
    entry.complianceTypeName = QStringLiteral("Driver CPC");
    // A stored date as the device reads it: its own fields give the date.
    entry.expiryDate = DateTime::local(2025, 3, 5);
    entry.status = ComplianceRecordStatus::expiringSoon;
    return entry;
}

// The id and due date are parameters because the range test needs several items that differ in
// nothing else. Passing nullopt makes an item with no due date.
VehicleMaintenanceItem maintenanceRecord(const QString &id = QStringLiteral("m1"),
                                         std::optional<DateTime> due = kDay)
{
    VehicleMaintenanceItem item;
    item.id = id;
    item.title = QStringLiteral("Annual MOT");
    item.scheduleType = MaintenanceScheduleType::mot;
    item.status = VehicleMaintenanceStatus::dueSoon;
    item.nextDueDate = due;
    return item;
}

VehicleRepair repairRecord()
{
    VehicleRepair repair;
    repair.id = QStringLiteral("rp1");
    repair.title = QStringLiteral("Replace wing mirror");
    repair.repairStatus = RepairStatus::awaitingParts;
    repair.bookingDate = kDay;
    // This is 21 February, before the week shown, so the repair can appear on 5 March only if the
    // booking date takes precedence over the creation time.
    repair.createdAt = kStart.addDays(-10);
    return repair;
}

VehicleDocumentCalendarEntry vehicleDocumentRecord()
{
    VehicleDocumentCalendarEntry entry;
    entry.documentId = QStringLiteral("vd1");
    entry.vehicleRegistration = QStringLiteral("AB12 CDE");
    entry.documentTypeName = QStringLiteral("Insurance certificate");
    // As with the compliance record, the local fields must give 5 March whatever zone the tests
    // run in; the event is expected to start at midnight UTC on that date.
    entry.expiryDate = DateTime::local(2025, 3, 5);
    entry.status = VehicleDocumentStatus::expiringSoon;
    return entry;
}

CompanyDocument companyDocumentRecord()
{
    CompanyDocument document;
    document.id = QStringLiteral("cd1");
    document.title = QStringLiteral("Drivers' handbook");
    // A time of 15:00 shows that the time of day is dropped: the all-day event is expected to
    // start at midnight on 5 March.
    document.expiresAt = kDay.addSeconds(15 * 3600);
    return document;
}

Announcement announcementRecord(const QString &id, AnnouncementPublicationStatus status)
{
    Announcement announcement;
    announcement.id = id;
    announcement.status = status;
    announcement.title = QStringLiteral(" Depot closed ");
    announcement.publishAt = kDay;
    announcement.expiresAt = kDay.addDays(1);
    // Lies before the week, so an announcement that has a publish time must be placed by that time
    // and not by its creation.
    announcement.createdAt = kStart.addDays(-3);
    return announcement;
}

DriverVehicleJob jobRecord()
{
    DriverVehicleJob job;
    job.id = QStringLiteral("j1");
    job.kind = DriverVehicleJobKind::runOut;
    job.status = DriverVehicleJobStatus::open;
    job.dueAt = kDay;
    // One day before the week, so it is the due date that brings this job onto the calendar.
    job.createdAt = kStart.addDays(-1);
    job.driverDisplayName = QStringLiteral("Cal Driver");
    job.vehicleRegistration = QStringLiteral("XY34 ZZZ");
    return job;
}

// One record a source, all on the same day; a source answers after the delay given for it.
struct FakeSources
{
    // Sources listed here throw when awaited, whatever delay is set for them.
    QList<Source> failing;
    // Kept apart from the failing list because presets only decorate shifts: their failure costs
    // the colour and is not reported as a failed source.
    bool presetsFail = false;
    std::function<int(Source)> delay = [](Source) { return 0; };

    QList<VehicleMaintenanceItem> maintenanceItems{maintenanceRecord()};
    QList<VehicleRepair> repairs{repairRecord()};
    QList<CompanyDocument> companyDocuments{companyDocumentRecord()};
    QList<Announcement> scheduled{
        announcementRecord(QStringLiteral("a1"), AnnouncementPublicationStatus::scheduled)};
    QList<Announcement> published{
        announcementRecord(QStringLiteral("a2"), AnnouncementPublicationStatus::published)};
    QList<DriverVehicleJob> jobs{jobRecord()};
    // Filled by the callables that take a range, so that a test can check which limits the service
    // passed on.
    QList<std::pair<DateTime, DateTime>> rangesAsked;

    template <typename T> QCoro::Task<QList<T>> answer(Source source, QList<T> rows) const
    {
        if (failing.contains(source))
            return refuse<T>();
        return answerAfter(std::move(rows), delay(source));
    }

    // The lambdas hold a pointer to this object, so it must outlive every service built from the
    // result and must not be moved. Rows, delays and failures are read when a source is called, so
    // changes made after make() still take effect.
    OperationsCalendarSources make()
    {
        OperationsCalendarSources sources;
        sources.shifts = [this](DateTime start, DateTime end) {
            rangesAsked.append({start, end});
            return answer(Source::shifts, QList<Shift>{shiftRecord()});
        };
        sources.shiftNotePresets = [this] {
            return presetsFail ? refuse<ShiftNotePreset>()
                               : answerAfter(QList<ShiftNotePreset>{schoolRunPreset()}, 0);
        };
        sources.availability = [this](DateTime start, DateTime end) {
            rangesAsked.append({start, end});
            return answer(Source::availability,
                          QList<AvailabilityCalendarEntry>{availabilityRecord()});
        };
        sources.compliance = [this](DateTime start, DateTime end) {
            rangesAsked.append({start, end});
            return answer(Source::compliance, QList<ComplianceCalendarEntry>{complianceRecord()});
        };
        // This callable takes no range, and neither do those for repairs, company documents and
        // jobs. The service gets their full lists and has to drop records outside the week itself.
        sources.maintenanceItems = [this] { return answer(Source::maintenance, maintenanceItems); };
        sources.repairs = [this] { return answer(Source::repairs, repairs); };
        sources.vehicleDocuments = [this](DateTime start, DateTime end) {
            rangesAsked.append({start, end});
            return answer(Source::vehicleDocuments,
                          QList<VehicleDocumentCalendarEntry>{vehicleDocumentRecord()});
        };
        sources.companyDocuments
            = [this] { return answer(Source::companyDocuments, companyDocuments); };
        // Announcements are asked for by status, and the two answers hold different ids, so the
        // joined list shows that both were fetched and in which order.
        sources.announcements
            = [this](AnnouncementPublicationStatus status, DateTime start, DateTime end) {
                  rangesAsked.append({start, end});
                  return answer(Source::announcements,
                                status == AnnouncementPublicationStatus::scheduled ? scheduled
                                                                                   : published);
              };
        sources.jobs = [this] { return answer(Source::jobs, jobs); };
        sources.currentCompany = []() -> QCoro::Task<Company> {
            Company company;
            company.timezone = QStringLiteral("America/New_York");
            co_return company;
        };
        return sources;
    }
};

// The order matters: it is the order in which the service joins its sources, with scheduled
// announcements ahead of published ones. The part before the colon names the source and keeps ids
// from different sources apart.
const QStringList kAllIds{
    "shift:s1",        "availability:r1", "compliance:cr1",  "maintenance:m1",  "repair:rp1",
    "vehicle-doc:vd1", "company-doc:cd1", "announcement:a1", "announcement:a2", "job:j1",
};

QStringList idsOf(const QList<OperationsCalendarEvent> &events)
{
    QStringList ids;
    for (const OperationsCalendarEvent &event : events)
        ids.append(event.id);
    return ids;
}

// Returns a pointer into the list that was passed in, or null if the id is absent. The list must
// stay alive and unchanged while the pointer is used, which is why callers keep the loaded events
// in a local variable.
const OperationsCalendarEvent *find(const QList<OperationsCalendarEvent> &events, const QString &id)
{
    for (const OperationsCalendarEvent &event : events) {
        if (event.id == id)
            return &event;
    }
    return nullptr;
}

} // namespace

// One failing source must cost its own events and nothing else. The load still succeeds, names the
// source in failedSources and reports itself incomplete.
TEST(OperationsCalendarService, AFailingSourceIsNamedAndTheOthersStillFillTheCalendar)
{
    const std::pair<Source, QStringList> cases[] = {
        {Source::shifts, {"shift:s1"}},
        {Source::availability, {"availability:r1"}},
        {Source::compliance, {"compliance:cr1"}},
        {Source::maintenance, {"maintenance:m1"}},
        {Source::repairs, {"repair:rp1"}},
        {Source::vehicleDocuments, {"vehicle-doc:vd1"}},
        {Source::companyDocuments, {"company-doc:cd1"}},
        {Source::announcements, {"announcement:a1", "announcement:a2"}},
        {Source::jobs, {"job:j1"}},
    };
    // Announcements lose two ids at once, as both statuses are fetched under the one source. Fresh
    // fakes and a fresh service in each round keep one failure from leaking into the next.
    for (const auto &[source, lost] : cases) {
        SCOPED_TRACE(OperationsCalendarSourceX::name(source).toStdString());
        FakeSources fakes;
        fakes.failing = {source};
        OperationsCalendarService service(fakes.make());
        const OperationsCalendarLoad load = awaitTask(service.loadCalendar(kStart, kEnd));

        QStringList want = kAllIds;
        for (const QString &id : lost)
            want.removeOne(id);
        EXPECT_EQ(idsOf(load.events), want);
        EXPECT_EQ(load.failedSources, QList<Source>{source});
        EXPECT_FALSE(load.isComplete());
        // loadEvents gives the same events and does not fail either.
        EXPECT_EQ(idsOf(awaitTask(service.loadEvents(kStart, kEnd))), want);
    }
}

TEST(OperationsCalendarService, SourcesJoinInTheirFixedOrderWhicheverAnswersFirst)
{
    FakeSources fakes;
    // The last source answers first.
    fakes.delay = [](Source source) { return 40 - 5 * static_cast<int>(source); };
    OperationsCalendarService service(fakes.make());
    const OperationsCalendarLoad load = awaitTask(service.loadCalendar(kStart, kEnd));
    EXPECT_TRUE(load.isComplete());
    // Every event starts on the same day at midnight, so only the joining order sorts them.
    EXPECT_EQ(idsOf(load.events), kAllIds);
    // Sources that accept a range must get exactly the limits given to loadCalendar, neither
    // widened nor converted.
    for (const auto &[start, end] : fakes.rangesAsked) {
        EXPECT_EQ(start, kStart);
        EXPECT_EQ(end, kEnd);
    }
}

TEST(OperationsCalendarService, EachSourceBecomesEventsWithTheirTextsAndRoutes)
{
    FakeSources fakes;
    OperationsCalendarService service(fakes.make());
    const QList<OperationsCalendarEvent> events = awaitTask(service.loadEvents(kStart, kEnd));

    using Kind = OperationsCalendarEventKind;
    using Category = OperationsCalendarCategory;
    // One row for each kind of record, traced from the record functions above to the finished
    // event. The optional fields are compared as optionals, so nullopt demands an absent value and
    // an empty string would not pass.
    struct Want
    {
        const char *id;
        Kind kind;
        Category category;
        QString title;
        // Expiry dates, leave and maintenance fill whole days, while shifts, repairs,
        // announcements and jobs with a due time are timed events.
        bool allDay;
        std::optional<QString> subtitle;
        std::optional<QString> driverName;
        std::optional<QString> vehicle;
        std::optional<QString> status;
        QString route;
        QMap<QString, QString> metadata;
    } const wants[] = {
        {"shift:s1",
         Kind::shift,
         Category::drivers,
         "Amy Driver · School run",
         false,
         "North depot",
         " Amy Driver ",
         std::nullopt,
         "scheduled",
         "/office/rota",
         {{"calendarColor", "#1A2B3C"}}},
        {"availability:r1",
         Kind::holiday,
         Category::drivers,
         "Amy Driver — Annual Leave",
         true,
         "North depot",
         "Amy Driver",
         std::nullopt,
         "recorded_by_office",
         "/office/driver/amy",
         {}},
        {"compliance:cr1",
         Kind::cpcExpiry,
         Category::compliance,
         "Ben Driver — Driver CPC",
         true,
         "Expires",
         "Ben Driver",
         std::nullopt,
         "expiringSoon",
         "/office/driver-compliance/evidence/cr1",
         {}},
        {"maintenance:m1",
         Kind::mot,
         Category::maintenance,
         "Annual MOT",
         true,
         "MOT",
         std::nullopt,
         std::nullopt,
         "due_soon",
         "/office/maintenance",
         {{"scheduleType", "mot"}}},
        {"repair:rp1",
         Kind::repair,
         Category::fleet,
         "Replace wing mirror",
         false,
         "awaitingParts",
         std::nullopt,
         std::nullopt,
         "awaitingParts",
         "/office/maintenance/repairs",
         {}},
        {"vehicle-doc:vd1",
         Kind::vehicleDocumentExpiry,
         Category::compliance,
         "Insurance certificate",
         true,
         "AB12 CDE",
         std::nullopt,
         "AB12 CDE",
         "expiringSoon",
         "/office/vehicle-document/vd1",
         {}},
        {"company-doc:cd1",
         Kind::companyDocumentExpiry,
         Category::compliance,
         "Drivers' handbook",
         true,
         "Company document",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         "/office/documents",
         {}},
        {"announcement:a1",
         Kind::announcement,
         Category::notifications,
         "Depot closed",
         false,
         "scheduled",
         std::nullopt,
         std::nullopt,
         "scheduled",
         "/office/announcement/a1",
         {}},
        {"job:j1",
         Kind::job,
         Category::jobs,
         "Run out · XY34 ZZZ",
         false,
         "Cal Driver · Run out",
         "Cal Driver",
         "XY34 ZZZ",
         "open",
         "/office/driver-job/j1",
         {{"kind", "run_out"}}},
    };
    for (const Want &want : wants) {
        SCOPED_TRACE(want.id);
        const OperationsCalendarEvent *event = find(events, QString::fromLatin1(want.id));
        // Must be an ASSERT: it ends the test on a missing event before the lines below
        // dereference the pointer.
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->kind, want.kind);
        EXPECT_EQ(event->category, want.category);
        EXPECT_EQ(event->title, want.title);
        // One value fits every row although the records store their dates differently: as UTC
        // instants, as local dates and, for the company document, as a time in the afternoon.
        EXPECT_EQ(event->start, kDay);
        EXPECT_EQ(event->allDay, want.allDay);
        EXPECT_EQ(event->subtitle, want.subtitle);
        EXPECT_EQ(event->driverName, want.driverName);
        EXPECT_EQ(event->vehicleRegistration, want.vehicle);
        EXPECT_EQ(event->status, want.status);
        // The source id is everything after the first colon, so "vehicle-doc:vd1" gives "vd1".
        EXPECT_EQ(event->sourceId, event->id.section(QLatin1Char(':'), 1));
        EXPECT_EQ(event->route, want.route);
        EXPECT_EQ(event->metadata, want.metadata);
    }
    EXPECT_EQ(find(events, QStringLiteral("shift:s1"))->end, kDay.addSeconds(8 * 3600));
    EXPECT_EQ(find(events, QStringLiteral("availability:r1"))->end, kDay.addDays(2));
    EXPECT_EQ(find(events, QStringLiteral("announcement:a1"))->end, kDay.addDays(1));
}

TEST(OperationsCalendarService, RecordsDatedOutsideTheRangeAreLeftOutByTheirOwnDate)
{
    FakeSources fakes;
    // Its due date of 5 March is within the week, so being archived is the one reason for it to be
    // left out.
    VehicleMaintenanceItem archived = maintenanceRecord(QStringLiteral("archived"));
    archived.archivedAt = kStart;
    // The week includes its start and excludes its end: an item due exactly at kStart stays and
    // one due at kEnd goes. This is stricter than filterEvents, which keeps an event starting at
    // the end of its range.
    fakes.maintenanceItems = {maintenanceRecord(QStringLiteral("first-day"), kStart),
                              maintenanceRecord(QStringLiteral("end-day"), kEnd),
                              maintenanceRecord(QStringLiteral("undated"), std::nullopt), archived};
    VehicleRepair byCreation = repairRecord();
    byCreation.id = QStringLiteral("by-creation");
    byCreation.bookingDate.reset();
    // With no booking or completion date the creation time decides, and this is the last second
    // still inside the week.
    byCreation.createdAt = kEnd.addSeconds(-1);
    VehicleRepair byCompletion = byCreation;
    byCompletion.id = QStringLiteral("by-completion");
    byCompletion.completionDate = kEnd; // wins over the creation time, and is out of range
    fakes.repairs = {byCreation, byCompletion};
    CompanyDocument undated = companyDocumentRecord();
    undated.id = QStringLiteral("undated");
    undated.expiresAt.reset();
    CompanyDocument lapsed = companyDocumentRecord();
    lapsed.id = QStringLiteral("lapsed");
    // One second before the week begins, which is enough to leave the document out; the undated
    // one has nothing to place it by.
    lapsed.expiresAt = kStart.addSeconds(-1);
    fakes.companyDocuments = {undated, lapsed};
    Announcement untitled
        = announcementRecord(QStringLiteral("untitled"), AnnouncementPublicationStatus::published);
    // A blank title must become "Announcement", and with no publish time the creation time on 4
    // March places the event.
    untitled.title = QStringLiteral("   ");
    untitled.publishAt.reset();
    untitled.createdAt = kStart.addDays(1);
    Announcement old
        = announcementRecord(QStringLiteral("old"), AnnouncementPublicationStatus::published);
    // Published the day before the week but expiring on 6 March. It is still left out, so the
    // publish time decides and not whether the announcement's period overlaps the week.
    old.publishAt = kStart.addDays(-1);
    fakes.scheduled = {};
    fakes.published = {untitled, old};
    DriverVehicleJob undue = jobRecord();
    undue.id = QStringLiteral("undue");
    undue.kind = DriverVehicleJobKind::cleaning;
    // Without a due date the job falls back to its creation time and becomes an all-day event,
    // though its start keeps the 09:00.
    undue.dueAt.reset();
    undue.createdAt = kStart.addSeconds(9 * 3600);
    DriverVehicleJob later = jobRecord();
    later.id = QStringLiteral("later");
    later.dueAt = kEnd;
    fakes.jobs = {undue, later};

    OperationsCalendarService service(fakes.make());
    const QList<OperationsCalendarEvent> events = awaitTask(service.loadEvents(kStart, kEnd));
    // The four sources still giving their standard record are removed first, so that the
    // comparison covers just the records set up here. The rest are sorted by start: 3 March 00:00,
    // 3 March 09:00, 4 March, then 9 March 23:59:59.
    QStringList ids = idsOf(events);
    for (const char *fixed : {"shift:s1", "availability:r1", "compliance:cr1", "vehicle-doc:vd1"})
        ids.removeOne(QString::fromLatin1(fixed));
    EXPECT_EQ(ids,
              (QStringList{"maintenance:first-day", "job:undue", "announcement:untitled",
                           "repair:by-creation"}));

    const OperationsCalendarEvent *untitledEvent
        = find(events, QStringLiteral("announcement:untitled"));
    EXPECT_EQ(untitledEvent->title, "Announcement");
    EXPECT_EQ(untitledEvent->start, kStart.addDays(1));
    const OperationsCalendarEvent *undueEvent = find(events, QStringLiteral("job:undue"));
    EXPECT_TRUE(undueEvent->allDay);
    EXPECT_EQ(undueEvent->start, kStart.addSeconds(9 * 3600));
    EXPECT_EQ(undueEvent->subtitle, "Cal Driver · Cleaning");
    EXPECT_EQ(undueEvent->metadata.value(QStringLiteral("kind")), "cleaning");
}

TEST(OperationsCalendarService, ShiftsShowEveryStatusAndLoseOnlyTheirColourWithoutPresets)
{
    FakeSources fakes;
    fakes.presetsFail = true;
    OperationsCalendarSources sources = fakes.make();
    Shift cancelled = shiftRecord();
    cancelled.id = QStringLiteral("s2");
    cancelled.status = ShiftStatus::cancelled;
    cancelled.notes = QStringLiteral("  ");
    // With both name and notes blank the title has nothing to build on and falls back to "Driver
    // shift".
    cancelled.driverNameSnapshot = QStringLiteral(" ");
    // Replaces the standard source so that a normal and a cancelled shift arrive together. The
    // record is captured by value, so the lambda does not depend on the local variable.
    sources.shifts = [cancelled](DateTime, DateTime) {
        return answerAfter(QList<Shift>{shiftRecord(), cancelled}, 0);
    };
    OperationsCalendarService service(std::move(sources));
    const OperationsCalendarLoad load = awaitTask(service.loadCalendar(kStart, kEnd));

    // The failed presets do not make the load incomplete. The first shift is still there, but
    // without a calendarColor entry in its metadata.
    EXPECT_TRUE(load.isComplete());
    const OperationsCalendarEvent *coloured = find(load.events, QStringLiteral("shift:s1"));
    ASSERT_NE(coloured, nullptr);
    EXPECT_TRUE(coloured->metadata.isEmpty());
    const OperationsCalendarEvent *cancelledEvent = find(load.events, QStringLiteral("shift:s2"));
    ASSERT_NE(cancelledEvent, nullptr);
    EXPECT_EQ(cancelledEvent->status, "cancelled");
    EXPECT_EQ(cancelledEvent->title, "Driver shift");
}

TEST(OperationsCalendarService, LeaveThatWasRefusedOrWithdrawnIsNotOnTheCalendar)
{
    FakeSources fakes;
    OperationsCalendarSources sources = fakes.make();
    QList<AvailabilityCalendarEntry> entries;
    const struct
    {
        const char *id;
        AvailabilityRequestStatus status;
    } cases[] = {
        {"approved", AvailabilityRequestStatus::approved},
        {"waiting", AvailabilityRequestStatus::submitted},
        {"recorded", AvailabilityRequestStatus::recordedByOffice},
        {"rejected", AvailabilityRequestStatus::rejected},
        {"cancelled", AvailabilityRequestStatus::cancelled},
        {"draft", AvailabilityRequestStatus::draft},
    };
    // The entries differ in id and status alone, so the status must be what decides. Approved,
    // submitted and office-recorded leave is shown; rejected, cancelled and draft leave is not.
    for (const auto &row : cases) {
        AvailabilityCalendarEntry entry = availabilityRecord();
        entry.requestId = QString::fromLatin1(row.id);
        entry.status = row.status;
        entries.append(entry);
    }
    sources.availability = [entries](DateTime, DateTime) { return answerAfter(entries, 0); };
    OperationsCalendarService service(std::move(sources));
    const OperationsCalendarLoad load = awaitTask(service.loadCalendar(kStart, kEnd));

    QStringList shown;
    // The other sources still answer with their usual records, so the leave events are picked out
    // by their id prefix.
    for (const OperationsCalendarEvent &event : load.events) {
        if (event.id.startsWith(QLatin1String("availability:")))
            shown.append(event.id);
    }
    EXPECT_EQ(
        shown,
        (QStringList{"availability:approved", "availability:waiting", "availability:recorded"}));
}

TEST(OperationsCalendarService, TheFilterNarrowsTheLoadedEvents)
{
    FakeSources fakes;
    OperationsCalendarService service(fakes.make());
    OperationsCalendarFilter filter;
    // Three sources produce this category: driver compliance, vehicle documents and company
    // documents. The start of the range is then set to the end of the week, which would drop these
    // events of 5 March if the filter's own range were used.
    filter.category = OperationsCalendarCategory::compliance;
    // The filter's own range is replaced by the load's.
    filter.rangeStart = kEnd;
    EXPECT_EQ(idsOf(awaitTask(service.loadEvents(kStart, kEnd, filter))),
              (QStringList{"compliance:cr1", "vehicle-doc:vd1", "company-doc:cd1"}));
}

TEST(OperationsCalendarService, TheClockFollowsTheCompanyAndItsFailureReachesTheCaller)
{
    FakeSources fakes;
    OperationsCalendarSources sources = fakes.make();
    OperationsCalendarService service(sources);
    // The fake company's time zone is New York, so a clock fixed to London or UTC would not
    // compare equal.
    EXPECT_EQ(awaitTask(service.companyClock()),
              CompanyClock::forTimezone(QStringLiteral("America/New_York")));

    // Unlike a failing calendar source, which is only listed in the load, a company that cannot be
    // read must raise its error to whoever asked for the clock.
    sources.currentCompany = []() -> QCoro::Task<Company> {
        throw platform::StateError(QStringLiteral("No workplace is selected."));
        co_return Company();
    };
    OperationsCalendarService failing(std::move(sources));
    testsupport::expectStateError([&] { awaitTask(failing.companyClock()); },
                                  "No workplace is selected.");
}

class OperationsCalendarBackendTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        // Pins the current time to 06:00 on 5 March, inside the week shown, so that the result
        // does not depend on the day the tests are run. The base SetUp runs first.
        platform::Clock::setFixedNow(kDay.addSeconds(6 * 3600));
    }
};

// The seeded shift is the only record set up to reach the calendar: compliance answers with an
// empty list and availability is refused with a server error. The load must return that shift and
// name availability alone as failed, so an empty answer is not mistaken for a failure.
TEST_F(OperationsCalendarBackendTest, TheOfficeFacadesFeedTheCalendarAndARefusedOneIsIsolated)
{
    seed(QStringLiteral("shifts"),
         Json{{"company_id", kCompany},
              {"driver_id", amy},
              {"driver_name_snapshot", "Amy Driver"},
              {"scheduled_start", kDay.toUtcIsoString()},
              {"scheduled_end", kDay.addSeconds(8 * 3600).toUtcIsoString()}});
    answer(QStringLiteral("list_compliance_expiry_calendar"), Json::array());
    refuse(QStringLiteral("list_driver_availability_calendar"), QStringLiteral("boom"),
           QStringLiteral("XX000"));

    // No sources are passed in, so the service uses its own, which read from the fixture's
    // backend.
    OperationsCalendarService service;
    const OperationsCalendarLoad load = awaitTask(service.loadCalendar(kStart, kEnd));
    EXPECT_EQ(load.failedSources, QList<Source>{Source::availability});
    ASSERT_EQ(load.events.size(), 1);
    // The seeded shift has no notes, so the title is the driver's name followed by "shift" instead
    // of the form with a middle dot.
    EXPECT_EQ(load.events.first().title, "Amy Driver shift");
    EXPECT_EQ(load.events.first().start, kDay);
    EXPECT_EQ(awaitTask(service.companyClock()),
              CompanyClock::forTimezone(QStringLiteral("Europe/London")));
}
