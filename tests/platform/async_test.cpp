/*
 * Runs coroutines to an outcome in two ways: awaitTask drives one to its end and returns or
 * rethrows what came out, while runDetached lets it go and hands a failure to the installed
 * handler. The small coroutines below supply the outcomes, some after a suspension and one before
 * it. The fixture's handler writes into a shared record, which tests inspect after pumping events
 * until something changes.
 */
#include "platform/async/detached.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include "platform/errors/errors.h"
#include "support/await_task.h"

using namespace std::chrono_literals;

namespace {

QCoro::Task<> sleep(std::chrono::milliseconds ms)
{
    // Lives in the coroutine frame, so it survives the suspension; events must be processed for
    // its timeout to resume the task.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

QCoro::Task<int> answerLater(int value)
{
    co_await sleep(5ms);
    co_return value;
}

QCoro::Task<int> failLater(QString message)
{
    co_await sleep(5ms);
    throw platform::StateError(message);
}

QCoro::Task<> failNow()
{
    throw platform::StateError(QStringLiteral("at once"));
    // Never reached, but it makes this function a coroutine. Without it the exception would leave
    // the call itself, before awaitTask or runDetached had a task.
    co_return;
}

QCoro::Task<> markLater(std::shared_ptr<bool> done)
{
    co_await sleep(5ms);
    *done = true;
}

struct Captured
{
    int calls = 0;
    QString context;
    QString text;
};

class DetachedTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The handler owns a share of the record, so a late report still has somewhere to write.
        platform::setDetachedFailureHandler(
            [captured = m_captured](std::exception_ptr error, const QString &context) {
                ++captured->calls;
                captured->context = context;
                captured->text = platform::textFormOf(error);
            });
    }
    void TearDown() override { platform::setDetachedFailureHandler({}); }

    std::shared_ptr<Captured> m_captured = std::make_shared<Captured>();
};

} // namespace

TEST(AwaitTask, ReturnsTheValueOfATaskThatSuspends)
{
    EXPECT_EQ(testsupport::awaitTask(answerLater(7)), 7);
}

TEST(AwaitTask, RethrowsWhatTheTaskThrew)
{
    try {
        testsupport::awaitTask(failLater(QStringLiteral("Shift not found.")));
        FAIL() << "no exception";
    } catch (const platform::StateError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Shift not found."));
    }
    EXPECT_THROW(testsupport::awaitTask(failNow()), platform::StateError);
}

TEST(AwaitTask, GivesUpOnATaskThatNeverFinishes)
{
    EXPECT_THROW(testsupport::awaitTask(sleep(10s), 50ms), std::runtime_error);
}

TEST_F(DetachedTest, RoutesAFailureAfterSuspensionToTheHandlerWithItsContext)
{
    // The closure dies with this statement while its coroutine is still suspended, so it must not
    // capture anything.
    platform::runDetached([]() -> QCoro::Task<> { co_await failLater(QStringLiteral("late")); }(),
                          QStringLiteral("refresh dashboard"));
    EXPECT_EQ(m_captured->calls, 0); // still running
    ASSERT_TRUE(testsupport::pumpUntil([this] { return m_captured->calls > 0; }));
    EXPECT_EQ(m_captured->calls, 1);
    EXPECT_EQ(m_captured->context, QStringLiteral("refresh dashboard"));
    EXPECT_EQ(m_captured->text, QStringLiteral("Bad state: late"));
}

TEST_F(DetachedTest, RoutesAFailureBeforeAnySuspension)
{
    platform::runDetached(failNow(), QStringLiteral("save"));
    EXPECT_EQ(m_captured->calls, 1);
    EXPECT_EQ(m_captured->text, QStringLiteral("Bad state: at once"));
}

TEST_F(DetachedTest, ATaskThatSucceedsRunsToItsEndWithoutReporting)
{
    auto done = std::make_shared<bool>(false);
    platform::runDetached(markLater(done));
    ASSERT_TRUE(testsupport::pumpUntil([done] { return *done; }));
    // The flag is set before the coroutine ends; pumping on gives an unwanted report time to
    // arrive.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    EXPECT_EQ(m_captured->calls, 0);
}

TEST(Detached, AFailingHandlerOrNoHandlerTakesNothingDown)
{
    platform::setDetachedFailureHandler(
        [](std::exception_ptr, const QString &) { throw std::runtime_error("handler broke"); });
    EXPECT_NO_THROW(platform::runDetached(failNow()));
    platform::setDetachedFailureHandler({});
    EXPECT_NO_THROW(platform::runDetached(failNow()));
}
