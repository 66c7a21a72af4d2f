/*
 * Checks that bursts of realtime changes are gathered into one delayed reload, and that following,
 * switching and stopping release the feed in a fixed order. The fixture builds a refresher with a
 * 500 ms delay, a reload that notes its start time, and a factory for fake gateways. Gateway and
 * subscription write to one shared log, which also keeps the change callback that a case calls to
 * imitate a change. Time moves only by manual.advance(), and drainEvents() then lets the resumed
 * work run before the results are compared.
 */
#include "backend/debounced_realtime_refresher.h"

#include <QStringList>
#include <chrono>
#include <gtest/gtest.h>

#include "backend/realtime_gateway.h"
#include "backend/realtime_subscription.h"
#include "platform/errors/errors.h"
#include "platform/time/timer.h"
#include "support/await_task.h"
#include "support/manual_time.h"

namespace debounced_realtime_refresher_test {

using namespace std::chrono_literals;

// What the fake feed was asked to do, in order, shared by the gateway and its subscription.
struct FeedLog
{
    QStringList events;
    // Callback of the latest subscription; each new subscribe overwrites it.
    RealtimeGateway::ChangeCallback onChange;
};

class LoggedSubscription final : public RealtimeSubscription
{
public:
    explicit LoggedSubscription(std::shared_ptr<FeedLog> log)
        : m_log(std::move(log))
    { }
    QCoro::Task<> cancel() override
    {
        m_log->events.append(QStringLiteral("cancel subscription"));
        co_return;
    }

private:
    std::shared_ptr<FeedLog> m_log;
};

class FakeGateway final : public RealtimeGateway
{
public:
    explicit FakeGateway(std::shared_ptr<FeedLog> log)
        : m_log(std::move(log))
    { }
    // Logged so that a case can tell disposing from destroying and check that they come in that
    // order.
    ~FakeGateway() override { m_log->events.append(QStringLiteral("gateway destroyed")); }

    std::shared_ptr<RealtimeSubscription>
    subscribeCompanyChanges(const QString &companyId, ChangeCallback onChange,
                            const QList<RealtimeTable> &) override
    {
        m_log->events.append(QStringLiteral("subscribe ") + companyId);
        m_log->onChange = std::move(onChange);
        return std::make_shared<LoggedSubscription>(m_log);
    }
    QCoro::Task<> dispose() override
    {
        m_log->events.append(QStringLiteral("dispose gateway"));
        co_return;
    }
    void recover() { Q_EMIT refetchNeeded(); }

private:
    std::shared_ptr<FeedLog> m_log;
};

class DebouncedRealtimeRefresherTest : public ::testing::Test
{
protected:
    // Returns a refresher that already follows company-1. Its callbacks capture the fixture, so it
    // must not outlive it; the cases keep it in a local variable.
    std::unique_ptr<DebouncedRealtimeRefresher> make()
    {
        auto refresher = std::make_unique<DebouncedRealtimeRefresher>(
            QList<RealtimeTable>{RealtimeTable::attendance, RealtimeTable::alerts}, 500ms,
            [this]() -> QCoro::Task<> {
                // Noted before the wait and the throw, so a reload still running or about to fail
                // is counted as well.
                reloadsAt.append(manual.now().count());
                if (reloadTakes > 0ms)
                    co_await platform::sleepFor(reloadTakes);
                if (reloadFails)
                    throw platform::StateError(QStringLiteral("offline"));
            },
            [this] {
                auto gateway = std::make_unique<FakeGateway>(log);
                // Not owning: valid only until the refresher lets go of this gateway, and replaced
                // each time a new one is built.
                lastGateway = gateway.get();
                return gateway;
            });
        testsupport::awaitTask(refresher->follow(QStringLiteral("company-1")));
        return refresher;
    }

    void change() { log->onChange(RealtimeTable::attendance); }

    testsupport::ManualTimers manual;
    std::shared_ptr<FeedLog> log = std::make_shared<FeedLog>();
    FakeGateway *lastGateway = nullptr;
    QList<qint64> reloadsAt;
    std::chrono::milliseconds reloadTakes{0};
    bool reloadFails = false;
};

TEST_F(DebouncedRealtimeRefresherTest, ABurstOfChangesGivesOneReloadAfterTheLast)
{
    const auto refresher = make();
    // Changes fall at 0, 40 and so on up to 360 ms, and the loop leaves the clock at 400 ms. Each
    // gap is shorter than 500 ms, so each change puts the reload off again.
    for (int i = 0; i < 10; ++i) {
        change();
        manual.advance(40ms); // the last change comes at 360 ms
    }
    // 360 ms + 500 ms: nothing before, one reload then.
    manual.advance(859ms - manual.now());
    EXPECT_TRUE(reloadsAt.isEmpty());
    manual.advance(1ms);
    testsupport::drainEvents();
    EXPECT_EQ(reloadsAt, QList<qint64>({860}));
    // Two quiet seconds more show that the timer does not repeat.
    manual.advance(2s);
    EXPECT_EQ(reloadsAt.size(), 1);
}

TEST_F(DebouncedRealtimeRefresherTest, AChangeWhileASoftRefreshRunsIsDroppedNotQueued)
{
    reloadTakes = 1s;
    const auto refresher = make();
    change();
    manual.advance(500ms);
    testsupport::drainEvents();
    ASSERT_EQ(reloadsAt.size(), 1);
    EXPECT_TRUE(refresher->isSoftRefreshRunning());
    change();
    manual.advance(600ms); // its timer fires at 1000 ms, while the first still runs to 1500 ms
    testsupport::drainEvents();
    EXPECT_EQ(reloadsAt.size(), 1);
    // Moves from 1100 to 2100 ms, past the end of the first reload at 1500 ms. Had the dropped
    // change been queued, it would run here and the last count would be 3 instead of 2.
    manual.advance(1s);
    testsupport::drainEvents();
    EXPECT_FALSE(refresher->isSoftRefreshRunning());
    change();
    manual.advance(500ms);
    testsupport::drainEvents();
    EXPECT_EQ(reloadsAt.size(), 2) << "a change after the refresh ends reloads again";
}

TEST_F(DebouncedRealtimeRefresherTest, TheFeedComingBackSchedulesAReload)
{
    const auto refresher = make();
    // No row change is sent, so the reload can come only from the gateway's refetchNeeded signal.
    lastGateway->recover();
    manual.advance(500ms);
    testsupport::drainEvents();
    EXPECT_EQ(reloadsAt.size(), 1);
}

TEST_F(DebouncedRealtimeRefresherTest, AFailingSoftRefreshIsSwallowedAndClearsItsFlag)
{
    reloadFails = true;
    const auto refresher = make();
    change();
    manual.advance(500ms);
    testsupport::drainEvents();
    EXPECT_EQ(reloadsAt.size(), 1);
    // If the flag stayed set after the throw, the next change would be dropped as one made during
    // a running refresh, and the second reload would never come.
    EXPECT_FALSE(refresher->isSoftRefreshRunning());
    change();
    manual.advance(500ms);
    testsupport::drainEvents();
    EXPECT_EQ(reloadsAt.size(), 2);
}

TEST_F(DebouncedRealtimeRefresherTest, FollowingAgainOrStoppingReleasesInOrder)
{
    const auto refresher = make();
    change(); // leaves a pending timer that the teardown must cancel
    // The old feed must be released in full before the new one is subscribed, or changes of both
    // companies could arrive together.
    testsupport::awaitTask(refresher->follow(QStringLiteral("company-2")));
    EXPECT_EQ(log->events,
              QStringList({"subscribe company-1", "cancel subscription", "dispose gateway",
                           "gateway destroyed", "subscribe company-2"}));
    // Well past 500 ms, when the change made under company-1 would have reloaded.
    manual.advance(1s);
    EXPECT_TRUE(reloadsAt.isEmpty());

    log->events.clear();
    FakeGateway *gateway = lastGateway;
    testsupport::awaitTask(refresher->stop());
    EXPECT_EQ(log->events,
              QStringList({"cancel subscription", "dispose gateway", "gateway destroyed"}));
    EXPECT_FALSE(refresher->isFollowing());
    Q_UNUSED(gateway);
    // Scheduling after stop() must be harmless: a whole second, twice the delay, passes without a
    // reload.
    refresher->scheduleSoftRefresh();
    manual.advance(1s);
    EXPECT_TRUE(reloadsAt.isEmpty()) << "a stopped refresher reloads nothing";
}

} // namespace debounced_realtime_refresher_test
