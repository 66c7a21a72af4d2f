/*
 * Tests the list page and the detail page, which run a load, keep track of its state and ask their
 * owner to draw itself again. Two small pages play the owner: each stores the rows a load hands
 * back and rebuilds its content in render, where showState decides between a state card and a
 * layout to fill. Loads and actions are coroutines that stop at a gate, so a test starts one,
 * checks the waiting state, opens the gate and then waits for the loaded signal or the outcome.
 * The order in which gates open also lets loads overtake each other or end after their page is
 * gone.
 */
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorosignal.h>

#include "platform/async/detached.h"
#include "platform/async/time_limit.h"
#include "platform/errors/errors.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/phone_width.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_detail_page.h"
#include "widgets/driver_list_views.h"

namespace driver_page_scaffolds_test {

namespace {

using testsupport::pumpUntil;

// What one load reads: the rows it hands back once its gate opens, or the failure.
struct GatedRead
{
    // Must be notified after the read has started. The read waits for the signal itself, so a
    // notify sent earlier would be missed and the read would never end.
    platform::detail::Settled gate;
    QStringList rows;
    bool fails = false;
};

// Takes the shared pointer by value, so the suspended coroutine keeps the gate and the rows alive
// even when the test or the page has let go of them. The failure is thrown only after the gate
// opens, so it reaches the page as a load that fails midway and not at its start.
QCoro::Task<QStringList> readThrough(std::shared_ptr<GatedRead> read)
{
    platform::detail::Settled *gate = &read->gate;
    co_await qCoro(gate, &platform::detail::Settled::settled);
    if (read->fails)
        throw platform::StateError(QStringLiteral("No rows."));
    co_return read->rows;
}

// The same wait for an action that has no result. Its error text differs from that of a read,
// which lets a test tell which of the two was reported.
QCoro::Task<> actThrough(std::shared_ptr<GatedRead> read)
{
    platform::detail::Settled *gate = &read->gate;
    co_await qCoro(gate, &platform::detail::Settled::settled);
    if (read->fails)
        throw platform::StateError(QStringLiteral("Not saved."));
}

// A list page of labelled rows under a header and two pills, with a retry on the right.
class ScaffoldListPage final : public QWidget
{
public:
    // The callbacks hold a pointer to this page and use the list, so the first render comes last,
    // when the list exists. Until a load has ended the page counts as loading, so that render
    // draws the loading card.
    ScaffoldListPage()
    {
        DriverListPage::Options options;
        options.title = QStringLiteral("Things");
        options.loadingText = QStringLiteral("Loading things…");
        options.emptyIcon = QStringLiteral("inbox");
        options.render = [this] { render(); };
        options.refresh = [this] { ++refreshes; };
        // A reload asked for by the page gets a read of its own, which start puts into the list of
        // reads.
        options.reload = [this] { return start(std::make_shared<GatedRead>()); };
        options.retry = Qt::AlignRight;
        list = new DriverListPage(this, std::move(options));
        pills = list->addFilters({QStringLiteral("Current"), QStringLiteral("Acknowledged")}, 0,
                                 [](int) {});
        render();
    }

    // Starts a load that ends when the read's gate opens.
    QCoro::Task<> start(std::shared_ptr<GatedRead> read)
    {
        reads.append(read);
        // The second argument stores the rows, and the list page calls it only for a load that
        // succeeded and is still the latest. An overtaken load therefore leaves the rows alone.
        return list->load(readThrough(read), [this](QStringList read) { kept = read; });
    }

    // Runs again on each change of state. The headline is emptied while loading so that only the
    // subtitle shows. showState returns null when it has put up a card for loading, failure or no
    // rows, and otherwise a layout for the rows.
    void render()
    {
        list->header()->setTexts(list->isLoading() ? QString() : QStringLiteral("Your things"),
                                 QStringLiteral("All of them."));
        QVBoxLayout *rows = list->showState(kept.isEmpty(), QStringLiteral("Nothing here."));
        if (!rows)
            return;
        for (const QString &text : std::as_const(kept)) {
            QLabel *row = driverPageLabel(text, 15, QFont::Bold, Qt::black, "rowLabel");
            rows->addWidget(row);
        }
    }

    QStringList shownRows() const
    {
        QStringList out;
        for (QLabel *row : findChildren<QLabel *>(QStringLiteral("rowLabel")))
            out.append(row->text());
        return out;
    }

    // Yields an empty text when no card of that name exists, which is how the tests check that a
    // card has gone.
    QString stateText(const char *name) const
    {
        auto *card = findChild<AsyncStateCard *>(QString::fromLatin1(name));
        return card ? card->message() : QString();
    }

    DriverListPage *list = nullptr;
    DriverFilterPillCard *pills = nullptr;
    QList<std::shared_ptr<GatedRead>> reads;
    QStringList kept;
    int refreshes = 0;
};

// Finds the card by its state, not by its name, and returns null when none is loading.
AsyncStateCard *loadingCard(const QWidget *page)
{
    for (AsyncStateCard *card : page->findChildren<AsyncStateCard *>()) {
        if (card->isLoading())
            return card;
    }
    return nullptr;
}

// Returns as soon as the load waits at its gate, so the caller can look at the loading state and
// then open the gate.
void runLoad(ScaffoldListPage &page, std::shared_ptr<GatedRead> read)
{
    platform::runDetached(page.start(std::move(read)), QStringLiteral("scaffold test load"));
}

} // namespace

TEST(DriverListPage, EachLoadShowsLoadingThenItsRowsTheEmptyCardOrItsFailureWithARetry)
{
    ScaffoldListPage page;
    page.resize(testsupport::kPhoneWidth, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The signal is sent when a load ends, whether with rows, without rows or with a failure. The
    // growing count therefore tells which load has been dealt with.
    QSignalSpy loaded(page.list, &DriverListPage::loaded);
    ASSERT_NE(loadingCard(&page), nullptr);
    EXPECT_EQ(loadingCard(&page)->message(), QStringLiteral("Loading things…"));
    EXPECT_EQ(page.list->header()->headline(), QString()) << "only the subtitle while loading";

    auto empty = std::make_shared<GatedRead>();
    runLoad(page, empty);
    empty->gate.notify();
    ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 1; }));
    EXPECT_EQ(loadingCard(&page), nullptr);
    EXPECT_EQ(page.stateText("emptyCard"), QStringLiteral("Nothing here."));
    EXPECT_EQ(page.list->header()->headline(), QStringLiteral("Your things"));

    auto failing = std::make_shared<GatedRead>();
    failing->fails = true;
    runLoad(page, failing);
    EXPECT_NE(loadingCard(&page), nullptr) << "a reload shows the loading card again";
    EXPECT_EQ(page.stateText("emptyCard"), QString());
    failing->gate.notify();
    ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 2; }));
    EXPECT_EQ(page.stateText("errorCard"), QStringLiteral("Bad state: No rows."));
    auto *retry = page.findChild<QPushButton *>(QStringLiteral("retryButton"));
    ASSERT_NE(retry, nullptr);
    // The retry button was only just created, so its position is meaningless until the layout has
    // run.
    testsupport::drainEvents();
    auto *errorCard = page.findChild<AsyncStateCard *>(QStringLiteral("errorCard"));
    EXPECT_GT(retry->mapTo(&page, QPoint()).y(), errorCard->mapTo(&page, QPoint()).y());
    EXPECT_GT(retry->mapTo(&page, QPoint()).x(), page.width() / 2) << "on the right";
    // In this page the refresh option only counts, so the click starts no load and the error card
    // stays until the next one.
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(page.refreshes, 1);

    auto filled = std::make_shared<GatedRead>();
    filled->rows = {QStringLiteral("First"), QStringLiteral("Second")};
    runLoad(page, filled);
    filled->gate.notify();
    ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 3; }));
    EXPECT_EQ(page.shownRows(), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    EXPECT_EQ(page.stateText("errorCard"), QString());
    // The button belongs to the failure and must go with it, not stay below the rows.
    EXPECT_EQ(page.findChild<QPushButton *>(QStringLiteral("retryButton")), nullptr);
}

TEST(DriverListPage, ALoadOvertakenByALaterOneOrEndingAfterThePageClosedChangesNothing)
{
    auto page = std::make_unique<ScaffoldListPage>();
    QSignalSpy loaded(page->list, &DriverListPage::loaded);
    auto older = std::make_shared<GatedRead>();
    older->rows = {QStringLiteral("Old")};
    auto newer = std::make_shared<GatedRead>();
    newer->rows = {QStringLiteral("New")};
    runLoad(*page, older);
    runLoad(*page, newer);
    // The later load ends first and is the one that counts. When the older one ends afterwards it
    // must send no signal, keep "New" on the page and not bring back the loading state.
    newer->gate.notify();
    ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 1; }));
    older->gate.notify();
    testsupport::drainEvents();
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(page->shownRows(), QStringList{QStringLiteral("New")});
    EXPECT_FALSE(page->list->isLoading());

    auto late = std::make_shared<GatedRead>();
    late->rows = {QStringLiteral("Late")};
    runLoad(*page, late);
    // Destroys the page while its load is still waiting. The test's own pointer keeps the gate
    // alive, so opening it resumes a load whose page no longer exists.
    page.reset();
    late->gate.notify();
    testsupport::drainEvents();
    SUCCEED() << "a load ending after its page closed touches nothing";
}

TEST(DriverListPage, TheListFitsAPhoneAndStaysACentredColumnOnWiderWindows)
{
    for (const int width : {testsupport::kPhoneWidth, 800, 1280}) {
        SCOPED_TRACE(width);
        ScaffoldListPage page;
        // The same text is stored in the page and in the read, since a finished load replaces what
        // the page holds.
        page.kept = {QStringLiteral("A row whose title is long enough to wrap on a narrow phone "
                                    "rather than push the column wider than its window")};
        auto read = std::make_shared<GatedRead>();
        read->rows = page.kept;
        runLoad(page, read);
        read->gate.notify();
        ASSERT_TRUE(pumpUntil([&] { return !page.list->isLoading(); }));
        page.resize(width, 700);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        EXPECT_EQ(testsupport::sidewaysOverflow(&page), "");
        auto *column = page.findChild<QWidget *>(QStringLiteral("pageColumn"));
        ASSERT_NE(column, nullptr);
        EXPECT_LE(column->width(), DriverPageFrame::maxContentWidth);
        QWidget *viewport = page.list->frame()->scrollArea()->viewport();
        // Left margin of the column, which must match the margin on the right within 2 pixels, the
        // room needed for rounding.
        const int left = column->mapTo(viewport, QPoint()).x();
        EXPECT_LE(std::abs(left - (viewport->width() - left - column->width())), 2) << "centred";
        // The header, then the pills, then the rows, down the column.
        auto *row = page.findChild<QLabel *>(QStringLiteral("rowLabel"));
        ASSERT_NE(row, nullptr);
        const int headerY = page.list->header()->mapTo(column, QPoint()).y();
        const int pillsY = page.pills->mapTo(column, QPoint()).y();
        EXPECT_LT(headerY, pillsY);
        EXPECT_LT(pillsY, row->mapTo(column, QPoint()).y());
        // The right edge of the row, its left edge plus its width, must lie within the column, so
        // a long title has to wrap.
        EXPECT_LE(row->mapTo(column, QPoint()).x() + row->width(), column->width());
    }
}

namespace {

// A detail page of one section that reads its title, with one action.
class ScaffoldDetailPage final : public QWidget
{
public:
    // As in the list page, the callbacks only store a pointer to this page, and the first render
    // waits until the detail page exists.
    ScaffoldDetailPage()
    {
        detail = new DriverDetailPage(
            this, QStringLiteral("Thing"), [this] { ++backs; },
            [this] { return start(std::make_shared<GatedRead>()); }, [this] { render(); });
        render();
    }

    QCoro::Task<> start(std::shared_ptr<GatedRead> read)
    {
        return detail->load(readThrough(read), [this](QStringList read) { kept = read; });
    }

    void render()
    {
        // The first argument says whether there is content, the reverse of the list page, which is
        // told whether it is empty. After a failed load the old text is still stored here, yet
        // showState returns null, so the failure wins over the stored content.
        QVBoxLayout *column = detail->showState(!kept.isEmpty(), QStringLiteral("Not found."));
        if (!column)
            return;
        QVBoxLayout *lines = DriverDetailPage::addSection(column, QStringLiteral("thingCard"), 8);
        lines->addWidget(driverPageLabel(kept.value(0), 20, QFont::Bold, Qt::black, "titleLabel"));
        // The button is built anew in each render, so its label shows the busy state at that
        // moment. A pointer to it should not be kept across a render.
        auto *action = new QPushButton(detail->isBusy() ? QStringLiteral("Saving…")
                                                        : QStringLiteral("Save"));
        action->setObjectName(QStringLiteral("saveButton"));
        lines->addWidget(action);
    }

    QString title() const
    {
        auto *label = findChild<QLabel *>(QStringLiteral("titleLabel"));
        return label ? label->text() : QString();
    }

    DriverDetailPage *detail = nullptr;
    QStringList kept;
    int backs = 0;
};

void runDetailLoad(ScaffoldDetailPage &page, std::shared_ptr<GatedRead> read)
{
    platform::runDetached(page.start(std::move(read)), QStringLiteral("scaffold detail load"));
}

// Looks only at direct children of the window and takes the last bar, the one added most recently.
// Without a bar the text is empty, which the success case expects.
QString snackText(QWidget *window)
{
    const QList<QFrame *> bars
        = window->findChildren<QFrame *>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly);
    return bars.isEmpty() ? QString() : bars.last()->findChild<QLabel *>()->text();
}

} // namespace

TEST(DriverDetailPage, ItShowsLoadingOnlyUntilItHasContentAndAFailedLoadReplacesTheContent)
{
    ScaffoldDetailPage page;
    page.resize(testsupport::kPhoneWidth, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QSignalSpy loaded(page.detail, &DriverDetailPage::loaded);
    ASSERT_NE(loadingCard(&page), nullptr);
    EXPECT_EQ(loadingCard(&page)->message(), QStringLiteral("Loading…"));

    auto missing = std::make_shared<GatedRead>();
    runDetailLoad(page, missing);
    missing->gate.notify();
    ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 1; }));
    // The read ended well but brought no rows, so the page shows its own "Not found." in an error
    // card and not an empty state.
    auto *error = page.findChild<AsyncStateCard *>(QStringLiteral("errorCard"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message(), QStringLiteral("Not found."));

    auto found = std::make_shared<GatedRead>();
    found->rows = {QStringLiteral("Yard rules")};
    runDetailLoad(page, found);
    found->gate.notify();
    ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 2; }));
    EXPECT_EQ(page.title(), QStringLiteral("Yard rules"));
    ASSERT_NE(page.findChild<QWidget *>(QStringLiteral("thingCard")), nullptr);

    auto again = std::make_shared<GatedRead>();
    again->fails = true;
    runDetailLoad(page, again);
    // Unlike the list page, a reload here leaves the content in place, because there is something
    // to show. The old title goes only once the load has failed.
    EXPECT_EQ(loadingCard(&page), nullptr) << "a reload keeps what is shown";
    EXPECT_EQ(page.title(), QStringLiteral("Yard rules"));
    again->gate.notify();
    ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 3; }));
    EXPECT_EQ(page.title(), QString()) << "a failure voids what the last load showed";
    error = page.findChild<AsyncStateCard *>(QStringLiteral("errorCard"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message(), QStringLiteral("Bad state: No rows."));

    auto retried = std::make_shared<GatedRead>();
    retried->rows = {QStringLiteral("Yard rules")};
    runDetailLoad(page, retried);
    // The failure voided the content, so this load starts like the first one and shows the loading
    // card again.
    EXPECT_NE(loadingCard(&page), nullptr) << "nothing to show while the next load runs";
    retried->gate.notify();
    ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 4; }));
    EXPECT_EQ(page.title(), QStringLiteral("Yard rules"));
}

TEST(DriverDetailPage, AnActionDrawsThePageBusyAndAFailureIsToldAndDrawnAgain)
{
    ScaffoldDetailPage page;
    page.resize(800, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Sets the content before the load, with the same text in the read, so the save button is
    // there whether the page draws before or after the rows arrive.
    page.kept = {QStringLiteral("Yard rules")};
    auto read = std::make_shared<GatedRead>();
    read->rows = page.kept;
    runDetailLoad(page, read);
    read->gate.notify();
    ASSERT_TRUE(pumpUntil([&] { return !page.detail->isLoading(); }));

    struct Case
    {
        const char *name;
        bool fails;
        bool succeeded;
        const char *snack;
    };
    // The success comes first, as it expects no snack bar and one left by the failure could still
    // be on the window. The failure shows the message of the thrown error, not the fallback "Could
    // not save." passed to the action.
    for (const Case &c :
         {Case{"saved", false, true, ""}, Case{"refused", true, false, "Not saved."}}) {
        SCOPED_TRACE(c.name);
        auto action = std::make_shared<GatedRead>();
        action->fails = c.fails;
        // The outer optional is set when the action has ended, and the inner one holds its result.
        // This keeps "still running" apart from "ended without an answer".
        std::optional<std::optional<bool>> outcome;
        // The lambda captures nothing and takes its values as parameters, which are copied into
        // the coroutine. Captures would live in the lambda, a temporary that is gone by the end of
        // this statement while the coroutine is still waiting.
        platform::runDetached(
            [](DriverDetailPage *detail, std::shared_ptr<GatedRead> gate,
               std::optional<std::optional<bool>> *out) -> QCoro::Task<> {
                *out = co_await detail->act(actThrough(gate), QStringLiteral("Could not save."));
            }(page.detail, action, &outcome),
            QStringLiteral("scaffold action"));
        // The action runs up to its gate before the call returns, so the page is already busy and
        // redrawn here.
        EXPECT_TRUE(page.detail->isBusy());
        auto *save = page.findChild<QPushButton *>(QStringLiteral("saveButton"));
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->text(), QStringLiteral("Saving…"));
        action->gate.notify();
        ASSERT_TRUE(pumpUntil([&] { return outcome.has_value(); }));
        ASSERT_TRUE(outcome->has_value());
        EXPECT_EQ(**outcome, c.succeeded);
        EXPECT_FALSE(page.detail->isBusy());
        EXPECT_EQ(snackText(page.window()), QString::fromUtf8(c.snack));
        if (c.fails) {
            // Looked up again, because the redraw after the failure built a new button and the
            // earlier pointer may be stale.
            EXPECT_EQ(page.findChild<QPushButton *>(QStringLiteral("saveButton"))->text(),
                      QStringLiteral("Save"))
                << "drawn again, no longer busy";
        }
    }
}

TEST(DriverDetailPage, AnActionEndingAfterThePageClosedResolvesToNone)
{
    auto page = std::make_unique<ScaffoldDetailPage>();
    auto action = std::make_shared<GatedRead>();
    std::optional<std::optional<bool>> outcome;
    platform::runDetached(
        [](DriverDetailPage *detail, std::shared_ptr<GatedRead> gate,
           std::optional<std::optional<bool>> *out) -> QCoro::Task<> {
            *out = co_await detail->act(actThrough(gate), QStringLiteral("Could not save."));
        }(page->detail, action, &outcome),
        QStringLiteral("scaffold action"));
    // The page goes away while the action waits, so the resumed action must not touch it.
    page.reset();
    action->gate.notify();
    ASSERT_TRUE(pumpUntil([&] { return outcome.has_value(); }));
    // The wait above proved that the action ended; the empty inner value says it was neither a
    // success nor a failure, so a caller knows not to go on using the page.
    EXPECT_FALSE(outcome->has_value());
}

} // namespace driver_page_scaffolds_test
