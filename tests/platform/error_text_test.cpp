/*
 * Checks the text an error gives to callers and to the log. The first test reads what() again and
 * again, from one thread and then from eight, and compares the pointers themselves. The second
 * sends a failing task through runDetached and searches the lines that Qt's message handler
 * received. That handler is a plain function and can capture nothing, so it reaches the test's
 * local list through a file-wide pointer.
 */
#include <QStringList>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "support/await_task.h"

namespace {

// Null while no test is capturing; captureMessage then drops the line.
QStringList *capturedLines = nullptr;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (capturedLines)
        capturedLines->append(message);
}

QCoro::Task<> failWith(platform::RestError error)
{
    throw error;
    // Not reached, but a co_ keyword in the body is what makes this a coroutine, so the exception
    // ends up in the task and not in the caller.
    co_return;
}

} // namespace

TEST(ErrorText, WhatIsMadeOnceAndStaysTheSameForEveryCallerAndThread)
{
    const platform::RestError error(QStringLiteral("duplicate key"), QStringLiteral("23505"));
    const char *first = error.what();
    EXPECT_EQ(error.what(), first);
    EXPECT_STREQ(first, error.textForm().toUtf8().constData());

    const platform::StateError shared(QStringLiteral("Bad state for every thread"));
    // Sized before the threads start: each one writes its own slot, so no lock is needed, and join
    // makes the writes visible to the loop below.
    std::vector<const char *> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = shared.what(); });
    for (std::thread &thread : threads)
        thread.join();
    for (const char *text : seen)
        EXPECT_EQ(text, seen.front());

    // A copy has its own text, so a copy sliced to the base never changes the original's.
    const platform::Error sliced = error;
    EXPECT_STREQ(sliced.what(), "duplicate key");
    EXPECT_EQ(error.what(), first);
}

TEST(ErrorText, LogsNameTheKindCodeAndStatusButNeverTheDetails)
{
    const platform::RestError rest(QStringLiteral("Key (email)=(jo@example.com) exists"),
                                   QStringLiteral("23505"),
                                   QStringLiteral("Key (email)=(jo@example.com) already exists."),
                                   QStringLiteral("use another e-mail"), 409);
    const QString summary = platform::logSummaryOf(rest);
    EXPECT_TRUE(summary.contains(QLatin1String("23505")));
    EXPECT_TRUE(summary.contains(QLatin1String("409")));
    EXPECT_FALSE(summary.contains(QLatin1String("example.com")));
    EXPECT_FALSE(summary.contains(QLatin1String("another")));

    QStringList lines;
    capturedLines = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    platform::setDetachedFailureHandler({});
    platform::runDetached(failWith(rest), QStringLiteral("saving a member"));
    testsupport::pumpUntil([&] { return !lines.isEmpty(); });
    // Undone before the assertions, because a failing ASSERT returns at once and would leave the
    // handler writing to a list that no longer exists.
    qInstallMessageHandler(previous);
    capturedLines = nullptr;

    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.join('\n').contains(QLatin1String("23505")));
    EXPECT_FALSE(lines.join('\n').contains(QLatin1String("example.com")));
}
