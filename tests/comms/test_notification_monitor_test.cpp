#include "comms/test_notification_monitor.h"

#include <QList>
#include <gtest/gtest.h>
#include <memory>

#include "platform/errors/errors.h"
#include "support/await_task.h"
#include "support/expect_error.h"

namespace test_notification_monitor_test {

using namespace std::chrono_literals;
using testsupport::awaitTask;

// One status read: its answer, how long the backend takes, and what happens meanwhile.
struct ReadStep
{
    NotificationDeliveryStatus status = NotificationDeliveryStatus::queued;
    const char *failureMessage = nullptr;
    std::chrono::milliseconds takes{0};
    bool fails = false;
    // The page starts a newer test (or closes) while this read is out.
    bool staleDuring = false;
};

// A monitor on a clock that moves only when the monitor waits or a read takes time.
struct MonitorRun
{
    platform::DateTime start = platform::DateTime::utc(2026, 12, 16, 9);
    platform::DateTime now = start;
    QList<ReadStep> script;
    QList<qint64> readsAtMs;
    QList<NotificationTestStatus> reports;
    bool current = true;
    // Turns the check false once this many statuses have been reported.
    int staleAfterReports = -1;
    // Turns the check false when a wait reaches this instant (ms after the start).
    qint64 staleAtMs = -1;

    void pass(std::chrono::milliseconds span)
    {
        now = now.addMicroseconds(std::chrono::microseconds(span).count());
    }
};

QCoro::Task<> monitorTestWait(std::shared_ptr<MonitorRun> run, std::chrono::milliseconds delay)
{
    run->pass(delay);
    if (run->staleAtMs >= 0 && run->now.microsecondsSince(run->start) / 1000 >= run->staleAtMs)
        run->current = false;
    co_return;
}

QCoro::Task<NotificationTestStatus> monitorTestRead(std::shared_ptr<MonitorRun> run,
                                                    NotificationChannel channel, QString outboxId)
{
    EXPECT_EQ(channel, NotificationChannel::sms);
    EXPECT_EQ(outboxId, "outbox-7");
    run->readsAtMs.append(run->now.microsecondsSince(run->start) / 1000);
    // Past the script the message stays queued.
    const ReadStep step = run->readsAtMs.size() <= run->script.size()
        ? run->script.at(run->readsAtMs.size() - 1)
        : ReadStep{};
    run->pass(step.takes);
    if (step.staleDuring)
        run->current = false;
    if (step.fails)
        throw platform::StateError(QStringLiteral("Status unavailable."));
    NotificationTestStatus status;
    status.status = step.status;
    if (step.failureMessage)
        status.failureMessage = QString::fromUtf8(step.failureMessage);
    co_return status;
}

// Runs one monitoring to its end; the failure it ended with, if any.
QString runMonitor(const std::shared_ptr<MonitorRun> &run,
                   std::chrono::milliseconds limit = TestNotificationMonitor::defaultLimit)
{
    TestNotificationMonitor::Options options;
    options.read = [run](NotificationChannel channel, QString outboxId) {
        return monitorTestRead(run, channel, std::move(outboxId));
    };
    options.limit = limit;
    options.now = [run] { return run->now; };
    options.wait = [run](std::chrono::milliseconds delay) { return monitorTestWait(run, delay); };
    const TestNotificationMonitor monitor(std::move(options));
    QCoro::Task<> task = monitor.monitor(
        NotificationChannel::sms,
        [run](NotificationTestStatus status) {
            run->reports.append(std::move(status));
            if (run->reports.size() == run->staleAfterReports)
                run->current = false;
        },
        QStringLiteral("outbox-7"), [run] { return run->current; });
    const QString failure = testsupport::stateFailureText([&task] { awaitTask(std::move(task)); });
    return failure == QLatin1String("<no failure>") ? QString() : failure;
}

// "Queued", "Sent", "Failed: why", "Still queued": what the page would show, in order.
QStringList reportWords(const QList<NotificationTestStatus> &reports)
{
    QStringList words;
    for (const NotificationTestStatus &report : reports) {
        switch (report.status) {
        case NotificationDeliveryStatus::queued:
            words.append(report.failureMessage ? QStringLiteral("Queued: ") + *report.failureMessage
                                               : QStringLiteral("Queued"));
            break;
        case NotificationDeliveryStatus::sent:
            words.append(QStringLiteral("Sent"));
            break;
        case NotificationDeliveryStatus::failed:
            words.append(QStringLiteral("Failed: ") + report.failureMessage.value_or(QString()));
            break;
        case NotificationDeliveryStatus::stillQueued:
            words.append(QStringLiteral("Still queued"));
            break;
        }
    }
    return words;
}

TEST(TestNotificationMonitor, PollsEveryIntervalUntilAFinalStatusOrTheLimit)
{
    using S = NotificationDeliveryStatus;
    const struct
    {
        const char *name;
        QList<ReadStep> script;
        std::chrono::milliseconds limit;
        QList<qint64> readsAtMs;
        QStringList reports;
    } cases[] = {
        {"sent on the third read",
         {{}, {}, {S::sent}},
         30s,
         {1500, 3000, 4500},
         {"Queued", "Queued", "Queued", "Sent"}},
        {"failed ends it with the reason",
         {{S::failed, "Mailbox full"}},
         30s,
         {1500},
         {"Queued", "Failed: Mailbox full"}},
        {"still_queued from the backend is shown and polling goes on",
         {{S::stillQueued}, {S::sent}},
         30s,
         {1500, 3000},
         {"Queued", "Still queued", "Sent"}},
        {"a read that starts before the limit is reported before the limit's status",
         {{}, {S::queued, "slow read", 2000ms}},
         4s,
         {1500, 3000},
         {"Queued", "Queued", "Queued: slow read", "Still queued"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto run = std::make_shared<MonitorRun>();
        run->script = c.script;
        EXPECT_EQ(runMonitor(run, c.limit), QString());
        EXPECT_EQ(run->readsAtMs, c.readsAtMs);
        EXPECT_EQ(reportWords(run->reports), c.reports);
    }
}

TEST(TestNotificationMonitor, AMessageNeverFinalIsReadTwentyTimesInThirtySecondsThenStillQueued)
{
    auto run = std::make_shared<MonitorRun>();
    EXPECT_EQ(runMonitor(run), QString());
    ASSERT_EQ(run->readsAtMs.size(), 20);
    EXPECT_EQ(run->readsAtMs.front(), 1500);
    EXPECT_EQ(run->readsAtMs.back(), 30'000);
    ASSERT_EQ(run->reports.size(), 22);
    EXPECT_EQ(run->reports.front(), NotificationTestStatus::queued());
    EXPECT_EQ(run->reports.back(), NotificationTestStatus::stillQueued());
}

TEST(TestNotificationMonitor, AStaleCheckEndsSilently)
{
    const struct
    {
        const char *name;
        QList<ReadStep> script;
        int staleAfterReports;
        qint64 staleAtMs;
        QList<qint64> readsAtMs;
        QStringList reports;
    } cases[] = {
        {"stale during the wait: no read", {}, -1, 3000, {1500}, {"Queued", "Queued"}},
        {"stale while the read is out: its answer is dropped",
         {{}, {NotificationDeliveryStatus::sent, nullptr, 0ms, false, true}},
         -1,
         -1,
         {1500, 3000},
         {"Queued", "Queued"}},
        {"stale after a report: no further read", {}, 2, -1, {1500}, {"Queued", "Queued"}},
        {"stale before the first wait", {}, 1, -1, {}, {"Queued"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto run = std::make_shared<MonitorRun>();
        run->script = c.script;
        run->staleAfterReports = c.staleAfterReports;
        run->staleAtMs = c.staleAtMs;
        EXPECT_EQ(runMonitor(run), QString());
        EXPECT_EQ(run->readsAtMs, c.readsAtMs);
        EXPECT_EQ(reportWords(run->reports), c.reports);
    }
}

TEST(TestNotificationMonitor, AFailedReadEndsTheMonitoringWithItsFailure)
{
    auto run = std::make_shared<MonitorRun>();
    run->script = {{}, {NotificationDeliveryStatus::queued, nullptr, 0ms, true}};
    EXPECT_EQ(runMonitor(run), "Status unavailable.");
    EXPECT_EQ(run->readsAtMs, (QList<qint64>{1500, 3000}));
    EXPECT_EQ(reportWords(run->reports), (QStringList{"Queued", "Queued"}));
}

} // namespace test_notification_monitor_test
