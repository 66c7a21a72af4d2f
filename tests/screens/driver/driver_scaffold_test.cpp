/*
 * Runs the driver frame inside the application's route table and a real window, then taps, resizes
 * and routes to check what it shows. The fixture's open() builds a router and a view on the shared
 * fake badge, and the helpers find the frame's parts by object name, so open() has to run before
 * them. Location changes go in through the router or a tap and are read back from the router, the
 * frame and the current page. Badge counts go in through the fake and come out as a dot. The last
 * two tests leave the fixture: one counts a small inbox through the badge store, the other
 * compares the route branches with the tabs.
 */
#include "screens/driver/driver_scaffold.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_routes.h"
#include "app/driver_primary_navigation.h"
#include "app/ui/app_router.h"
#include "app/ui/driver_shell_route.h"
#include "app/ui/driver_task_badge.h"
#include "platform/routing/router.h"
#include "platform/ui/router_view.h"
#include "support/await_task.h"
#include "support/page_checks.h"
#include "tasks/driver_task_badge_store.h"

namespace {

using testsupport::pumpUntil;

// The badge as the tests set it; counts the refreshes asked of it.
class FakeTaskBadge final : public DriverTaskBadgeSource
{
public:
    int taskCount() const override { return m_count; }
    // Counts the request and leaves the count alone, so a dot moves in these tests only when
    // setCount() is called.
    void startRefresh() override { ++refreshes; }

    // Stores the count before emitting, so a slot that reads taskCount() during the signal gets
    // the new value. The signal goes out even when the count is unchanged.
    void setCount(int count)
    {
        m_count = count;
        emit taskCountChanged();
    }

    // Public so that a test can set it back to 0: the badge outlives each open(), and its tally
    // would otherwise carry over from one width to the next.
    int refreshes = 0;

private:
    int m_count = 0;
};

// The application's own route table, without the redirect rules (they keep drivers out of the
// desktop build), shown at a window width.
class DriverScaffoldTest : public ::testing::Test
{
protected:
    // Can be called repeatedly in one test, each time with a new router, view and frame on the
    // same badge. It returns void because the ASSERT_ macros need that.
    void open(int width, const QString &location = AppRoutes::driver)
    {
        // The old view works on the old router by reference, so it has to go before the next line
        // replaces that router.
        view.reset();
        router = std::make_unique<platform::Router>(appRouteTable(badge));
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(width, 800);
        router->go(location);
        view->show();
        // The visibility and geometry checks need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_NE(scaffold(), nullptr);
    }

    // Looked up on each call, not stored, because open() replaces the view and the frame with it.
    DriverScaffold *scaffold() const { return view->findChild<DriverScaffold *>(); }
    QWidget *page() const { return view->currentPage(); }
    QString pageTitle() const
    {
        auto *title = page() ? page()->findChild<QLabel *>(QStringLiteral("pageTitle")) : nullptr;
        return title ? title->text() : QString();
    }
    // Gives null when the frame has no such part, which the tests also use to check that the
    // drawer is absent at rail width.
    QWidget *part(const char *name) const
    {
        return scaffold()->findChild<QWidget *>(QString::fromLatin1(name));
    }
    // isVisible() is true only if the ancestors are visible too, so a part of a hidden frame
    // counts as not shown.
    bool shown(const char *name) const
    {
        QWidget *widget = part(name);
        return widget != nullptr && widget->isVisible();
    }

    // The destinations of the rail or the bottom bar (or of the drawer), in order.
    QList<QAbstractButton *> destinations(const char *container) const
    {
        QWidget *holder = part(container);
        // A missing container gives an empty list, so a size check reports it before a button is
        // used.
        return holder
            ? holder->findChildren<QAbstractButton *>(QStringLiteral("driverDestinationButton"))
            : QList<QAbstractButton *>{};
    }
    // Takes the buttons from whichever container suits the current width, so the same steps can
    // run on the rail and on the bottom bar.
    QList<QAbstractButton *> barDestinations() const
    {
        return destinations(scaffold()->isWide() ? "driverRail" : "driverBottomBar");
    }

    // Accepts a findChild() result directly, since null fails here with a message. Events are
    // pumped until the widget is shown, and only then is its centre clicked.
    void tap(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        const std::string name = widget->objectName().toStdString();
        ASSERT_TRUE(testsupport::pumpUntilShown(widget)) << name;
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // The index counts from 0 in the order Home, Vehicle, Rota, Tasks, Profile. The size check
    // keeps at() within range.
    void tapTab(int index)
    {
        const QList<QAbstractButton *> buttons = barDestinations();
        ASSERT_EQ(buttons.size(), 5);
        tap(buttons.at(index));
    }

    // Returns whether the dot shows on Tasks and, on the way, fails the test for a dot on another
    // tab. A dot that is missing and one that is hidden count the same.
    bool tasksDotShown() const
    {
        const QList<QAbstractButton *> buttons = barDestinations();
        bool shownOnTasks = false;
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            auto *dot = buttons.at(i)->findChild<QWidget *>(QStringLiteral("driverTaskDot"));
            const bool visible = dot != nullptr && dot->isVisible();
            if (i == 3)
                shownOnTasks = visible;
            else
                EXPECT_FALSE(visible) << "dot on destination " << i;
        }
        return shownOnTasks;
    }

    // Members are destroyed in reverse order: the view first, then the router it refers to, then
    // the badge given to the route table.
    FakeTaskBadge badge;
    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
};

TEST_F(DriverScaffoldTest, FromNineHundredWideARailHoldsTheTabsBelowThatABottomBarAndADrawer)
{
    // 899 and 900 pin the limit from both sides: 900 itself already has the rail.
    const struct
    {
        int width;
        bool rail;
    } cases[] = {{899, false}, {900, true}, {1280, true}, {412, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        open(c.width);
        EXPECT_EQ(scaffold()->isWide(), c.rail);
        EXPECT_EQ(shown("driverRail"), c.rail);
        EXPECT_EQ(shown("driverBottomBar"), !c.rail);
        // The drawer is there below the rail's width, closed until asked for.
        EXPECT_EQ(part("driverDrawer") != nullptr, !c.rail);
        EXPECT_FALSE(scaffold()->isDrawerOpen());

        QStringList labels;
        for (const QAbstractButton *button : barDestinations())
            labels.append(button->text());
        EXPECT_EQ(labels, (QStringList{"Home", "Vehicle", "Rota", "Tasks", "Profile"}));

        // The page fills what the navigation leaves: right of the rail, above the bar.
        const QRect pageBox(page()->mapTo(scaffold(), QPoint(0, 0)), page()->size());
        if (c.rail) {
            const QWidget *rail = part("driverRail");
            EXPECT_GE(pageBox.left(), rail->geometry().right());
            // QRect::right() is the last column inside the box, so in a frame 900 wide a page that
            // reaches the edge ends at 899.
            EXPECT_EQ(pageBox.right(), scaffold()->width() - 1);
            // The destinations sit at the top of the rail.
            EXPECT_LT(barDestinations().last()->geometry().bottom(), rail->height() / 2);
        } else {
            const QWidget *bar = part("driverBottomBar");
            // Maps the row just below the bar. In a frame 800 high, a bar of 60 has to start at
            // 740 for this to give 800.
            EXPECT_EQ(bar->mapTo(scaffold(), QPoint(0, bar->height())).y(), scaffold()->height());
            EXPECT_LE(pageBox.bottom(), bar->mapTo(scaffold(), QPoint(0, 0)).y());
            EXPECT_EQ(pageBox.width(), scaffold()->width());
        }
    }
}

TEST_F(DriverScaffoldTest, ResizingAcrossNineHundredSwapsTheNavigationAndKeepsThePage)
{
    open(1000, AppRoutes::driverRota);
    // Becomes null if the swap deletes the page, so the comparison below cannot be met by a new
    // page at the same address.
    QPointer<QWidget> rota = page();
    EXPECT_TRUE(shown("driverRail"));

    view->resize(600, 800);
    // The swap is waited for, and the checks after it rely on it having happened.
    EXPECT_TRUE(pumpUntil([&] { return shown("driverBottomBar"); }));
    EXPECT_FALSE(shown("driverRail"));
    EXPECT_EQ(page(), rota.data());
    EXPECT_TRUE(rota->isVisible());
    EXPECT_EQ(scaffold()->selectedIndex(), 2);
}

TEST_F(DriverScaffoldTest, TappingATabShowsItsPageAndHighlightsIt)
{
    for (const int width : {412, 1024}) {
        SCOPED_TRACE(width);
        open(width);
        // Home comes last because open() starts there: tapped first, it would be the tab already
        // shown, which rebuilds its page instead of switching.
        const struct
        {
            int tab;
            const char *location;
            const char *title;
        } taps[] = {
            {1, "/driver/vehicle", "Vehicle"},
            {2, "/driver/rota", "Rota"},
            {3, "/driver/tasks", "Tasks"},
            {4, "/driver/profile", "Profile"},
            {0, "/driver", "Home"},
        };
        for (const auto &t : taps) {
            SCOPED_TRACE(t.location);
            tapTab(t.tab);
            EXPECT_EQ(router->currentLocation(), QString::fromLatin1(t.location));
            EXPECT_EQ(pageTitle(), QString::fromLatin1(t.title));
            EXPECT_EQ(scaffold()->selectedIndex(), t.tab);
            // The highlight is read through the accessible description, so this also checks what a
            // screen reader is told.
            EXPECT_EQ(barDestinations().at(t.tab)->accessibleDescription(),
                      QStringLiteral("Selected"));
        }
    }
}

TEST_F(DriverScaffoldTest, TheHighlightFollowsTheLocationIntoThePagesOfATab)
{
    open(1024);
    const struct
    {
        const char *location;
        int selected;
    } cases[] = {
        {"/driver/rota?week=2026-12-21", 2},      {"/driver/vehicle", 1}, {"/driver/tasks", 3},
        {"/driver/profile?section=documents", 4}, {"/driver", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location);
        // Goes through the router without a tap, and no events are pumped before the checks, so
        // the highlight has to be right when go() returns. The query in the rota and profile
        // locations must not affect the match.
        router->go(QString::fromLatin1(c.location));
        EXPECT_EQ(scaffold()->selectedIndex(), c.selected);
        // Just one tab may carry a description: with 2 selected, those at 0, 1, 3 and 4 are empty.
        for (qsizetype i = 0; i < 5; ++i)
            EXPECT_EQ(barDestinations().at(i)->accessibleDescription().isEmpty(), i != c.selected);
    }
}

TEST_F(DriverScaffoldTest, TheTasksDotFollowsTheBadgeCountWithoutANavigation)
{
    for (const int width : {412, 1024}) {
        SCOPED_TRACE(width);
        // The pass before ended with a count of 2 and one refresh. Both are reset ahead of open(),
        // because the frame asks for its recount while it is being opened.
        badge.setCount(0);
        badge.refreshes = 0;
        open(width, AppRoutes::driverRota);
        // The frame asks for a recount when it is made.
        EXPECT_EQ(badge.refreshes, 1);
        EXPECT_FALSE(tasksDotShown());

        const QString before = router->currentLocation();
        badge.setCount(3);
        EXPECT_TRUE(tasksDotShown());
        EXPECT_TRUE(scaffold()->showsTaskMark());
        // Going from 3 to 1 keeps the dot, since it marks that there are tasks and not how many.
        // Only 0 removes it.
        badge.setCount(1);
        EXPECT_TRUE(tasksDotShown());
        badge.setCount(0);
        EXPECT_FALSE(tasksDotShown());
        EXPECT_EQ(router->currentLocation(), before);

        // Moving between tabs keeps the frame: no second recount.
        badge.setCount(2);
        tapTab(3);
        tapTab(0);
        EXPECT_TRUE(tasksDotShown());
        EXPECT_EQ(badge.refreshes, 1);
    }
}

TEST_F(DriverScaffoldTest, OpenedOnTheHomeTheFrameLeavesTheRecountToTheHomesLoad)
{
    // The counterpart of the test above: opened on the rota the frame asks once, opened on the
    // home it does not ask. Leaving the home and coming back must not make it ask either.
    badge.refreshes = 0;
    open(412, AppRoutes::driver);
    EXPECT_EQ(badge.refreshes, 0) << "the home's load recounts as it ends";
    tapTab(3);
    tapTab(0);
    EXPECT_EQ(badge.refreshes, 0);
}

TEST_F(DriverScaffoldTest, TappingTheTabShownTakesItBackToItsFirstPageAndOtherTabsKeepTheirs)
{
    open(412);
    QPointer<QWidget> home = page();
    tapTab(2);
    // Further into the rota tab: a week of its own.
    router->go(QStringLiteral("/driver/rota?week=2026-12-21"));
    // Held weakly, so the test can tell a page that was kept from one that was rebuilt, and later
    // see it deleted.
    QPointer<QWidget> rotaWeek = page();
    ASSERT_NE(rotaWeek.data(), nullptr);

    // Another tab and back: each is where it was left, with the same page.
    tapTab(0);
    EXPECT_EQ(router->currentLocation(), AppRoutes::driver);
    EXPECT_EQ(page(), home.data());
    tapTab(2);
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/driver/rota?week=2026-12-21"));
    EXPECT_EQ(page(), rotaWeek.data());

    // The tab shown, tapped again: back to its first page, built afresh.
    tapTab(2);
    EXPECT_EQ(router->currentLocation(), AppRoutes::driverRota);
    EXPECT_NE(page(), rotaWeek.data());
    EXPECT_EQ(pageTitle(), QStringLiteral("Rota"));
    // The replaced page may outlive the tap for a while, so its deletion is waited for.
    EXPECT_TRUE(pumpUntil([&] { return rotaWeek.isNull(); }));

    // Home again: its page was kept through all of it.
    tapTab(0);
    EXPECT_EQ(page(), home.data());
    // The second tap in a row on Home leaves the location as it was, yet the page has to be a new
    // one.
    tapTab(0);
    EXPECT_EQ(router->currentLocation(), AppRoutes::driver);
    EXPECT_NE(page(), home.data());
}

TEST_F(DriverScaffoldTest, TheDrawerClosesBeforeItSwitchesAndATapBesideItOnlyClosesIt)
{
    open(412);
    // The bottom bar's menu control opens the drawer.
    QWidget *bar = part("driverBottomBar");
    ASSERT_NE(bar, nullptr);
    auto *menu = bar->findChild<QAbstractButton *>(QStringLiteral("driverDrawerButton"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->accessibleName(), QStringLiteral("Open navigation menu"));
    ASSERT_TRUE(pumpUntil([&] { return menu->isVisible(); }));
    testsupport::saveShotIfAsked(scaffold(), QStringLiteral("driver_bottom_bar_menu"));
    tap(menu);
    ASSERT_TRUE(scaffold()->isDrawerOpen());
    testsupport::saveShotIfAsked(scaffold(), QStringLiteral("driver_drawer_open"));
    // These pointers are used again after the drawer has been closed and reopened, so the entries
    // must survive a close.
    const QList<QAbstractButton *> entries = destinations("driverDrawer");
    ASSERT_EQ(entries.size(), 5);
    // Twelve clear above the first entry.
    EXPECT_GE(entries.first()->y(), 12);

    QWidget *scrim = part("driverDrawerScrim");
    ASSERT_NE(scrim, nullptr);
    // Ten pixels in from the right edge is beside the drawer, so the click lands on the scrim.
    QTest::mouseClick(scrim, Qt::LeftButton, {}, QPoint(scrim->width() - 10, 300));
    EXPECT_FALSE(scaffold()->isDrawerOpen());
    EXPECT_EQ(router->currentLocation(), AppRoutes::driver);

    scaffold()->openDrawer();
    // Set while the drawer is open, so the entry's dot has to follow the signal and not just the
    // state at opening.
    badge.setCount(1);
    EXPECT_TRUE(entries.at(3)->findChild<QWidget *>(QStringLiteral("driverTaskDot"))->isVisible());
    tap(entries.at(4));
    EXPECT_FALSE(scaffold()->isDrawerOpen());
    EXPECT_EQ(router->currentLocation(), AppRoutes::driverProfile);
    EXPECT_EQ(pageTitle(), QStringLiteral("Profile"));
    EXPECT_EQ(scaffold()->selectedIndex(), 4);
}

TEST_F(DriverScaffoldTest, ADriverPageOpensOverTheTabsAndItsBackArrowReturnsToTheTabAsItWas)
{
    open(412, AppRoutes::driverProfile);
    QPointer<QWidget> profile = page();
    // push() lays the page over the tabs and keeps the profile beneath, so the back arrow can
    // return to the same widget. The go() further down leaves nothing beneath.
    router->push(AppRoutes::driverHours);
    EXPECT_EQ(pageTitle(), QStringLiteral("My hours"));
    // Over the tabs: the frame is not shown with it.
    EXPECT_EQ(DriverScaffold::of(page()), nullptr);
    EXPECT_FALSE(scaffold()->isVisible());

    tap(page()->findChild<QWidget *>(QStringLiteral("driverHubLeadingAction")));
    EXPECT_EQ(router->currentLocation(), AppRoutes::driverProfile);
    EXPECT_EQ(page(), profile.data());
    EXPECT_TRUE(scaffold()->isVisible());
    EXPECT_EQ(DriverScaffold::of(page()), scaffold());

    // Reached directly there is nothing under it: back leads to the profile that links it.
    router->go(AppRoutes::driverHours);
    tap(page()->findChild<QWidget *>(QStringLiteral("driverHubLeadingAction")));
    EXPECT_EQ(router->currentLocation(), AppRoutes::driverProfile);
}

TEST(DriverScaffoldBadge, TheTasksDotShowsTheOpenTasksOfTheDriverInbox)
{
    // An inbox with two open vehicle jobs and nothing else.
    DriverTaskSources sources;
    // Each source is a coroutine that ends at once with nothing, so whatever is counted comes from
    // the vehicle jobs.
    sources.announcements = []() -> QCoro::Task<QList<Announcement>> { co_return {}; };
    sources.documents = []() -> QCoro::Task<QList<DriverDocumentItem>> { co_return {}; };
    sources.compliance = []() -> QCoro::Task<QList<DriverComplianceRecord>> { co_return {}; };
    sources.incidents = []() -> QCoro::Task<QList<Incident>> { co_return {}; };
    sources.availability = []() -> QCoro::Task<QList<DriverAvailabilityRequest>> { co_return {}; };
    sources.plimsorraCheck
        = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    sources.vehicleJobs = []() -> QCoro::Task<QList<DriverVehicleJob>> {
        DriverVehicleJob cleaning;
        cleaning.id = QStringLiteral("job-1");
        DriverVehicleJob runOut;
        runOut.id = QStringLiteral("job-2");
        runOut.kind = DriverVehicleJobKind::runOut;
        co_return QList<DriverVehicleJob>{cleaning, runOut};
    };
    // A fixed time keeps the count independent of the day the test runs.
    sources.now = [] { return platform::DateTime::utc(2026, 12, 15, 9); };
    // The sources are moved into the collector and must not be used afterwards. The store is
    // declared ahead of the badge, router and view, so it outlives them.
    DriverTaskBadgeStore store{DriverTaskCollector(std::move(sources))};
    DriverTaskBadge badge(store);

    platform::Router router(appRouteTable(badge));
    platform::ui::RouterView view(router);
    view.resize(412, 800);
    // Opened on a tab other than the home, whose own load would recount.
    router.go(AppRoutes::driverRota);
    view.show();
    auto *scaffold = view.findChild<DriverScaffold *>();
    ASSERT_NE(scaffold, nullptr);
    // Made, the frame recounted the inbox.
    EXPECT_TRUE(pumpUntil([&] { return store.count() == 2; }));
    EXPECT_TRUE(scaffold->showsTaskMark());
    const auto tasks
        = scaffold->findChild<QWidget *>(QStringLiteral("driverBottomBar"))
              ->findChildren<QAbstractButton *>(QStringLiteral("driverDestinationButton"))
              .at(3);
    EXPECT_TRUE(tasks->findChild<QWidget *>(QStringLiteral("driverTaskDot"))->isVisible());

    // The task list's own count after it reloaded empty.
    store.setCount(0);
    EXPECT_FALSE(scaffold->showsTaskMark());
    EXPECT_FALSE(tasks->findChild<QWidget *>(QStringLiteral("driverTaskDot"))->isVisible());
}

// The frame shows the tab at an index by showing the branch at that index: each tab of the
// driver navigation has its branch, in the tabs' order, and no branch is left without a tab.
TEST(DriverShellRoute, EachTabOfTheDriverNavigationIsTheBranchAtItsIndex)
{
    FakeTaskBadge badge;
    const platform::RouteNode shell = DriverShellRoute::node(badge);
    const QList<DriverPrimaryNavDestination> &tabs = DriverPrimaryNavigation::destinations();
    // Stops the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(shell.children.size(), tabs.size());
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        EXPECT_EQ(shell.children.at(i).pattern, tabs.at(i).path);
        EXPECT_NE(shell.children.at(i).builder, nullptr);
    }
}

} // namespace
