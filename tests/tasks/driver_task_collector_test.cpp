/*
 * Checks how DriverTaskCollector merges the answers of several asynchronous sources into one
 * ordered list, and how DriverTaskBadgeStore keeps a count of them when refreshes overlap or fail.
 * Small builders make the records, and everySource() puts one behind each source. Gates are
 * stopped timers that hold an answer back: the order in which a test starts them decides which
 * read ends first.
 */
#include "tasks/driver_task_badge_store.h"
#include "tasks/driver_task_collector.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "platform/errors/errors.h"
#include "support/await_task.h"
#include "support/timer_gate.h"

namespace driver_task_collector_test {

namespace {

using platform::DateTime;
using testsupport::awaitTask;
using testsupport::pumpUntil;

// Expiry, start and attendance times below are offsets from this instant, and everySource() hands
// it to the collector as its clock, so a due date keeps its distance from now.
const DateTime kNow = DateTime::utc(2026, 12, 15, 9, 0);

// Holds a source's answer back until the test opens it; a null gate answers at once.
template <typename T> QCoro::Task<T> answerWhenOpened(T records, std::shared_ptr<QTimer> gate)
{
    // Without a gate the coroutine finishes inside the call that made it. Both parameters live in
    // the coroutine's frame, so the timer outlasts the wait even if the lambda that passed it is
    // gone.
    if (gate)
        co_await testsupport::nextTimeout(gate.get());
    co_return records;
}

// Needs a real gate, as the failure has to come after a suspension. T cannot be deduced from the
// argument, so the caller names it.
template <typename T> QCoro::Task<T> failWhenOpened(std::shared_ptr<QTimer> gate)
{
    co_await testsupport::nextTimeout(gate.get());
    throw platform::StateError(QStringLiteral("Network error."));
}

std::shared_ptr<QTimer> closedGate()
{
    // Nothing waiting on the gate goes on until start() is called; it then fires once, from the
    // event loop. The waiting coroutine has to be connected by then, since a timeout without a
    // listener is lost.
    auto gate = std::make_shared<QTimer>();
    gate->setSingleShot(true);
    gate->setInterval(0);
    return gate;
}

Announcement announcement(const char *id, AnnouncementSeverity severity, const char *title)
{
    Announcement a;
    a.id = QString::fromLatin1(id);
    a.requiresAcknowledgement = true;
    a.severity = severity;
    a.title = QString::fromLatin1(title);
    return a;
}

DriverDocumentItem document(const char *id, const char *title,
                            std::optional<DateTime> expiresAt = std::nullopt)
{
    DriverDocumentItem item;
    item.document.id = QString::fromLatin1(id);
    item.document.title = QString::fromLatin1(title);
    item.document.requiresAcknowledgement = true;
    item.document.expiresAt = expiresAt;
    return item;
}

DriverComplianceRecord missingRecord(const char *id)
{
    DriverComplianceRecord record;
    record.id = QString::fromLatin1(id);
    record.status = ComplianceRecordStatus::missing;
    return record;
}

// Only the id is set; the rest keeps the default values of Incident.
Incident draftIncident(const char *id)
{
    Incident incident;
    incident.id = QString::fromLatin1(id);
    return incident;
}

DriverVehicleJob runOut(const char *id)
{
    DriverVehicleJob job;
    job.id = QString::fromLatin1(id);
    job.kind = DriverVehicleJobKind::runOut;
    job.vehicleRegistration = QStringLiteral("AB12 CDE");
    return job;
}

// One record from every source, each answering at once.
DriverTaskSources everySource()
{
    // Seven readers and the clock. Each reader yields one task with an id of its own, so a test
    // can tell from d1 or j1 which source answered.
    DriverTaskSources sources;
    sources.announcements = [] {
        return answerWhenOpened(
            QList<Announcement>{announcement("a1", AnnouncementSeverity::critical, "Road closed")},
            nullptr);
    };
    sources.documents = [] {
        return answerWhenOpened(
            QList<DriverDocumentItem>{document("d1", "Handbook", kNow.addDays(3))}, nullptr);
    };
    sources.compliance = [] {
        return answerWhenOpened(QList<DriverComplianceRecord>{missingRecord("c1")}, nullptr);
    };
    sources.incidents
        = [] { return answerWhenOpened(QList<Incident>{draftIncident("i1")}, nullptr); };
    sources.availability = [] {
        DriverAvailabilityRequest draft;
        draft.id = QStringLiteral("r1");
        draft.startAt = kNow.addDays(1);
        return answerWhenOpened(QList<DriverAvailabilityRequest>{draft}, nullptr);
    };
    // This source answers a route instead of a list: a value becomes the single task
    // plimsorra:today, and nullopt becomes none.
    sources.plimsorraCheck = [] {
        return answerWhenOpened(std::optional<QString>(QStringLiteral("/driver/select-vehicle")),
                                nullptr);
    };
    sources.vehicleJobs
        = [] { return answerWhenOpened(QList<DriverVehicleJob>{runOut("j1")}, nullptr); };
    sources.now = [] { return kNow; };
    return sources;
}

// Keeps the order of the tasks, so comparing the result checks the sorting as well as the content.
QStringList idsOf(const QList<DriverTask> &tasks)
{
    QStringList ids;
    for (const DriverTask &task : tasks)
        ids.append(task.id);
    return ids;
}

// Sources whose compliance read answers the first collection through the first gate and every
// later one through the second: the first answers firstRecords, the later ones laterRecords.
DriverTaskSources twoGatedComplianceReads(std::shared_ptr<QTimer> firstGate,
                                          std::shared_ptr<QTimer> secondGate,
                                          QList<DriverComplianceRecord> firstRecords,
                                          QList<DriverComplianceRecord> laterRecords)
{
    // The counter is shared because the lambda may be copied along with the sources; with a
    // counter in each copy, two reads could both take themselves for the first.
    auto calls = std::make_shared<int>(0);
    DriverTaskSources sources;
    sources.compliance = [calls, firstGate, secondGate, firstRecords, laterRecords] {
        // Compares the value before the increment: the first call sees 0 and gets firstRecords
        // behind firstGate, the second sees 1 and gets laterRecords behind secondGate.
        const bool first = (*calls)++ == 0;
        return answerWhenOpened(first ? firstRecords : laterRecords,
                                first ? firstGate : secondGate);
    };
    return sources;
}
} // namespace

TEST(DriverTaskCollector, GathersEverySourceByPriorityThenDueTimeThenTitle)
{
    const QList<DriverTask> tasks = awaitTask(DriverTaskCollector(everySource()).collect());
    // Among the normal tasks r1 starts one day after kNow and d1 expires after three, so r1 leads,
    // and i1 has no date. The high ones are not in the order of their ids, because the title
    // decides.
    EXPECT_EQ(idsOf(tasks),
              (QStringList{
                  // critical
                  QStringLiteral("announcement:a1"),
                  // high, none due: by title
                  QStringLiteral("plimsorra:today"),
                  QStringLiteral("compliance:c1"),
                  QStringLiteral("job:j1"),
                  // normal: due first, then the undated one
                  QStringLiteral("availability:draft:r1"),
                  QStringLiteral("document:d1"),
                  QStringLiteral("incident:i1"),
              }));
}

TEST(DriverTaskCollector, AKnownDayAndKnownOpenJobsStandForTheirSourcesWhichAreNotAsked)
{
    // The two replaced sources count their calls and answer nothing, so the job and the check
    // found below can come only from the known reads.
    auto asked = std::make_shared<int>(0);
    DriverTaskSources sources = everySource();
    sources.plimsorraCheck = [asked] {
        ++*asked;
        return answerWhenOpened(std::optional<QString>(), nullptr);
    };
    sources.vehicleJobs = [asked] {
        ++*asked;
        return answerWhenOpened(QList<DriverVehicleJob>{}, nullptr);
    };
    // Clocked in to a shift of a workplace that asks for the check, with no vehicle yet.
    DriverTaskKnownReads known;
    // The check is due because three things hold together: the company requires it, the attendance
    // names today's shift s1, and that attendance began an hour before kNow without an end.
    known.day.emplace();
    known.day->company.requireWalkaroundForShift = true;
    Shift shift;
    shift.id = QStringLiteral("s1");
    known.day->today = {shift};
    AttendanceRecord record;
    record.shiftId = QStringLiteral("s1");
    record.actualStart = kNow.addSeconds(-3600);
    known.day->attendance = {record};
    known.openJobs = QList<DriverVehicleJob>{runOut("j2")};

    const QList<DriverTask> tasks
        = awaitTask(DriverTaskCollector(sources).withKnown(known).collect());
    EXPECT_EQ(*asked, 0);
    const QStringList ids = idsOf(tasks);
    EXPECT_TRUE(ids.contains(QStringLiteral("job:j2")));
    EXPECT_FALSE(ids.contains(QStringLiteral("job:j1")));
    ASSERT_TRUE(ids.contains(QStringLiteral("plimsorra:today")));
    // Compared with the rule's own result, so the test does not tie itself to a path. value_or()
    // only makes the types match; that a route exists is checked separately below.
    EXPECT_EQ(tasks.at(ids.indexOf(QStringLiteral("plimsorra:today"))).route,
              DriverTaskRules::plimsorraRouteOf(*known.day).value_or(QString()));
    EXPECT_TRUE(DriverTaskRules::plimsorraRouteOf(*known.day).has_value());

    // Clocked out, or of a workplace that does not ask for it, the day asks for no check.
    known.day->attendance.first().actualEnd = kNow;
    EXPECT_FALSE(DriverTaskRules::plimsorraRouteOf(*known.day).has_value());
    // The end is taken back before the company's flag is cleared, so the next nullopt is due to
    // the flag alone.
    known.day->attendance.first().actualEnd.reset();
    known.day->company.requireWalkaroundForShift = false;
    EXPECT_FALSE(DriverTaskRules::plimsorraRouteOf(*known.day).has_value());
}

TEST(DriverTaskCollector, AFailingSourceLosesOnlyItsOwnTasks)
{
    const struct
    {
        const char *name;
        std::function<QCoro::Task<QList<DriverDocumentItem>>()> documents;
    } cases[] = {
        {"fails before answering a task",
         []() -> QCoro::Task<QList<DriverDocumentItem>> {
             // With no co_await or co_return this lambda is not a coroutine: the exception leaves
             // the call itself, before there is a task to await. Guarding only the await would let
             // it through.
             throw platform::StateError(QStringLiteral("Supabase client requested early."));
         }},
        {"fails while waiting",
         [] {
             auto gate = closedGate();
             // Starting the gate before anyone waits works here: it can fire only from the event
             // loop, and failWhenOpened() connects to it within this same call.
             gate->start();
             return failWhenOpened<QList<DriverDocumentItem>>(gate);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DriverTaskSources sources = everySource();
        sources.documents = c.documents;
        const QStringList ids = idsOf(awaitTask(DriverTaskCollector(sources).collect()));
        // Seven tasks less d1 leaves six.
        EXPECT_EQ(ids.size(), 6);
        EXPECT_FALSE(ids.contains(QStringLiteral("document:d1")));
        EXPECT_TRUE(ids.contains(QStringLiteral("incident:i1")));
    }
}

TEST(DriverTaskCollector, ARecordListedTwiceKeepsItsFirstTask)
{
    DriverTaskSources sources;
    // The severities differ on purpose: the critical copy would sort ahead of the info one, so
    // finding "First" shows that the listing order decides which is kept, not the priority.
    sources.announcements = [] {
        return answerWhenOpened(
            QList<Announcement>{announcement("a1", AnnouncementSeverity::info, "First"),
                                announcement("a1", AnnouncementSeverity::critical, "Second")},
            nullptr);
    };
    const QList<DriverTask> tasks = awaitTask(DriverTaskCollector(sources).collect());
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks.front().title, QStringLiteral("First"));
}

TEST(DriverTaskCollector, AllSourcesAreAskedBeforeAnyHasAnswered)
{
    auto gate = closedGate();
    auto asked = std::make_shared<int>(0);
    DriverTaskSources sources = everySource();
    // Counts at the call, before the wait. With all sources behind one gate, a collector that
    // awaited each before asking the next would stop with asked at 1.
    const auto held = [gate, asked](auto records) {
        ++*asked;
        return answerWhenOpened(records, gate);
    };
    sources.announcements = [held] { return held(QList<Announcement>()); };
    sources.documents = [held] { return held(QList<DriverDocumentItem>()); };
    sources.compliance = [held] { return held(QList<DriverComplianceRecord>()); };
    sources.incidents = [held] { return held(QList<Incident>()); };
    sources.availability = [held] { return held(QList<DriverAvailabilityRequest>()); };
    sources.plimsorraCheck = [held] { return held(std::optional<QString>()); };
    sources.vehicleJobs = [held] { return held(QList<DriverVehicleJob>{runOut("j1")}); };

    const DriverTaskCollector collector(sources);
    std::optional<QList<DriverTask>> result;
    // The collector and the result pointer are parameters, not captures: the lambda is a
    // temporary, gone when the coroutine resumes, and captures would go with it, while parameters
    // stay in the coroutine's frame.
    auto collecting
        = [](DriverTaskCollector c, std::optional<QList<DriverTask>> *into) -> QCoro::Task<> {
        *into = co_await c.collect();
    }(collector, &result);
    // A QCoro task runs as soon as it is called, up to its first suspension, so the sources have
    // been asked without a turn of the event loop.
    EXPECT_EQ(*asked, 7);
    EXPECT_FALSE(result.has_value());
    // One timeout releases all seven answers, as each waits on the same timer.
    gate->start();
    ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }));
    EXPECT_EQ(idsOf(*result), QStringList{QStringLiteral("job:j1")});
}

TEST(DriverTaskBadgeStore, AnOlderRefreshFinishingAfterANewerOneKeepsTheNewerCount)
{
    // The first collection answers three tasks, the second one; the first is let go last.
    auto firstGate = closedGate();
    auto secondGate = closedGate();
    DriverTaskBadgeStore store{DriverTaskCollector(twoGatedComplianceReads(
        firstGate, secondGate, {missingRecord("c1"), missingRecord("c2"), missingRecord("c3")},
        {missingRecord("c1")}))};
    QList<int> notified;
    QObject::connect(&store, &DriverTaskBadgeStore::countChanged,
                     [&notified](int count) { notified.append(count); });

    // The order of these calls hands out the gates: the older refresh reads three records behind
    // firstGate, the newer one record behind secondGate.
    QCoro::Task<> older = store.refresh();
    QCoro::Task<> newer = store.refresh();
    secondGate->start();
    ASSERT_TRUE(pumpUntil([&] { return newer.isReady(); }));
    EXPECT_EQ(store.count(), 1);
    firstGate->start();
    ASSERT_TRUE(pumpUntil([&] { return older.isReady(); }));
    EXPECT_EQ(store.count(), 1);
    // A single entry shows that the late result of three was not announced even for a moment.
    EXPECT_EQ(notified, QList<int>{1});
}

TEST(DriverTaskBadgeStore, TheStoreIsRefreshingUntilItsOldestCollectionHasEnded)
{
    // The newer collection ends first; the older one, whose count is no longer wanted, still
    // reads until its gate opens.
    auto firstGate = closedGate();
    auto secondGate = closedGate();
    DriverTaskBadgeStore store{DriverTaskCollector(twoGatedComplianceReads(
        firstGate, secondGate, {missingRecord("c1")}, {missingRecord("c1")}))};
    EXPECT_FALSE(store.isRefreshing());
    QCoro::Task<> older = store.refresh();
    QCoro::Task<> newer = store.refresh();
    EXPECT_TRUE(store.isRefreshing());
    secondGate->start();
    ASSERT_TRUE(pumpUntil([&] { return newer.isReady(); }));
    // A plain flag cleared by whichever refresh ends first would already be false here.
    EXPECT_TRUE(store.isRefreshing()) << "the older collection still reads";
    firstGate->start();
    ASSERT_TRUE(pumpUntil([&] { return older.isReady(); }));
    EXPECT_FALSE(store.isRefreshing());
}

TEST(DriverTaskBadgeStore, SetCountNotifiesOnlyWhenTheCountChanges)
{
    DriverTaskBadgeStore store{DriverTaskCollector(DriverTaskSources())};
    QList<int> notified;
    QObject::connect(&store, &DriverTaskBadgeStore::countChanged,
                     [&notified](int count) { notified.append(count); });
    // A new store counts 0, so this first call changes nothing. Then 4 notifies, the repeated 4
    // does not, and the return to 0 does, which gives {4, 0}.
    store.setCount(0);
    store.setCount(4);
    store.setCount(4);
    store.setCount(0);
    EXPECT_EQ(notified, (QList<int>{4, 0}));
    EXPECT_FALSE(store.hasOpenTasks());
}

TEST(DriverTaskBadgeStore, ARefreshWithEverySourceFailingCountsNoTasks)
{
    DriverTaskSources failing;
    // The only source set, so its failure leaves nothing to count. It throws from the call itself,
    // without returning a task.
    failing.documents = []() -> QCoro::Task<QList<DriverDocumentItem>> {
        throw platform::StateError(QStringLiteral("offline"));
    };
    DriverTaskBadgeStore store{DriverTaskCollector(failing)};
    // Starting from 3 gives the final zero its meaning: a store that kept its old count after a
    // failure would still say 3.
    store.setCount(3);
    awaitTask(store.refresh());
    EXPECT_EQ(store.count(), 0);
}

} // namespace driver_task_collector_test
