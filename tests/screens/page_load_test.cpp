/*
 * Runs page loads and page actions against work that waits on a timer, so each test can look at
 * the state halfway and choose the order in which things end. A test starts the work, checks what
 * the page shows, starts the gate's timer and then awaits the task, which lets the event loop run.
 * The awaited bool differs between the two: a load gives true when its outcome was applied, even a
 * failure, while an action gives true when its work succeeded. Both give false when their page has
 * gone.
 */
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorotask.h>

#include "platform/errors/errors.h"
#include "support/await_task.h"
#include "support/scripted_dialogs.h"
#include "support/shown_messages.h"
#include "support/timer_gate.h"
#include "widgets/page_load.h"

namespace page_load_test {

// A read that answers once its gate's timer fires: the test decides what happens meanwhile.
QCoro::Task<QList<int>> gatedList(QTimer *gate, bool fails, QList<int> entries)
{
    // The coroutine stops here until the timer fires, so the timer must outlive it. The entries
    // are a by-value parameter, kept in the coroutine's frame after the caller's temporary list is
    // gone.
    co_await testsupport::nextTimeout(gate);
    if (fails)
        throw platform::StateError(QStringLiteral("read refused"));
    co_return entries;
}

struct Gate
{
    // Creating a gate does not start it. Work stays suspended until the test calls start, and the
    // timer then fires once.
    Gate() { timer.setSingleShot(true); }
    QTimer timer;
};

// A page with its load, counting its renders.
struct ListPage
{
    ListPage()
    {
        load = std::make_unique<PageLoad<QList<int>>>(&widget, [this] { ++renders; });
        // Decides which successful reads settle as empty instead of loaded; a failed read has no
        // list to ask about.
        load->setEmptyWhen([](const QList<int> &entries) { return entries.isEmpty(); });
    }
    QWidget widget;
    int renders = 0;
    // Declared last so that it is destroyed first, while the widget and the render counter it
    // refers to still exist.
    std::unique_ptr<PageLoad<QList<int>>> load;
};

TEST(PageLoadTest, ASettledLoadReadsAsLoadedEmptyOrFailed)
{
    struct Case
    {
        const char *name;
        bool fails;
        QList<int> entries;
        PageLoadState state;
    };
    const Case cases[] = {
        {"entries", false, {3, 4}, PageLoadState::loaded},
        {"no entries", false, {}, PageLoadState::empty},
        {"refused", true, {3}, PageLoadState::failed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListPage page;
        Gate gate;
        QCoro::Task<bool> load
            = page.load->load([&] { return gatedList(&gate.timer, c.fails, c.entries); });
        // The load runs up to the gate within the call itself, so the loading state and the first
        // render are there before any event is processed.
        EXPECT_EQ(page.load->state(), PageLoadState::loading);
        EXPECT_EQ(page.renders, 1);
        // Even at 0 ms the timer needs the event loop to fire, so nothing settles before awaitTask
        // below.
        gate.timer.start(0);
        EXPECT_TRUE(testsupport::awaitTask(std::move(load)));
        EXPECT_EQ(page.load->state(), c.state);
        // One render for the start and one for the end, whichever way the load ends.
        EXPECT_EQ(page.renders, 2);
        EXPECT_EQ(page.load->data().has_value(), !c.fails);
        EXPECT_EQ(page.load->failure() != nullptr, c.fails);
        if (!c.fails) {
            EXPECT_EQ(*page.load->data(), c.entries);
        }
    }
}

TEST(PageLoadTest, TheNewestLoadWinsWhateverOrderTheReadsEndIn)
{
    ListPage page;
    Gate first;
    Gate second;
    QCoro::Task<bool> older = page.load->load([&] { return gatedList(&first.timer, false, {1}); });
    QCoro::Task<bool> newer = page.load->load([&] { return gatedList(&second.timer, false, {2}); });
    // The newer read ends first and its 2 is applied. The older one then ends with 1, gives false
    // and must not replace it.
    second.timer.start(0);
    EXPECT_TRUE(testsupport::awaitTask(std::move(newer)));
    first.timer.start(0);
    EXPECT_FALSE(testsupport::awaitTask(std::move(older)));
    ASSERT_TRUE(page.load->data().has_value());
    EXPECT_EQ(*page.load->data(), QList<int>{2});
    EXPECT_EQ(page.load->state(), PageLoadState::loaded);
    // Two starts and the newer one's end: the older one drew nothing.
    EXPECT_EQ(page.renders, 3);
}

TEST(PageLoadTest, AStaleFailureLeavesTheNewerLoadAsItIs)
{
    ListPage page;
    Gate first;
    Gate second;
    QCoro::Task<bool> older = page.load->load([&] { return gatedList(&first.timer, true, {}); });
    QCoro::Task<bool> newer = page.load->load([&] { return gatedList(&second.timer, false, {5}); });
    // Here the older read ends first, and by failing. Its error is dropped: the page still reads
    // as loading and has no failure until the newer load ends.
    first.timer.start(0);
    EXPECT_FALSE(testsupport::awaitTask(std::move(older)));
    EXPECT_EQ(page.load->state(), PageLoadState::loading);
    EXPECT_EQ(page.load->failure(), nullptr);
    second.timer.start(0);
    EXPECT_TRUE(testsupport::awaitTask(std::move(newer)));
    EXPECT_EQ(page.load->state(), PageLoadState::loaded);
}

TEST(PageLoadTest, LeavingThePageVoidsTheLoadOnItsWay)
{
    ListPage page;
    Gate shown;
    // A first load is settled with 1 so that there was something to show before the second one is
    // abandoned.
    QCoro::Task<bool> first = page.load->load([&] { return gatedList(&shown.timer, false, {1}); });
    shown.timer.start(0);
    ASSERT_TRUE(testsupport::awaitTask(std::move(first)));

    Gate gate;
    QCoro::Task<bool> load = page.load->load([&] { return gatedList(&gate.timer, false, {9}); });
    // Leaving while the read is suspended makes its outcome void: the 9 is not stored, and the
    // page stays in the loading state without data.
    page.load->leave();
    gate.timer.start(0);
    EXPECT_FALSE(testsupport::awaitTask(std::move(load)));
    EXPECT_EQ(page.load->state(), PageLoadState::loading);
    EXPECT_FALSE(page.load->data().has_value());
}

TEST(PageLoadTest, APageClosedMidLoadIsNotTouchedWhenTheReadEnds)
{
    auto page = std::make_unique<ListPage>();
    Gate gate;
    QCoro::Task<bool> load = page->load->load([&] { return gatedList(&gate.timer, true, {}); });
    // Destroys the load while its read is suspended. The gate is a separate object, so the read
    // can still end, here by throwing, and the task must give false without reaching the page.
    page.reset();
    gate.timer.start(0);
    EXPECT_FALSE(testsupport::awaitTask(std::move(load)));
}

TEST(PageLoadTest, AReloadKeepsWhatWasReadWhenAskedTo)
{
    QWidget widget;
    // No render callback is given, so a load has to cope with an empty one.
    PageLoad<QList<int>> load(&widget, {});
    load.setKeepWhileLoading(true);
    Gate first;
    QCoro::Task<bool> read = load.load([&] { return gatedList(&first.timer, false, {4}); });
    first.timer.start(0);
    ASSERT_TRUE(testsupport::awaitTask(std::move(read)));
    Gate second;
    QCoro::Task<bool> reload = load.load([&] { return gatedList(&second.timer, true, {}); });
    EXPECT_TRUE(load.isLoading());
    ASSERT_TRUE(load.data().has_value());
    EXPECT_EQ(*load.data(), QList<int>{4});
    second.timer.start(0);
    EXPECT_TRUE(testsupport::awaitTask(std::move(reload)));
    // Kept data lasts only while the reload is running. Once the reload fails, the earlier 4 is
    // dropped and the failure takes its place.
    EXPECT_TRUE(load.isFailed());
    EXPECT_FALSE(load.data().has_value());
}

// A window with a button an action disables, counting the reloads the runner asks for.
struct ActionPage
{
    ActionPage()
    {
        window.resize(400, 300);
        button = new QPushButton(QStringLiteral("Act"), &window);
        action = std::make_unique<PageAction>(&window, &dialogs);
        action->setReload([this] { ++reloads; });
        action->setFinished([this] { ++finished; });
        action->addControl(button);
        window.show();
    }
    QWidget window;
    // Owned by the window as its child; this pointer is just for the checks.
    QPushButton *button = nullptr;
    testsupport::ScriptedDialogs dialogs;
    int reloads = 0;
    int finished = 0;
    // Comes after the window and the dialogs because it holds pointers to both and must be
    // destroyed before them.
    std::unique_ptr<PageAction> action;
};

QCoro::Task<> gatedWork(QTimer *gate, bool fails)
{
    co_await testsupport::nextTimeout(gate);
    if (fails)
        throw platform::StateError(QStringLiteral("The vehicle is off the road."));
}

TEST(PageActionTest, AnActionKeepsItsButtonBusyThenShowsItsSentenceAndReloads)
{
    struct Case
    {
        const char *name;
        bool fails;
        const char *sentence;
        int reloads;
    };
    const Case cases[] = {
        {"succeeds", false, "Saved.", 1},
        {"fails", true, "The vehicle is off the road.", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ActionPage page;
        page.action->setDoneText(QStringLiteral("Saved."));
        // Keeps what follows the last ": " in the error text, which cuts off any prefix before the
        // sentence. Text without that separator is kept whole.
        page.action->setFailureText([](const std::exception &error) {
            return QString::fromUtf8(error.what()).section(QStringLiteral(": "), -1);
        });
        testsupport::ShownMessages shown(&page.window);
        Gate gate;
        // A coroutine lambda reads its captures from the closure object, not from its own frame,
        // so the closure has to live until the suspended work ends.
        QCoro::Task<bool> run = page.action->run([&gate, fails = c.fails]() -> QCoro::Task<> {
            co_await gatedWork(&gate.timer, fails);
        });
        EXPECT_TRUE(page.action->isBusy());
        EXPECT_FALSE(page.button->isEnabled());
        // One action at a time: a second one while the first runs is refused and does nothing.
        bool secondRan = false;
        EXPECT_FALSE(testsupport::awaitTask(page.action->run([&secondRan]() -> QCoro::Task<> {
            secondRan = true;
            co_return;
        })));
        EXPECT_FALSE(secondRan);
        gate.timer.start(0);
        EXPECT_EQ(testsupport::awaitTask(std::move(run)), !c.fails);
        EXPECT_FALSE(page.action->isBusy());
        EXPECT_TRUE(page.button->isEnabled());
        // The message may arrive after the task has ended, so events are pumped until it is seen.
        EXPECT_TRUE(
            testsupport::pumpUntil([&] { return shown.contains(QString::fromUtf8(c.sentence)); }));
        EXPECT_EQ(page.reloads, c.reloads);
        // The finished callback runs after success and failure alike, unlike the reload, and the
        // refused second run does not add to the count.
        EXPECT_EQ(page.finished, 1);
    }
}

TEST(PageActionTest, AnActionAskedForRunsOnlyWhenTheQuestionIsAnswered)
{
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered" : "cancelled");
        ActionPage page;
        // An empty optional stands for a cancelled prompt, which differs from answering with empty
        // text.
        page.dialogs.answerText(answered ? std::optional<QString>(QStringLiteral("Dana"))
                                         : std::optional<QString>());
        QString assigned;
        PageAction *action = page.action.get();
        // The asking coroutine gives back the work to run. Empty work means nothing was chosen, so
        // nothing runs, no reload follows and the result is false.
        const bool ran = testsupport::awaitTask(
            page.action->ask([action, &assigned]() -> QCoro::Task<PageAction::Work> {
                platform::ui::TextPromptRequest request;
                request.title = QStringLiteral("Assign");
                const std::optional<QString> answer
                    = co_await action->dialogs().promptText(std::move(request));
                if (!answer)
                    co_return PageAction::Work{};
                const QString name = *answer;
                // The name is copied into the closure because this coroutine has already returned
                // when the work runs; a reference to its local would dangle.
                co_return [&assigned, name]() -> QCoro::Task<> {
                    assigned = name;
                    co_return;
                };
            }));
        EXPECT_EQ(ran, answered);
        EXPECT_EQ(assigned, answered ? QStringLiteral("Dana") : QString());
        EXPECT_EQ(page.reloads, answered ? 1 : 0);
        EXPECT_EQ(page.dialogs.textQuestions().size(), 1);
    }
}

TEST(PageActionTest, AnActionEndingAfterItsPageWentTouchesNothing)
{
    auto page = std::make_unique<ActionPage>();
    Gate gate;
    QCoro::Task<bool> run
        = page->action->run([&gate]() -> QCoro::Task<> { co_await gatedWork(&gate.timer, false); });
    // The page goes while the work is suspended. The work itself then ends without an error, yet
    // the run gives false because there is no page left to finish on.
    page.reset();
    gate.timer.start(0);
    EXPECT_FALSE(testsupport::awaitTask(std::move(run)));
}

} // namespace page_load_test
