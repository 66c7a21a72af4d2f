/*
 * Checks how a single record from the driver's data becomes at most one task: an announcement,
 * document, compliance record, incident, availability request or vehicle job goes into its
 * DriverTaskRules function, and an optional DriverTask comes back. Small builders fill a record
 * with fixed ids and dates counted from kNow, so a table row states little more than the fields
 * that decide its outcome. In the tables an empty optional, or a false task flag for documents,
 * means that no task is expected. Of these functions only fromVehicleJob is handed the current
 * time; the others judge the record alone.
 */
#include "tasks/driver_task_collector.h"

#include <gtest/gtest.h>

namespace driver_task_rules_test {

namespace {

using platform::DateTime;
using P = DriverTaskPriority;

// The expected due dates are offsets from this moment. It reaches the rules only as record dates
// and as the argument of fromVehicleJob; the process clock is not fixed here.
const DateTime kNow = DateTime::utc(2026, 12, 15, 9, 0);

// The acknowledgement flag defaults to true, because without it no task arises and neither
// severity nor read state would be tested. The expiry, two days after kNow, must come back as the
// task's due date.
Announcement announcement(std::optional<AnnouncementSeverity> severity,
                          std::optional<DriverAnnouncementReadState> state,
                          bool requiresAcknowledgement = true)
{
    Announcement a;
    a.id = QStringLiteral("a1");
    a.requiresAcknowledgement = requiresAcknowledgement;
    a.severity = severity;
    a.driverReadState = state;
    a.title = QStringLiteral("Depot closed");
    a.summary = QStringLiteral("Use the north gate.");
    a.expiresAt = kNow.addDays(2);
    return a;
}

// Start and end lie on different days so that the due date of a task tells which one was used:
// three days after kNow for the start, five for the end.
DriverAvailabilityRequest request(AvailabilityRequestStatus status)
{
    DriverAvailabilityRequest r;
    r.id = QStringLiteral("r1");
    r.status = status;
    r.startAt = kNow.addDays(3);
    r.endAt = kNow.addDays(5);
    r.availabilityTypeName = QStringLiteral("Holiday");
    return r;
}

// The status stays at its default, for which the rule does make tasks; the one case about a
// finished job sets it afterwards.
DriverVehicleJob job(DriverVehicleJobKind kind, std::optional<DateTime> dueAt)
{
    DriverVehicleJob j;
    j.id = QStringLiteral("j1");
    j.kind = kind;
    j.dueAt = dueAt;
    // The blanks around the registration are deliberate: a title such as "Clean AB12 CDE" only
    // matches if the rule trims them.
    j.vehicleRegistration = QStringLiteral(" AB12 CDE ");
    return j;
}

} // namespace

// An announcement that was merely read still needs its acknowledgement, so the urgent row is a
// task although its state is read. The expired row has the same expiry date as the others, which
// shows that its read state rules it out. A missing severity ranks as low, like info, and a
// missing read state does not prevent the task.
TEST(DriverTaskRules, AnnouncementsAwaitingAcknowledgementBecomeTasksRankedBySeverity)
{
    using S = AnnouncementSeverity;
    using R = DriverAnnouncementReadState;
    const struct
    {
        const char *name;
        Announcement input;
        std::optional<P> priority; // none: no task
    } cases[] = {
        {"critical", announcement(S::critical, R::unread), P::critical},
        {"urgent", announcement(S::urgent, R::read), P::high},
        {"important", announcement(S::important, R::unread), P::normal},
        {"info", announcement(S::info, R::unread), P::low},
        {"no severity", announcement(std::nullopt, std::nullopt), P::low},
        {"already acknowledged", announcement(S::critical, R::acknowledged), std::nullopt},
        {"expired", announcement(S::critical, R::expired), std::nullopt},
        {"no acknowledgement asked", announcement(S::critical, R::unread, false), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DriverTask> task = DriverTaskRules::fromAnnouncement(c.input);
        // After this line both optionals are filled or both are empty, so the dereferences below
        // the skip are valid. The ASSERT form leaves the test on a mismatch, where reading an
        // empty optional would be undefined.
        ASSERT_EQ(task.has_value(), c.priority.has_value());
        if (!task)
            continue;
        EXPECT_EQ(task->priority, *c.priority);
        // The id is the kind of source, a colon and the record's own id. The prefix keeps records
        // of different kinds apart when they share an id, and the last test of the plimsorra
        // source tells tasks apart by it.
        EXPECT_EQ(task->id, QStringLiteral("announcement:a1"));
        EXPECT_EQ(task->route, QStringLiteral("/driver/announcement/a1"));
        EXPECT_EQ(task->category, QStringLiteral("Announcements"));
        EXPECT_EQ(task->dueAt, kNow.addDays(2));
    }
}

// Title and summary fall back independently of severity and state: both are cleared here, and the
// info announcement still gives a complete task with fixed texts in both places.
TEST(DriverTaskRules, AnAnnouncementWithoutTitleOrSummaryGetsTheStandardWording)
{
    Announcement bare = announcement(AnnouncementSeverity::info, std::nullopt);
    bare.title.reset();
    bare.summary.reset();
    // value() throws if the rule made no task, so the test fails with an exception instead of
    // reading an empty optional.
    const DriverTask task = DriverTaskRules::fromAnnouncement(bare).value();
    EXPECT_EQ(task.title, QStringLiteral("Announcement"));
    EXPECT_EQ(task.detail,
              QStringLiteral("Acknowledgement required before this announcement expires."));
}

// The status belongs to the item around the document, while title, expiry and the acknowledgement
// flag sit in the document itself. A task needs both sides: the flag set, and a status of new or
// viewed. Viewing a document is therefore not enough to clear its task. The expired row keeps an
// expiry seven days ahead, so there too the status decides.
TEST(DriverTaskRules, DocumentsNotYetAcknowledgedAreNormalTasksDueAtTheirExpiry)
{
    using S = DriverDocumentStatus;
    const struct
    {
        S status;
        bool requiresAcknowledgement;
        bool task;
    } cases[] = {
        {S::newDocument, true, true},   {S::viewed, true, true},
        {S::acknowledged, true, false}, {S::expired, true, false},
        {S::newDocument, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        DriverDocumentItem item;
        item.document.id = QStringLiteral("d1");
        item.document.title = QStringLiteral("Handbook");
        item.document.requiresAcknowledgement = c.requiresAcknowledgement;
        item.document.expiresAt = kNow.addDays(7);
        item.status = c.status;
        const std::optional<DriverTask> task = DriverTaskRules::fromDocument(item);
        ASSERT_EQ(task.has_value(), c.task);
        if (!task)
            continue;
        // Compares the whole task at once, in the order id, title, detail, priority, due date,
        // category and route, so a change to one of these fields fails the test.
        EXPECT_EQ(*task,
                  (DriverTask{QStringLiteral("document:d1"), QStringLiteral("Handbook"),
                              QStringLiteral("Read and acknowledge this company document."),
                              P::normal, kNow.addDays(7), QStringLiteral("Documents"),
                              QStringLiteral("/driver/document/d1")}));
    }
}

// Three statuses rank high (missing, expired and awaiting verification), while a record that
// expires soon is a normal task. Valid records give none. The expiry date is the same in all rows
// and only travels along as the due date; it does not influence the priority.
TEST(DriverTaskRules, ComplianceRecordsNeedingTheDriverBecomeTasksByStatus)
{
    using S = ComplianceRecordStatus;
    const struct
    {
        S status;
        bool archived;
        std::optional<P> priority;
        const char *detail;
    } cases[] = {
        {S::missing, false, P::high, "Upload evidence for this compliance requirement."},
        {S::expired, false, P::high, "This compliance item has expired and needs attention."},
        {S::awaitingVerification, false, P::high,
         "Evidence has been requested for this requirement."},
        {S::expiringSoon, false, P::normal, "This compliance item is expiring soon."},
        {S::valid, false, std::nullopt, ""},
        {S::archived, false, std::nullopt, ""},
        {S::missing, true, std::nullopt, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        DriverComplianceRecord record;
        record.id = QStringLiteral("c1");
        record.status = c.status;
        record.expiryDate = kNow.addDays(10);
        // Archiving shows up in two ways, and either one suppresses the task: the archived status
        // without a timestamp, and a timestamp on a record whose status is still missing. Without
        // the second row, a rule that looked at the status alone would pass.
        if (c.archived)
            record.archivedAt = kNow;
        const std::optional<DriverTask> task = DriverTaskRules::fromComplianceRecord(record);
        ASSERT_EQ(task.has_value(), c.priority.has_value());
        if (!task)
            continue;
        // The record is given no name of its own, hence the general title. The route leads to the
        // compliance page as a whole and carries no record id, unlike the routes of announcements,
        // documents and jobs.
        EXPECT_EQ(*task,
                  (DriverTask{QStringLiteral("compliance:c1"), QStringLiteral("Compliance item"),
                              QString::fromUtf8(c.detail), *c.priority, kNow.addDays(10),
                              QStringLiteral("Compliance"), QStringLiteral("/driver/compliance")}));
    }
}

// Here the driver has to act in two situations, an unfinished draft and a question about a report
// already made; the question ranks higher. Once an incident is submitted, under review or closed,
// no task is left.
TEST(DriverTaskRules, OnlyDraftIncidentsAndThoseAwaitingInformationAskForAnUpdate)
{
    using S = IncidentStatus;
    const struct
    {
        S status;
        std::optional<P> priority;
        const char *detail;
    } cases[] = {
        {S::draft, P::normal, "Finish and submit your incident report."},
        {S::awaitingInformation, P::high, "More information is needed for this incident."},
        {S::submitted, std::nullopt, ""},
        {S::underReview, std::nullopt, ""},
        {S::closed, std::nullopt, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        Incident incident;
        incident.id = QStringLiteral("i1");
        incident.status = c.status;
        const std::optional<DriverTask> task = DriverTaskRules::fromIncident(incident);
        ASSERT_EQ(task.has_value(), c.priority.has_value());
        if (!task)
            continue;
        // Incidents carry no due date, so an empty optional is expected. Both kinds of task open
        // the report route with the incident's id, and only detail and priority tell them apart.
        EXPECT_EQ(*task,
                  (DriverTask{
                      QStringLiteral("incident:i1"), QStringLiteral("Incident update required"),
                      QString::fromUtf8(c.detail), *c.priority, std::nullopt,
                      QStringLiteral("Incidents"), QStringLiteral("/driver/incident/report/i1")}));
    }
}

// One request can meet several conditions but gives one task, so the order of the tests matters.
// The middle part of the id (rtw, draft or info) names the reason, which means the same request r1
// has a different task id at each stage. The due date changes with the reason too: the end of the
// absence for a return to work, the start for a draft, and none for an office response.
TEST(DriverTaskRules, AvailabilityRequestsAreTestedReturnToWorkFirstThenDraftThenOfficeResponse)
{
    using S = AvailabilityRequestStatus;
    // Meets two conditions at once, a draft and an outstanding return to work. The expected result
    // holds the return-to-work task alone, which fixes the order of the two tests.
    DriverAvailabilityRequest draftOwingReturn = request(S::draft);
    draftOwingReturn.returnToWorkRequired = true;
    DriverAvailabilityRequest returnDone = request(S::completed);
    returnDone.returnToWorkRequired = true;
    // Completion cancels the requirement although returnToWorkRequired stays true, so the rule has
    // to look at both flags.
    returnDone.returnToWorkCompleted = true;
    DriverAvailabilityRequest answered = request(S::submitted);
    // The response only triggers the task. Its text does not appear there: the expected detail is
    // the fixed sentence about more information.
    answered.officeResponse = QStringLiteral(" Which dates exactly? ");
    DriverAvailabilityRequest blankAnswer = request(S::submitted);
    // Three spaces count as no response, so the text has to be trimmed before it is tested for
    // being empty.
    blankAnswer.officeResponse = QStringLiteral("   ");
    DriverAvailabilityRequest untyped = request(S::draft);
    untyped.availabilityTypeName = QString();
    DriverAvailabilityRequest archived = request(S::draft);
    // An archive date overrides the status: the same draft without it would give a task.
    archived.archivedAt = kNow;

    const struct
    {
        const char *name;
        DriverAvailabilityRequest input;
        std::optional<DriverTask> want;
    } cases[] = {
        {"return to work owed on a draft gives only that task", draftOwingReturn,
         DriverTask{QStringLiteral("availability:rtw:r1"), QStringLiteral("Return to work"),
                    QStringLiteral("Complete your return-to-work details for this absence."),
                    P::high, kNow.addDays(5), QStringLiteral("Availability"),
                    QStringLiteral("/driver/availability")}},
        {"return to work completed", returnDone, std::nullopt},
        {"draft", request(S::draft),
         DriverTask{QStringLiteral("availability:draft:r1"), QStringLiteral("Holiday"),
                    QStringLiteral("Submit your draft availability request."), P::normal,
                    kNow.addDays(3), QStringLiteral("Availability"),
                    QStringLiteral("/driver/availability")}},
        {"draft without a type name", untyped,
         DriverTask{QStringLiteral("availability:draft:r1"), QStringLiteral("Availability request"),
                    QStringLiteral("Submit your draft availability request."), P::normal,
                    kNow.addDays(3), QStringLiteral("Availability"),
                    QStringLiteral("/driver/availability")}},
        {"submitted with an office response", answered,
         DriverTask{QStringLiteral("availability:info:r1"), QStringLiteral("Holiday"),
                    QStringLiteral("Office has requested more information."), P::high, std::nullopt,
                    QStringLiteral("Availability"), QStringLiteral("/driver/availability")}},
        {"submitted with a response of spaces only", blankAnswer, std::nullopt},
        {"submitted without a response", request(S::submitted), std::nullopt},
        {"approved", request(S::approved), std::nullopt},
        {"archived draft", archived, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Two optionals can be compared directly: an empty one equals only another empty one. That
        // is why this loop needs no presence check before the fields.
        EXPECT_EQ(DriverTaskRules::fromAvailabilityRequest(c.input), c.want);
    }
}

// The due time matters for cleaning only. With kNow at 09:00, a cleaning job due at 08:00 or
// exactly at 09:00 is high, while one due tomorrow or without a due time is normal; the limit
// itself counts as due. Run outs are high with a due date tomorrow as well as with none.
TEST(DriverTaskRules, RunOutsAreAlwaysHighAndCleaningJobsOnlyOnceDue)
{
    using K = DriverVehicleJobKind;
    DriverVehicleJob started = job(K::runOut, std::nullopt);
    // A recorded start mileage marks the run out as under way. The detail then asks for the end
    // readings instead of the start readings.
    started.startMileage = 1200;
    DriverVehicleJob named = job(K::runOut, std::nullopt);
    // A job type name takes the place of "Run out" in the title, without its outer blanks. The
    // category remains "Run out", so grouping by category does not depend on the name.
    named.jobTypeName = QStringLiteral(" Airport run ");
    DriverVehicleJob noted = job(K::cleaning, std::nullopt);
    noted.notes = QStringLiteral("  Seats too  ");
    DriverVehicleJob blankNotes = job(K::cleaning, std::nullopt);
    // Notes made of blanks must not push out the standard detail, or the task would show an empty
    // text.
    blankNotes.notes = QStringLiteral("   ");
    DriverVehicleJob done = job(K::cleaning, std::nullopt);
    done.status = DriverVehicleJobStatus::completed;

    const QString cleaningDetail
        = QStringLiteral("Office has allocated a cleaning job for this vehicle.");
    const struct
    {
        const char *name;
        DriverVehicleJob input;
        std::optional<P> priority;
        QString title;
        QString detail;
        QString category;
    } cases[] = {
        {"run out not started", job(K::runOut, kNow.addDays(1)), P::high,
         QStringLiteral("Run out \u00b7 AB12 CDE"),
         QStringLiteral("Enter start mileage, fuel and AdBlue for this run-out vehicle. This is "
                        "separate from the vehicle on your current plimsorra."),
         QStringLiteral("Run out")},
        {"run out under way", started, P::high, QStringLiteral("Run out \u00b7 AB12 CDE"),
         QStringLiteral("Enter end mileage, fuel and AdBlue when you finish this run out. This "
                        "does not change the vehicle on your current plimsorra."),
         QStringLiteral("Run out")},
        {"run out of a named type", named, P::high, QStringLiteral("Airport run \u00b7 AB12 CDE"),
         QStringLiteral("Enter start mileage, fuel and AdBlue for this run-out vehicle. This is "
                        "separate from the vehicle on your current plimsorra."),
         QStringLiteral("Run out")},
        {"cleaning due tomorrow", job(K::cleaning, kNow.addDays(1)), P::normal,
         QStringLiteral("Clean AB12 CDE"), cleaningDetail, QStringLiteral("Cleaning")},
        {"cleaning due an hour ago", job(K::cleaning, kNow.addSeconds(-3600)), P::high,
         QStringLiteral("Clean AB12 CDE"), cleaningDetail, QStringLiteral("Cleaning")},
        {"cleaning due right now", job(K::cleaning, kNow), P::high,
         QStringLiteral("Clean AB12 CDE"), cleaningDetail, QStringLiteral("Cleaning")},
        {"cleaning without a due time", job(K::cleaning, std::nullopt), P::normal,
         QStringLiteral("Clean AB12 CDE"), cleaningDetail, QStringLiteral("Cleaning")},
        {"notes replace the standard detail, trimmed", noted, P::normal,
         QStringLiteral("Clean AB12 CDE"), QStringLiteral("Seats too"), QStringLiteral("Cleaning")},
        {"blank notes do not", blankNotes, P::normal, QStringLiteral("Clean AB12 CDE"),
         cleaningDetail, QStringLiteral("Cleaning")},
        {"completed job", done, std::nullopt, {}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Passing kNow in makes the row that is due right now exact; with the running clock that
        // limit could not be hit reliably.
        const std::optional<DriverTask> task = DriverTaskRules::fromVehicleJob(c.input, kNow);
        ASSERT_EQ(task.has_value(), c.priority.has_value());
        if (!task)
            continue;
        EXPECT_EQ(task->priority, *c.priority);
        EXPECT_EQ(task->title, c.title);
        EXPECT_EQ(task->detail, c.detail);
        EXPECT_EQ(task->category, c.category);
        EXPECT_EQ(task->id, QStringLiteral("job:j1"));
        EXPECT_EQ(task->route, QStringLiteral("/driver/job/j1"));
        // The due date is handed on unchanged, including an empty one: high priority does not
        // imply that a job has a due time.
        EXPECT_EQ(task->dueAt, c.input.dueAt);
    }
}

} // namespace driver_task_rules_test
