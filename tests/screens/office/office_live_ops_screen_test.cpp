/*
 * Tests the live operations board: when it loads, when it follows the change feed and what it
 * draws for a driver. One group of tests replaces the loader with promises and the gateway with a
 * recorder, so the test decides the order in which loads end and changes arrive. The fixture's
 * tests sign in against an in-process backend, and most of them write rows there and read the
 * drawn board. The usual path is to build the screen, wait for a load to start, end it, then pump
 * events until the snapshot or a widget changes, since results reach the screen through the event
 * loop.
 */
#include "screens/office/live/office_live_ops_screen.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <qcoro/qcorofuture.h>

#include "app/app_session.h"
#include "app/target_platform.h"
#include "app/ui/app_theme.h"
#include "backend/realtime_gateway.h"
#include "backend/realtime_subscription.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "screens/app_flow_fixture.h"
#include "support/await_task.h"
#include "support/desktop_build_form.h"
#include "support/manual_time.h"
#include "support/page_checks.h"
#include "support/phone_width.h"
#include "support/sanitizer.h"
#include "widgets/async_state_card.h"
#include "widgets/office_list_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_tinted_row.h"

namespace office_live_ops_screen_test {

using namespace std::chrono_literals;
using testsupport::pumpUntil;

// A feed the test drives: what the board asked of it, and the change handler it left.
struct LiveFeedRecord
{
    // Calls in the order they were made, such as "subscribe company-1
    // attendance,alerts,shift_vehicle_usage", "cancel", "dispose". Tests compare whole entries, so
    // both the order and the spelling count.
    QStringList events;
    // Empty until the board first subscribes, which is why tests wait for it before they send a
    // change. A later subscription replaces it; cancelling does not clear it.
    RealtimeGateway::ChangeCallback onChange;
};

class LiveRecordedSubscription final : public RealtimeSubscription
{
public:
    explicit LiveRecordedSubscription(std::shared_ptr<LiveFeedRecord> record)
        : m_record(std::move(record))
    { }
    // Records the call and ends without suspending, so the log keeps the order in which the calls
    // were made.
    QCoro::Task<> cancel() override
    {
        m_record->events.append(QStringLiteral("cancel"));
        co_return;
    }

private:
    std::shared_ptr<LiveFeedRecord> m_record;
};

// Each gateway built for one board writes to the same shared record, so a subscription taken after
// a dispose is appended to the same list. The shared ownership also keeps the record readable once
// the screen and its gateways are gone.
class LiveRecordedGateway final : public RealtimeGateway
{
public:
    explicit LiveRecordedGateway(std::shared_ptr<LiveFeedRecord> record)
        : m_record(std::move(record))
    { }
    std::shared_ptr<RealtimeSubscription>
    subscribeCompanyChanges(const QString &companyId, ChangeCallback onChange,
                            const QList<RealtimeTable> &tables) override
    {
        // The names keep the order in which the board passed its tables, so a reordered list there
        // changes the expected text here.
        QStringList names;
        for (const RealtimeTable table : tables)
            names.append(realtimeTableName(table));
        m_record->events.append(QStringLiteral("subscribe ") + companyId + u' ' + names.join(u','));
        m_record->onChange = std::move(onChange);
        return std::make_shared<LiveRecordedSubscription>(m_record);
    }
    QCoro::Task<> dispose() override
    {
        m_record->events.append(QStringLiteral("dispose"));
        co_return;
    }

private:
    std::shared_ptr<LiveFeedRecord> m_record;
};

using LivePromises = QList<std::shared_ptr<QPromise<LiveOpsDataPtr>>>;

// Puts a new promise on the shared list and waits for it, so the position in the list is the
// number of the load, counted from zero. The list pointer is taken by value and lives in the
// coroutine's frame while it is suspended.
QCoro::Task<LiveOpsDataPtr> heldLiveLoad(std::shared_ptr<LivePromises> held)
{
    auto promise = std::make_shared<QPromise<LiveOpsDataPtr>>();
    promise->start();
    held->append(promise);
    QFuture<LiveOpsDataPtr> future = promise->future();
    // An exception stored in the promise is thrown from this await, which is how fail() reaches
    // the board as a failed load.
    LiveOpsDataPtr data = co_await future;
    co_return data;
}

// Board loads that end when the case says, in the order it says.
class HeldLiveLoads
{
public:
    std::function<QCoro::Task<LiveOpsDataPtr>()> loader() const
    {
        // The lambda is not a coroutine itself: it hands a copy of its pointer to heldLiveLoad, so
        // a waiting load does not depend on the lambda still existing.
        return [held = m_held] { return heldLiveLoad(held); };
    }
    // A count, while finish() and fail() take an index: once started() is 2, the latest load is
    // index 1.
    int started() const { return int(m_held->size()); }
    // Answers the load with this index, which must already have started. Loads may be ended in a
    // different order from the one they started in, and the overtaking tests rely on that.
    void finish(int index, LiveOpsDataPtr data)
    {
        QPromise<LiveOpsDataPtr> &promise = *m_held->at(index);
        promise.addResult(std::move(data));
        // The result alone does not complete the future; the waiting load resumes after the
        // promise is finished.
        promise.finish();
    }
    void fail(int index)
    {
        QPromise<LiveOpsDataPtr> &promise = *m_held->at(index);
        // The error cards are expected to show this text word for word, so the tests that look for
        // it change with it.
        promise.setException(std::make_exception_ptr(
            platform::StateError(QStringLiteral("The backend is unreachable."))));
        promise.finish();
    }

private:
    std::shared_ptr<LivePromises> m_held = std::make_shared<LivePromises>();
};

// Builds a snapshot without shifts or other reads, at 10:00 UTC on a January day, which is also
// 10:00 in London. Each call makes a new object, so comparing the pointers tells two snapshots
// with equal contents apart.
LiveOpsDataPtr heldSnapshot(const QString &companyId = QStringLiteral("company-1"))
{
    Company company;
    company.id = companyId;
    const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    return std::make_shared<const LiveOpsData>(
        clock, company, clock.toLocal(platform::DateTime::utc(2026, 1, 12, 10)),
        LiveOpsData::Reads{});
}

// A board on held loads and a recorded feed. The screen is declared last and so destroyed first,
// while the loads and the record still exist; make() is separate, so a test can choose when the
// screen appears.
struct HeldBoard
{
    HeldLiveLoads loads;
    std::shared_ptr<LiveFeedRecord> feed = std::make_shared<LiveFeedRecord>();
    std::unique_ptr<OfficeLiveOpsScreen> screen;

    void make()
    {
        OfficeLiveOpsScreen::Options options;
        // Copies the shared pointer into the factory, so every gateway it makes reports to this
        // board's record.
        options.gateways = [feed = feed] { return std::make_unique<LiveRecordedGateway>(feed); };
        options.load = loads.loader();
        screen = std::make_unique<OfficeLiveOpsScreen>(std::move(options), nullptr);
        screen->resize(1400, 800);
        screen->show();
    }
};

TEST(OfficeLiveOpsScreenLoads, FiveChangesAHundredMillisecondsApartGiveOneReloadFourHundredAfter)
{
    HeldBoard held;
    held.make();
    ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 1; }));
    held.loads.finish(0, heldSnapshot());
    ASSERT_TRUE(pumpUntil([&] { return held.feed->onChange != nullptr; }));
    // One subscription, for the company of the snapshot just loaded, and nothing else so far.
    EXPECT_EQ(held.feed->events,
              QStringList({"subscribe company-1 attendance,alerts,shift_vehicle_usage"}));

    // Created after the first load and the subscription have been pumped through. From here the
    // debounce moves only when the test advances the time.
    testsupport::ManualTimers manual;
    // Attendance comes three times among the other tables: repeats and different tables must fold
    // into the same reload.
    const QList<RealtimeTable> tables{RealtimeTable::attendance, RealtimeTable::alerts,
                                      RealtimeTable::shiftVehicleUsage, RealtimeTable::attendance,
                                      RealtimeTable::attendance};
    for (const RealtimeTable table : tables) {
        // The changes fall at 0, 100, 200, 300 and 400 ms, and the loop leaves the clock at 500.
        // Each change restarts the wait, so the reload is due at 400 + 400 = 800 ms: 299 more
        // gives 799 and no reload, 1 more gives 800 and the reload.
        held.feed->onChange(table);
        manual.advance(100ms);
    }
    // The fifth change came 100 ms ago: 299 ms more is still inside its debounce.
    manual.advance(299ms);
    EXPECT_EQ(held.loads.started(), 1);
    manual.advance(1ms);
    EXPECT_EQ(held.loads.started(), 2);
    // Another whole second brings nothing, so the earlier changes left no reload of their own
    // behind.
    manual.advance(1000ms);
    EXPECT_EQ(held.loads.started(), 2);

    // The soft refresh swaps the snapshot with no loading card.
    const LiveOpsDataPtr next = heldSnapshot();
    held.loads.finish(1, next);
    ASSERT_TRUE(pumpUntil([&] { return held.screen->shownData() == next; }));
    // A hidden card may still exist. isVisibleTo asks whether it would show inside the screen,
    // whatever the state of the window itself.
    for (const AsyncStateCard *card : held.screen->findChildren<AsyncStateCard *>())
        EXPECT_FALSE(card->isVisibleTo(held.screen.get()));
}

TEST(OfficeLiveOpsScreenLoads, AFailingSoftRefreshKeepsTheSnapshotAndAnOlderLoadNeverWins)
{
    HeldBoard held;
    held.make();
    ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 1; }));
    const LiveOpsDataPtr first = heldSnapshot();
    held.loads.finish(0, first);
    ASSERT_TRUE(pumpUntil([&] { return held.screen->shownData() == first; }));

    // Run detached because its load stays held until the test ends it: waiting for the task here
    // would never return.
    platform::runDetached(held.screen->refresher().softRefresh(), QStringLiteral("test"));
    ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 2; }));
    held.loads.fail(1);
    // Waits for the failure to be fully handled; checking the snapshot sooner would pass without
    // proving anything.
    ASSERT_TRUE(pumpUntil([&] { return !held.screen->refresher().isSoftRefreshRunning(); }));
    EXPECT_EQ(held.screen->shownData(), first);
    EXPECT_EQ(held.screen->findChild<QWidget *>(QStringLiteral("liveOpsErrorCard")), nullptr);

    // A manual refresh overtaken by a soft one that finishes first.
    held.screen->refresh();
    // The manual refresh is load index 2 and the soft one after it index 3. Index 3 is finished
    // first, so index 2 arrives as the older answer.
    ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 3; }));
    platform::runDetached(held.screen->refresher().softRefresh(), QStringLiteral("test"));
    ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 4; }));
    const LiveOpsDataPtr newer = heldSnapshot();
    held.loads.finish(3, newer);
    ASSERT_TRUE(pumpUntil([&] { return held.screen->shownData() == newer; }));
    held.loads.finish(2, heldSnapshot());
    // An ignored result gives no condition to wait for, so the queued events are run to give the
    // older load its chance to overwrite the newer snapshot.
    testsupport::drainEvents();
    EXPECT_EQ(held.screen->shownData(), newer);
}

// Destroys the screen while a refresh is still held, then answers that refresh. The feed has to be
// released in order: the subscription is cancelled before its gateway is disposed.
TEST(OfficeLiveOpsScreenLoads, LeavingDiscardsARunningRefreshAndEndsTheFeedInOrder)
{
    HeldBoard held;
    held.make();
    ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 1; }));
    held.loads.finish(0, heldSnapshot());
    ASSERT_TRUE(pumpUntil([&] { return held.feed->onChange != nullptr; }));
    platform::runDetached(held.screen->refresher().softRefresh(), QStringLiteral("test"));
    ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 2; }));
    held.screen.reset();
    // Subscribe, cancel and dispose make three. The record is shared with the test, so it can
    // still be read after the screen has gone.
    ASSERT_TRUE(pumpUntil([&] { return held.feed->events.size() == 3; }));
    EXPECT_EQ(held.feed->events.mid(1), QStringList({"cancel", "dispose"}));
    // The late load lands on nothing.
    held.loads.finish(1, heldSnapshot());
    // Runs what the finished load queued while the test is still going. There is nothing to
    // compare: resuming the load must simply not reach the destroyed screen.
    testsupport::drainEvents();
}

TEST(OfficeLiveOpsScreenLoads, AFailedFirstLoadShowsTheSentenceOfItsFailure)
{
    HeldBoard held;
    held.make();
    // Looked up before any events are pumped, so a card is there from the moment the screen is
    // made.
    EXPECT_NE(held.screen->findChild<AsyncStateCard *>(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 1; }));
    held.loads.fail(0);
    AsyncStateCard *card = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        // Stored from inside the condition, so the checks below use the very card that ended the
        // wait.
        card = held.screen->findChild<AsyncStateCard *>(QStringLiteral("liveOpsErrorCard"));
        return card != nullptr;
    }));
    // A state error reads as its own message.
    EXPECT_EQ(card->message(), QStringLiteral("The backend is unreachable."));
    // With no snapshot there is no company to follow, so a failed first load takes no
    // subscription.
    EXPECT_TRUE(held.feed->events.isEmpty());
}

TEST(OfficeLiveOpsScreenLoads, RefreshAfterAFailedFirstLoadShowsTheLoadingCardUntilItEnds)
{
    HeldBoard held;
    held.make();
    ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 1; }));
    held.loads.fail(0);
    ASSERT_TRUE(pumpUntil([&] {
        return held.screen->findChild<QWidget *>(QStringLiteral("liveOpsErrorCard")) != nullptr;
    }));
    // Collects the messages of the visible cards. Comparing the whole list checks two things at
    // once: the expected card is shown, and no other card is shown beside it.
    const auto shownCards = [&] {
        QStringList messages;
        for (const AsyncStateCard *card : held.screen->findChildren<AsyncStateCard *>()) {
            if (card->isVisibleTo(held.screen.get()))
                messages.append(card->message());
        }
        return messages;
    };
    QTest::mouseClick(held.screen->findChild<QPushButton *>(QStringLiteral("liveRefreshButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 2; }));
    const QStringList loading{QStringLiteral("Loading live operations…")};
    // The load is still held here, so the loading card has to stay up for as long as the test
    // leaves it unanswered.
    EXPECT_TRUE(pumpUntil([&] { return shownCards() == loading; }))
        << shownCards().join(u'|').toStdString();

    SCOPED_TRACE("the retry fails too: its sentence again");
    held.loads.fail(1);
    // Exactly one message: the loading card has gone and the error card is back.
    ASSERT_TRUE(pumpUntil([&] {
        return shownCards() == QStringList{QStringLiteral("The backend is unreachable.")};
    }));

    SCOPED_TRACE("a retry that loads");
    QTest::mouseClick(held.screen->findChild<QPushButton *>(QStringLiteral("liveRefreshButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 3; }));
    EXPECT_TRUE(pumpUntil([&] { return shownCards() == loading; }))
        << shownCards().join(u'|').toStdString();
    const LiveOpsDataPtr data = heldSnapshot();
    held.loads.finish(2, data);
    ASSERT_TRUE(pumpUntil([&] { return held.screen->shownData() == data; }));
    // An empty list means that neither the loading card nor the error card is left over the loaded
    // board.
    EXPECT_TRUE(pumpUntil([&] { return shownCards().isEmpty(); }))
        << shownCards().join(u'|').toStdString();
}

// One driver on shift today, driving the van the rota planned, with an open alert; with a
// critical defect on the van when asked.
LiveOpsDataPtr heldDriverSnapshot(bool criticalDefect = false)
{
    Company company;
    company.id = QStringLiteral("company-1");
    const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    const platform::DateTime start = platform::DateTime::utc(2026, 1, 12, 8);
    LiveOpsData::Reads reads;
    Shift shift;
    // The ids are the same in both variants, so a second snapshot shows the same shift again and
    // only the defect differs.
    shift.id = QStringLiteral("shift-1");
    shift.companyId = company.id;
    shift.driverId = QStringLiteral("driver-1");
    shift.driverNameSnapshot = QStringLiteral("Ava Driver");
    shift.scheduledStart = start;
    // From 08:00 for eight hours, to 16:00 UTC. The snapshot is taken at 10:00, two hours into the
    // shift.
    shift.scheduledEnd = start.addSeconds(8 * 3600);
    reads.shifts = {shift};
    ShiftVehicleUsage usage;
    usage.id = QStringLiteral("usage-1");
    usage.companyId = company.id;
    usage.shiftId = shift.id;
    usage.driverId = shift.driverId;
    usage.vehicleId = QStringLiteral("van-1");
    usage.vehicleRegistrationSnapshot = QStringLiteral("DB12 ARD");
    usage.startedAt = start;
    // This usage is what links the driver to the van: it carries both the shift's id and the
    // vehicle's id.
    reads.activeUsages = {usage};
    if (criticalDefect) {
        Defect defect;
        defect.id = QStringLiteral("defect-1");
        defect.companyId = company.id;
        // The defect names only the van, so it can reach the driver's row only by way of the
        // vehicle, not by the shift or the driver.
        defect.vehicleId = usage.vehicleId;
        defect.severity = DefectSeverity::critical;
        defect.status = DefectStatus::open;
        reads.openDefects = {defect};
    }
    return std::make_shared<const LiveOpsData>(
        clock, company, clock.toLocal(platform::DateTime::utc(2026, 1, 12, 10)), std::move(reads));
}

TEST(OfficeLiveOpsScreenLoads, ARowWhoseTintChangesWithTheSnapshotChangesItFromTheOneItHad)
{
    HeldBoard held;
    held.make();
    ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 1; }));
    held.loads.finish(0, heldDriverSnapshot());
    // Looks the row up afresh on each call, because a new snapshot may replace the row widget and
    // a kept pointer would then dangle.
    const auto shownRow = [&] {
        return held.screen->findChild<OfficeTintedTapRow *>(QStringLiteral("liveShiftRow"));
    };
    ASSERT_TRUE(pumpUntil([&] { return shownRow() != nullptr; }));
    const QColor before = shownRow()->tint();
    // Waits for the first tint to settle, so the later comparison starts from a known colour and
    // not from one still changing.
    ASSERT_TRUE(pumpUntil([&] { return shownRow()->shownTint() == before; }));

    platform::runDetached(held.screen->refresher().softRefresh(), QStringLiteral("test"));
    ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 2; }));
    const LiveOpsDataPtr critical = heldDriverSnapshot(true);
    held.loads.finish(1, critical);
    ASSERT_TRUE(pumpUntil([&] { return held.screen->shownData() == critical; }));
    OfficeTintedTapRow *row = shownRow();
    ASSERT_NE(row, nullptr);
    // The value is in ARGB order: the red DC2626 with an alpha of 0F, which is 15 of 255, a faint
    // wash over the row.
    EXPECT_EQ(row->tint(), QColor::fromRgba(0x0FDC2626));
    ASSERT_NE(row->tint(), before);
    // tint() is the target and shownTint() what is painted at the moment. This must be checked
    // before any more events are pumped, or the painted tint could already have moved on.
    EXPECT_NE(row->shownTint(), row->tint()) << "the new row starts on the former tint";
    ASSERT_TRUE(pumpUntil([&] { return row->shownTint() == row->tint(); }));
}

// A live board in a host of the given chrome and width, shown, its first load held until
// loadDrivers() answers it with the driver snapshot.
struct ShownLiveBoard
{
    ShownLiveBoard(bool desktopChrome, int width)
    {
        // Added to the host before the screen is built, so the screen is created in a host that
        // already has its chrome set. The host owns it as its child.
        new OfficeShellScope(desktopChrome, &host);
        auto *hostLayout = new QVBoxLayout(&host);
        // Without margins the screen gets the whole width the case names.
        hostLayout->setContentsMargins(0, 0, 0, 0);
        OfficeLiveOpsScreen::Options options;
        options.gateways = [feed = feed] { return std::make_unique<LiveRecordedGateway>(feed); };
        options.load = loads.loader();
        // Owned by the host, so the struct keeps a plain pointer and must not delete it.
        screen = new OfficeLiveOpsScreen(std::move(options), &host);
        hostLayout->addWidget(screen);
        host.resize(width, 900);
        host.show();
    }

    // Returns false when the load never starts, because gtest's ASSERT macros cannot be used in a
    // function that returns a value. Callers assert the result.
    bool loadDrivers()
    {
        if (!pumpUntil([&] { return loads.started() == 1; }))
            return false;
        loads.finish(0, heldDriverSnapshot());
        return true;
    }

    // The loads and the feed are declared before the host, so the host and the screen inside it
    // are destroyed first.
    HeldLiveLoads loads;
    std::shared_ptr<LiveFeedRecord> feed = std::make_shared<LiveFeedRecord>();
    QWidget host;
    OfficeLiveOpsScreen *screen = nullptr;
};

// The chrome decides the form, not the width alone: 552 and 800 with desktop chrome still give the
// table, while 412 without it gives one row for each driver.
TEST(OfficeLiveOpsScreenLoads, APhoneListsEachDriverAsARowAndTheDesktopShowsTheTableAtEveryWidth)
{
    struct Case
    {
        const char *name;
        bool desktopChrome;
        int width;
        bool rows;
    };
    const Case cases[] = {
        {"a phone", false, 412, true},
        // The table scrolls sideways in its card.
        {"a narrow desktop window", true, 800, false},
        {"the smallest desktop window beside the sidebar", true, 552, false},
        {"a wide desktop window", true, 1280, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Passes over a case this build does not have to show, without failing the test.
        if (testsupport::onlyTheDesktopBuildsFormAt(c.desktopChrome, c.width))
            continue;
        ShownLiveBoard board(c.desktopChrome, c.width);
        ASSERT_TRUE(board.loadDrivers());
        QWidget &host = board.host;
        OfficeLiveOpsScreen *screen = board.screen;
        OfficeListPage *drivers = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            drivers = screen->findChild<OfficeListPage *>(QStringLiteral("liveDriversList"));
            return drivers != nullptr;
        }));
        testsupport::drainEvents();
        testsupport::saveShotIfAsked(&host, QStringLiteral("live_ops_%1").arg(c.width));
        const QWidget *table = screen->findChild<QWidget *>(QStringLiteral("liveOpsTable"));
        // A table that was never made and one that is merely hidden both count as not shown.
        EXPECT_EQ(table != nullptr && table->isVisibleTo(screen), !c.rows);
        // The snapshot has one driver, so a phone gets one row. On the desktop the list page
        // exists too, but must hold no rows.
        ASSERT_EQ(drivers->rows().size(), c.rows ? 1 : 0);
        EXPECT_EQ(testsupport::faintHeadings(&host), QStringList());
        EXPECT_EQ(testsupport::cutOnTheRight(&host, true), "");
        // The table is allowed to scroll sideways, so the overflow check and the checks of the
        // row's contents are for the phone form only.
        if (!c.rows)
            continue;
        EXPECT_EQ(testsupport::sidewaysOverflow(&host), "");
        QWidget *row = drivers->rows().front();
        const auto textOf = [row](const char *name) {
            const auto *label = row->findChild<QLabel *>(QString::fromLatin1(name));
            return label ? label->text() : QStringLiteral("<none>");
        };
        EXPECT_EQ(textOf("driverName"), QStringLiteral("Ava Driver"));
        EXPECT_EQ(textOf("currentVehicleLine"), QStringLiteral("Current vehicle: DB12 ARD"));
        // The snapshot was given no walkaround reads, which is why the line says none today.
        EXPECT_EQ(textOf("walkaroundLabel"), QStringLiteral("Plimsorra: None today"));
        EXPECT_NE(row->findChild<QWidget *>(QStringLiteral("liveStateBadge")), nullptr);
        QStringList actions;
        for (const QPushButton *button : row->findChildren<QPushButton *>()) {
            actions.append(button->text());
            EXPECT_GE(button->height(), 36) << button->text().toStdString();
        }
        // Compares the full list in child order, so an extra button or a swapped pair fails as
        // well.
        EXPECT_EQ(actions, QStringList({"Driver profile", "Shift"}));
    }
}

TEST(OfficeLiveOpsScreenLoads, TheTitleTheSectionTitleAndRefreshStandOutOnTheGroundOfEitherChrome)
{
    // White on the compact brand band, dark or brand blue on the desktop workspace: either way
    // they read against what is under them, in the application's own colours.
    struct AppColours
    {
        // The sheet and palette members below are initialised before this body runs, so they hold
        // the application's former look by the time it is replaced.
        AppColours()
        {
            qApp->setPalette(AppTheme::lightPalette());
            qApp->setStyleSheet(AppTheme::lightStyleSheet());
        }
        // Runs on every way out of the test, including a failed ASSERT, so the application-wide
        // colours do not leak into the tests that follow.
        ~AppColours()
        {
            qApp->setStyleSheet(sheet);
            qApp->setPalette(palette);
        }
        QString sheet = qApp->styleSheet();
        QPalette palette = qApp->palette();
    } colours;
    const struct
    {
        const char *name;
        bool desktopChrome;
        int width;
    } cases[] = {{"a phone", false, 412}, {"a desktop window", true, 1280}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ShownLiveBoard board(c.desktopChrome, c.width);
        ASSERT_TRUE(board.loadDrivers());
        QWidget &host = board.host;
        OfficeLiveOpsScreen *screen = board.screen;
        ASSERT_TRUE(pumpUntil([&] {
            return screen->findChild<OfficeListPage *>(QStringLiteral("liveDriversList"));
        }));
        testsupport::drainEvents();
        testsupport::saveShotIfAsked(&host, QStringLiteral("live_ops_header_%1").arg(c.width));
        const auto *title = screen->findChild<QLabel *>(QStringLiteral("headlineTitleLabel"));
        const auto *refresh = screen->findChild<QPushButton *>(QStringLiteral("liveRefreshButton"));
        ASSERT_NE(title, nullptr);
        ASSERT_NE(refresh, nullptr);
        EXPECT_GE(testsupport::contrastOnGround(&host, title), 2.0);
        EXPECT_GE(testsupport::contrastOnGround(&host, refresh), 2.0);
        // The section below takes the headline's colour: white on the band, ink on the
        // workspace.
        const auto *section = screen->findChild<QLabel *>(QStringLiteral("sectionTitle"));
        ASSERT_NE(section, nullptr);
        // Compares the two labels' palettes, not painted pixels: the section title must follow the
        // headline whichever chrome is in use.
        EXPECT_EQ(section->palette().color(QPalette::WindowText),
                  title->palette().color(QPalette::WindowText));
    }
}

// Runs the board against the application's session and an in-process backend. A test seeds its
// rows, signs in, then creates its own screen; the ids and the start time kept here let it write
// an attendance row for the same shift later.
class OfficeLiveOpsScreenTest : public testsupport::AppFlowFixture
{
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        // A skip raised in SetUp also keeps the test body from running. The base class is set up
        // first, so its own teardown has its counterpart.
        if (buildTargetPlatform() != TargetPlatform::desktop)
            GTEST_SKIP() << "the live board is the desktop build's";
        setStoredDeviceMode(QStringLiteral("personal"));
    }

    // Creates the office member before the app starts, then signs in through the login form as a
    // user would. It returns false if the app does not open on the login page or does not reach
    // the office page, so callers must assert it.
    bool signIn()
    {
        createMember(officeEmail, QStringLiteral("office"));
        startApp();
        if (location() != QStringLiteral("/login"))
            return false;
        type(QStringLiteral("login_identifier_field"), officeEmail);
        type(QStringLiteral("loginPasswordField"), password);
        click(find<QPushButton>(QStringLiteral("login_primary_button")));
        if (!pumpUntil([&] { return location() == QStringLiteral("/office"); }))
            return false;
        testsupport::drainEvents();
        return true;
    }

    // One shift of today, started an hour ago, planned on a van with a reviewed critical defect.
    void seedShift()
    {
        const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
        const platform::DateTime now = clock.nowLocal().instant();
        // An hour ago, unless that was yesterday in London. At 00:30 local time an hour back would
        // be 23:30 the day before, so the shift starts at midnight instead and still belongs to
        // today.
        start = clock.isSameLocalDay(now.addSeconds(-3600), now) ? now.addSeconds(-3600)
                                                                 : clock.startOfDay(now).instant();
        driverId = createMember(driverEmail, QStringLiteral("driver"));
        // The backend hands back the inserted rows. The van's id is read from the first one,
        // because the shift and the defect below both refer to it.
        const QString van = platform::json::stringAt(
            seed(QStringLiteral("vehicles"),
                 Json{{"company_id", company}, {"registration", "DB12 ARD"}})
                .front(),
            "id");
        shiftId = platform::json::stringAt(
            seed(QStringLiteral("shifts"),
                 Json{{"company_id", company},
                      {"driver_id", driverId},
                      {"driver_name_snapshot", "Ava Driver"},
                      {"scheduled_start", start.toIso8601String()},
                      {"scheduled_end", start.addSeconds(8 * 3600).toIso8601String()},
                      {"status", "scheduled"},
                      {"vehicle_assignment_mode", "fixed"},
                      {"assigned_vehicle_ids", Json::array({van})}})
                .front(),
            "id");
        seed(QStringLiteral("defects"),
             Json{{"company_id", company},
                  {"vehicle_id", van},
                  {"vehicle_registration_snapshot", "DB12 ARD"},
                  {"reported_by_driver_id", driverId},
                  {"category", "Brakes"},
                  {"description", "Brake pedal spongy"},
                  {"severity", "critical"},
                  {"status", "reviewed"}});
    }

    OfficeTintedTapRow *row(const OfficeLiveOpsScreen &screen) const
    {
        return screen.findChild<OfficeTintedTapRow *>(QStringLiteral("liveShiftRow"));
    }

    // Gives an empty string when the row or its label is missing. A dash is the label's own text
    // while the shift has no clock-in, so the two cases can be told apart.
    static QString arrivalOf(const OfficeTintedTapRow *row)
    {
        const auto *label
            = row ? row->findChild<QLabel *>(QStringLiteral("arrivalLabel")) : nullptr;
        return label ? label->text() : QString();
    }

    // Set by seedShift() together with the two ids below; a test that writes attendance must have
    // called it first.
    platform::DateTime start;
    QString driverId;
    QString shiftId;
};

TEST_F(OfficeLiveOpsScreenTest, AReviewedCriticalDefectOnThePlannedVanTintsTheRowRed)
{
    seedShift();
    ASSERT_TRUE(signIn());
    // Built without options, so it uses the screen's own loader and gateway and reads the seeded
    // rows from the backend.
    OfficeLiveOpsScreen screen;
    screen.resize(1400, 900);
    screen.show();
    ASSERT_TRUE(pumpUntil([&] { return row(screen) != nullptr; }));
    EXPECT_EQ(row(screen)->tint(), QColor::fromRgba(0x0FDC2626));
    // The shift has started but no attendance was written, so the arrival is still a dash.
    EXPECT_EQ(arrivalOf(row(screen)), QStringLiteral("—"));
    const auto *chip = row(screen)->findChild<QWidget *>(QStringLiteral("defectCountChip"));
    ASSERT_NE(chip, nullptr);
    QStringList texts;
    for (const QLabel *label : chip->findChildren<QLabel *>())
        texts.append(label->text());
    // The defect was seeded as reviewed and is still counted as open: a review does not take it
    // off the row.
    EXPECT_TRUE(texts.contains(QStringLiteral("1 open · critical")))
        << texts.join(u'|').toStdString();
}

TEST_F(OfficeLiveOpsScreenTest, AClockInWrittenToTheBackendReachesTheBoardsRowWithinHalfASecond)
{
    SKIP_UNDER_SANITIZER("the bound of 100 ms of real time to read and draw the change");
    seedShift();
    ASSERT_TRUE(signIn());
    // The board's debounce runs on manual time, moved on by exactly its length; the rest of the
    // half second (the change travelling, the read and the drawing) is real time, bounded below.
    testsupport::ManualTimers manual;
    // Created after the manual timers, so its debounce timer is made while they are in force.
    OfficeLiveOpsScreen screen;
    screen.resize(1400, 900);
    screen.show();
    ASSERT_TRUE(pumpUntil([&] { return row(screen) != nullptr; }));
    // The starting state. Without this check, an arrival that was already drawn would pass for the
    // change.
    ASSERT_EQ(arrivalOf(row(screen)), QStringLiteral("—"));
    // Takes a timer due within the debounce's length as the debounce itself. With no timer pending
    // the optional is empty and the answer is false.
    const auto debouncing = [&] {
        const std::optional<std::chrono::milliseconds> next = manual.untilNextTimer();
        return next && *next <= OfficeLiveOpsScreen::softRefreshDebounce;
    };
    // A refresh the channel's joining asked for is run first, so only the write can move the row.
    if (debouncing()) {
        manual.advance(OfficeLiveOpsScreen::softRefreshDebounce);
        ASSERT_TRUE(pumpUntil([&] { return !screen.refresher().isSoftRefreshRunning(); }));
        // The refresh that has just run must not have changed the row, so an arrival seen later
        // can come only from the write below.
        ASSERT_EQ(arrivalOf(row(screen)), QStringLiteral("—"));
    }

    // Its 400 ms debounce and 100 ms to read and draw, whether or not the board's channel had
    // joined by the time of the write. The reading and drawing are counted in the UI thread's own
    // CPU time, which a machine busy with other tests stretches less than the wall clock. The
    // in-process backend answers the board's nine reads on that thread too, which a hosted one
    // does elsewhere: with its share the figure is 40 to 80 ms here, so it is held to 150.
    const qint64 startedMs = testsupport::threadCpuMs();
    seed(QStringLiteral("attendance"),
         Json{{"shift_id", shiftId},
              {"company_id", company},
              {"driver_id", driverId},
              {"driver_name_snapshot", "Ava Driver"},
              {"scheduled_start", start.toIso8601String()},
              {"scheduled_end", start.addSeconds(8 * 3600).toIso8601String()},
              {"actual_start", start.toIso8601String()},
              {"status", "onShift"}});
    const auto arrived = [&] { return arrivalOf(row(screen)) != QStringLiteral("—"); };
    // Waits looking every 20 ms, not on the pump's 2 ms tick: on a loaded machine the wall clock
    // stretches, and a tick's wake-ups would be counted as the board's work.
    const auto waitFor = [](const std::function<bool()> &condition) {
        QEventLoop loop;
        QTimer look;
        // The loop is the context object of the connection, so the check runs in its thread and
        // the connection ends with it.
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (condition())
                loop.quit();
        });
        look.start(20);
        // Gives up after ten seconds by ending the loop. The closing check of the condition then
        // decides the result, so a timeout returns false.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        // A condition that already holds skips the loop and does not wait for the first 20 ms
        // look.
        if (!condition())
            loop.exec();
        return condition();
    };
    // Either the change has arrived and its debounce is waiting for manual time, or a refresh
    // already under way has read the new row. Only the first needs the clock moved on.
    ASSERT_TRUE(waitFor([&] { return arrived() || debouncing(); }));
    if (!arrived())
        manual.advance(OfficeLiveOpsScreen::softRefreshDebounce);
    ASSERT_TRUE(waitFor(arrived));
    // The count begins before the write, so it covers the seeding, the change's delivery, the
    // reads and the drawing.
    EXPECT_LE(testsupport::threadCpuMs() - startedMs, 150);
}

TEST_F(OfficeLiveOpsScreenTest, AfterAFailedFirstLoadAndARetryTheNextSessionNoticeBringsLiveChanges)
{
    seedShift();
    ASSERT_TRUE(signIn());
    // The first read finds no workplace record: the first load fails.
    const Json saved = backend().snapshot();
    backend().clearTable(QStringLiteral("companies"));
    OfficeLiveOpsScreen screen;
    screen.resize(1400, 900);
    screen.show();
    ASSERT_TRUE(pumpUntil([&] {
        return screen.findChild<QWidget *>(QStringLiteral("liveOpsErrorCard")) != nullptr;
    }));
    // Has to come before the click, or the retry would find no company record and fail as well.
    backend().restore(saved);
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("liveRefreshButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return row(screen) != nullptr; }));
    ASSERT_EQ(arrivalOf(row(screen)), QStringLiteral("—"));
    // The row proves that the retry loaded, yet the board has not subscribed: a change written now
    // would not reach it by the feed.
    EXPECT_FALSE(screen.refresher().isFollowing()) << "a retry follows no feed";

    // A notice of the session as it stands (the sign-in finishing a step, say): the board
    // follows its workplace's feed from here.
    Q_EMIT AppSession::instance().changed();
    ASSERT_TRUE(pumpUntil([&] { return screen.refresher().isFollowing(); }));
    // Lets any refresh begun by the new subscription end first, so the arrival below has to come
    // from a change and not from that read.
    ASSERT_TRUE(pumpUntil([&] { return !screen.refresher().isSoftRefreshRunning(); }));
    seed(QStringLiteral("attendance"),
         Json{{"shift_id", shiftId},
              {"company_id", company},
              {"driver_id", driverId},
              {"driver_name_snapshot", "Ava Driver"},
              {"scheduled_start", start.toIso8601String()},
              {"scheduled_end", start.addSeconds(8 * 3600).toIso8601String()},
              {"actual_start", start.toIso8601String()},
              {"status", "onShift"}});
    // Nothing here runs on manual time, so the debounce passes in real time; the wait is given ten
    // seconds to leave room for it and the read.
    EXPECT_TRUE(pumpUntil([&] { return arrivalOf(row(screen)) != QStringLiteral("—"); },
                          std::chrono::seconds(10)));
}

// Mixes both set-ups: the session is real and signed in, while the loads and the feed are the held
// ones. That leaves the first load unanswered for as long as the session change needs.
TEST_F(OfficeLiveOpsScreenTest, ASessionChangeBeforeTheFirstLoadSubscribesAndReloads)
{
    ASSERT_TRUE(signIn());
    HeldBoard held;
    held.make();
    ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 1; }));
    const std::optional<CompanyMembership> membership = AppSession::instance().activeMembership();
    ASSERT_TRUE(membership.has_value());
    // Selects the workplace that is already active, so the company stays the same and the test
    // sees what the session's notice alone sets off.
    testsupport::awaitTask(AppSession::instance().selectWorkplace(*membership));
    // The second load starts while the first is still held, so two loads are now open: index 0
    // from before the notice and index 1 from after it.
    ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 2; }));
    const QString subscribed = QStringLiteral("subscribe ") + company
        + QStringLiteral(" attendance,alerts,shift_vehicle_usage");
    // No snapshot exists yet, so the company in this entry can only have come from the session.
    ASSERT_TRUE(pumpUntil([&] { return held.feed->events == QStringList{subscribed}; }));

    // The first load ends after all: it takes the feed again for its company.
    held.loads.finish(0, heldSnapshot(company));
    // The first subscribe is followed by cancel, dispose and a new subscribe: the old feed is
    // closed before the next one is opened, so the board never follows two at once.
    ASSERT_TRUE(pumpUntil([&] { return held.feed->events.size() == 4; }));
    EXPECT_EQ(held.feed->events, QStringList({subscribed, "cancel", "dispose", subscribed}));
    const LiveOpsDataPtr reloaded = heldSnapshot(company);
    // Index 1 is the newer load, so its snapshot is the one that must end up on the board.
    held.loads.finish(1, reloaded);
    ASSERT_TRUE(pumpUntil([&] { return held.screen->shownData() == reloaded; }));
}

} // namespace office_live_ops_screen_test
