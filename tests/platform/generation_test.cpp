/*
 * Checks the tickets that keep a late answer of an async load from replacing a newer one. A
 * Generation hands out tickets, and moving it on makes the earlier ones stale. Loader shows the
 * pattern in use: take a ticket, wait, then commit if the ticket still holds.
 */
#include "platform/async/generation.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorotimer.h>

#include "support/await_task.h"

using platform::Generation;

namespace {

// A stateful owner in the shape every async QObject takes: it commits a loaded value only while
// the ticket it took before awaiting is still current.
struct Loader
{
    Generation loads;
    QList<int> shown;

    static QCoro::Task<> load(Loader *self, int value, std::chrono::milliseconds delay)
    {
        // Taken before the first suspension, so that a load started during the wait makes this one
        // stale.
        const Generation::Ticket ticket = self->loads.next();
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delay);
        co_await timer;
        // Asked before self is touched again: a ticket also goes stale when its Generation is
        // destroyed.
        if (!ticket.isCurrent())
            co_return;
        self->shown.append(value);
    }
};

} // namespace

TEST(Generation, ATicketStaysCurrentUntilTheNextChange)
{
    Generation generation;
    const Generation::Ticket before = generation.ticket();
    EXPECT_TRUE(before.isCurrent());
    EXPECT_TRUE(generation.ticket().isCurrent());

    generation.advance();
    EXPECT_FALSE(before.isCurrent());
    EXPECT_TRUE(generation.ticket().isCurrent());
    EXPECT_FALSE(Generation::Ticket().isCurrent());
}

TEST(Generation, ATicketOutlivingItsOwnerIsNoLongerCurrent)
{
    auto owner = std::make_unique<Generation>();
    const Generation::Ticket ticket = owner->ticket();
    owner.reset();
    EXPECT_FALSE(ticket.isCurrent());
}

TEST(Generation, TheNewestLoadWinsWhateverOrderTheAnswersComeIn)
{
    Loader loader;
    // QCoro tasks start running when called, so slow takes its ticket first and fast makes it
    // stale. The value 2 is stored after about 5 ms; 1, due at 40 ms, is discarded.
    auto slow = Loader::load(&loader, 1, std::chrono::milliseconds(40));
    auto fast = Loader::load(&loader, 2, std::chrono::milliseconds(5));
    testsupport::awaitTask(std::move(slow));
    testsupport::awaitTask(std::move(fast));
    EXPECT_EQ(loader.shown, QList<int>{2});
}
