/*
 * Checks which of several overlapping list loads may reach the screen. A scripted stream answers
 * each fetch() from a prepared list, with a delay or a failure if asked, and records what the base
 * class delivers or reports. listen() makes the first load and each requestRefresh() starts
 * another; delays end only when a case advances the manual clock, so a case decides which load
 * finishes last.
 */
#include "backend/realtime_list_stream.h"

#include <QStringList>
#include <chrono>
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/time/timer.h"
#include "support/await_task.h"
#include "support/manual_time.h"

namespace {

using namespace std::chrono_literals;

struct ScriptedLoad
{
    QString value;
    std::chrono::milliseconds delay{0};
    bool fails = false;
};

// Answers each load from the script in order; follows no feed, so only refresh requests reload.
class ScriptedListStream final : public RealtimeListStream
{
public:
    ScriptedListStream(ListRefreshSignals &refresh, QList<ScriptedLoad> script)
        : RealtimeListStream({RealtimeTable::alerts}, refresh, QStringLiteral("Scripted reload"),
                             nullptr)
        , m_script(std::move(script))
    { }

    QStringList delivered;
    QStringList failures;

private:
    QCoro::Task<Delivery> fetch() override
    {
        // The index moves on before the wait, so overlapping loads take different entries. A load
        // beyond the script yields "extra", which shows up in the delivered list instead of
        // passing unseen.
        const ScriptedLoad load = m_script.value(m_calls++, ScriptedLoad{QStringLiteral("extra")});
        if (load.delay > 0ms)
            co_await platform::sleepFor(load.delay);
        if (load.fails)
            throw platform::StateError(QStringLiteral("Could not load the list."));
        const QString value = load.value;
        // Hands back a function instead of appending at once: the base class runs it only if the
        // result is still wanted, which is how an outdated load is dropped.
        co_return [this, value]() { delivered.append(value); };
    }

    // With no company to follow, listen() must still bring the first load.
    QString feedCompanyId() const override
    {
        throw platform::StateError(QStringLiteral("No active workplace selected."));
    }

    QList<ScriptedLoad> m_script;
    int m_calls = 0;
};

class RealtimeListStreamTest : public ::testing::Test
{
protected:
    std::unique_ptr<ScriptedListStream> make(QList<ScriptedLoad> script)
    {
        auto stream = std::make_unique<ScriptedListStream>(refresh, std::move(script));
        // The stream is sender and context at once, so the connection ends with it and the raw
        // pointer is not used afterwards.
        QObject::connect(
            stream.get(), &RealtimeListStream::loadFailed, stream.get(),
            [raw = stream.get()](const QString &message) { raw->failures.append(message); });
        return stream;
    }

    // The scripted loads' delays pass when the case moves time on.
    testsupport::ManualTimers manual;
    ListRefreshSignals refresh;
};

TEST_F(RealtimeListStreamTest, AnOlderReloadThatFinishesLastNeverReplacesTheNewerList)
{
    const auto stream = make(
        {{QStringLiteral("first")}, {QStringLiteral("slow"), 150ms}, {QStringLiteral("fast")}});
    testsupport::awaitTask(stream->listen());
    refresh.requestRefresh();
    refresh.requestRefresh();

    // The slow load cannot finish yet, because its 150 ms pass only when the clock is advanced;
    // the second delivery is therefore the fast one.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return stream->delivered.size() == 2; }));
    manual.advance(300ms);

    EXPECT_EQ(stream->delivered, QStringList({QStringLiteral("first"), QStringLiteral("fast")}));
    EXPECT_TRUE(stream->failures.isEmpty());
}

TEST_F(RealtimeListStreamTest, AFailedReloadIsReportedAndTheNextRefreshLoadsAgain)
{
    const auto stream
        = make({{QStringLiteral("first")}, {{}, 0ms, true}, {QStringLiteral("again")}});
    testsupport::awaitTask(stream->listen());
    refresh.requestRefresh();
    // The failure is awaited before the next request, so the two loads do not overlap.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !stream->failures.isEmpty(); }));
    refresh.requestRefresh();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return stream->delivered.size() == 2; }));

    EXPECT_EQ(stream->failures, QStringList({QStringLiteral("Could not load the list.")}));
    EXPECT_EQ(stream->delivered, QStringList({QStringLiteral("first"), QStringLiteral("again")}));
}

TEST_F(RealtimeListStreamTest, AReloadRunningWhenTheStreamIsCancelledDeliversNothing)
{
    const auto stream = make({{QStringLiteral("first")}, {QStringLiteral("late"), 100ms}});
    testsupport::awaitTask(stream->listen());
    refresh.requestRefresh();
    testsupport::awaitTask(stream->cancel());
    refresh.requestRefresh();
    // Long enough for the 100 ms load to end. Neither "late" nor the "extra" of a load started
    // after cancel() may appear.
    manual.advance(250ms);

    EXPECT_EQ(stream->delivered, QStringList({QStringLiteral("first")}));
}

} // namespace
