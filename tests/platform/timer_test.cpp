/*
 * Checks timers, coroutine sleeps and time limits against time that a test advances by hand, plus
 * one run on real time. Two helpers feed the tests: one starts a timer that logs a name, the other
 * is a coroutine that sleeps and then returns a value. The manual-time tests create ManualTimers
 * before they start a timer or a sleep, then advance by set amounts and look at what has run.
 */
#include "platform/time/timer.h"

#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "platform/async/time_limit.h"
#include "platform/time/clock.h"
#include "support/await_task.h"
#include "support/manual_time.h"

using namespace std::chrono_literals;
using platform::Timer;

namespace {

// A timer owned by the context that notes its name in the log each time it fires.
Timer *timerLoggingTo(QObject &context, QStringList &log, const QString &name,
                      std::chrono::milliseconds interval, bool singleShot = true)
{
    auto *timer = new Timer(&context);
    timer->setSingleShot(singleShot);
    // The log is captured by reference and must outlive the timer's last firing; the name is
    // copied because the argument may be gone by then.
    QObject::connect(timer, &Timer::timeout, &context, [&log, name] { log.append(name); });
    timer->start(interval);
    return timer;
}

QCoro::Task<int> answerAfter(std::chrono::milliseconds delay, int value)
{
    co_await platform::sleepFor(delay);
    co_return value;
}

} // namespace

TEST(ManualTime, TimersFireInTheOrderTheyComeDueAndOnlyOnceTimeReachesThem)
{
    testsupport::ManualTimers manual;
    QObject context;
    QStringList log;
    Timer *last = timerLoggingTo(context, log, QStringLiteral("c"), 300ms);
    Timer *first = timerLoggingTo(context, log, QStringLiteral("a"), 100ms);
    timerLoggingTo(context, log, QStringLiteral("b"), 100ms);
    Timer *tick = timerLoggingTo(context, log, QStringLiteral("tick"), 250ms, false);

    manual.advance(99ms);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(first->isActive());

    manual.advance(1ms);
    EXPECT_EQ(log, (QStringList{"a", "b"}));
    EXPECT_FALSE(first->isActive());

    // Due at the same instant, the one started first goes first; a repeating timer comes round
    // again after each interval.
    manual.advance(400ms);
    // The advance from 100 to 500 ms passes 250 (tick), 300 (c) and 500 (tick again), the end
    // point included.
    EXPECT_EQ(log, (QStringList{"a", "b", "tick", "c", "tick"}));
    EXPECT_FALSE(last->isActive());
    EXPECT_TRUE(tick->isActive());
    EXPECT_EQ(manual.now(), 500ms);
}

TEST(ManualTime, ATimerStartedByOneThatFiresComesDueInTheSameAdvanceWithTheClockMovingAlong)
{
    platform::Clock::setFixedNow(platform::DateTime::utc(2026, 3, 2, 9, 0));
    testsupport::ManualTimers manual;
    QObject context;
    Timer follower;
    follower.setSingleShot(true);
    std::optional<platform::DateTime> followerRanAt;
    QObject::connect(&follower, &Timer::timeout, &context,
                     [&] { followerRanAt = platform::Clock::nowUtc(); });
    Timer leader;
    leader.setSingleShot(true);
    QObject::connect(&leader, &Timer::timeout, &context, [&] { follower.start(50ms); });
    leader.start(100ms);

    manual.advance(200ms);

    ASSERT_TRUE(followerRanAt);
    // The leader fires at 100 ms and starts the follower for 50 more, so the follower reads the
    // clock at 150 ms, not at the 200 ms where the advance ends.
    EXPECT_EQ(*followerRanAt, platform::DateTime::utc(2026, 3, 2, 9, 0, 0, 150));
    EXPECT_EQ(platform::Clock::nowUtc(), platform::DateTime::utc(2026, 3, 2, 9, 0, 0, 200));
}

TEST(ManualTime, AStoppedTimerOrAGoneContextRunsNothingAndTheRestStopWithManualTime)
{
    // Held in an optional so that the test can end manual time while the context and its one-hour
    // timer are still alive.
    std::optional<testsupport::ManualTimers> manual(std::in_place);
    QObject context;
    QStringList log;
    Timer *stopped = timerLoggingTo(context, log, QStringLiteral("stopped"), 100ms);
    stopped->stop();
    auto gone = std::make_unique<QObject>();
    Timer::singleShot(100ms, gone.get(), [&log] { log.append(QStringLiteral("gone")); });
    // Destroying the context before the 100 ms are up cancels the call.
    gone.reset();
    Timer::singleShot(100ms, &context, [&log] { log.append(QStringLiteral("kept")); });
    Timer *waiting = timerLoggingTo(context, log, QStringLiteral("waiting"), 1h);

    manual->advance(100ms);
    EXPECT_EQ(log, QStringList{"kept"});

    manual.reset();
    EXPECT_FALSE(waiting->isActive());
}

TEST(ManualTime, ASleepAndATimeLimitEndOnlyWhenTimeIsAdvancedPastThem)
{
    testsupport::ManualTimers manual;
    // A QCoro task starts running when it is created, so both delays count from 0 ms: the sleep
    // ends at 2,000 ms and the limit at 5,000 ms, reached as 2,000 + 2,999 + 1.
    QCoro::Task<int> sleeping = answerAfter(2s, 7);
    QCoro::Task<std::optional<int>> limited = platform::withTimeLimit(answerAfter(1h, 8), 5s);

    manual.advance(1999ms);
    EXPECT_FALSE(sleeping.isReady());
    manual.advance(1ms);
    ASSERT_TRUE(sleeping.isReady());
    EXPECT_EQ(testsupport::awaitTask(std::move(sleeping)), 7);

    manual.advance(2999ms);
    EXPECT_FALSE(limited.isReady());
    manual.advance(1ms);
    ASSERT_TRUE(limited.isReady());
    EXPECT_EQ(testsupport::awaitTask(std::move(limited)), std::nullopt);
    // The task that ran over still runs to its end.
    manual.advance(1h);
}

TEST(ManualTime, AZeroDelayIsTheNextTurnOfTheLoopNotATime)
{
    testsupport::ManualTimers manual;
    QObject context;
    bool ran = false;
    Timer::singleShot(0ms, &context, [&ran] { ran = true; });
    // Turning the event loop is enough to run the callback; nothing advances manual time, which
    // stays at 0 ms.
    EXPECT_TRUE(testsupport::pumpUntil([&ran] { return ran; }));
    EXPECT_EQ(manual.now(), 0ms);
}

TEST(Timer, WithoutManualTimeItRunsOnRealTime)
{
    QObject context;
    QStringList log;
    Timer *timer = timerLoggingTo(context, log, QStringLiteral("real"), 1ms);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(testsupport::pumpUntil([&log] { return !log.isEmpty(); }));
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(testsupport::awaitTask(answerAfter(1ms, 3)), 3);
}
