#include "screens/office/more/office_more_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app/app_session.h"
#include "app/ui/office_shell_route.h"
#include "platform/routing/router.h"
#include "platform/ui/router_view.h"
#include "support/await_task.h"
#include "support/office_shell_host.h"
#include "widgets/office_shell_scope.h"
#include "workplace/company_membership.h"
#include "workplace/membership_session_bootstrap.h"

namespace office_more_screen_test {

namespace {

using testsupport::awaitTask;
using testsupport::pumpUntil;

// The office role gets office access whatever the flag says: office with false still yields true,
// while driver with false yields false.
CompanyMembership moreMembership(UserRole role, bool officeAccess)
{
    CompanyMembership membership;
    membership.id = QStringLiteral("m-more");
    membership.companyId = QStringLiteral("0b8f2c1e-4d6a-4c1b-9a53-1f0e2d3c4b5a");
    membership.companyName = QStringLiteral("Alpha Haulage");
    membership.role = role;
    membership.officeAccess = officeAccess || role == UserRole::office;
    membership.isActive = true;
    membership.joinedAt = platform::DateTime::utc(2025, 1, 2);
    return membership;
}

class OfficeMoreScreenTest : public ::testing::Test
{
protected:
    // The page follows the session while it is open, so it is destroyed before the session is
    // reset.
    void TearDown() override
    {
        page.reset();
        OfficeNavigation::setGoHandler(previousGo);
        AppSession::resetForTests();
    }

    // Locations end up in visited instead of being navigated to. Nothing is awaited here, so a
    // test that needs a signed-in session from the start calls signIn() first.
    void open()
    {
        previousGo = OfficeNavigation::setGoHandler(
            [this](const QString &location) { visited.append(location); });
        page = std::make_unique<OfficeMoreScreen>();
        page->resize(1280, 1000);
        testsupport::standInOfficeShell(page.get());
        page->show();
    }

    // The session of one account in one membership, on a build of the platform; the services
    // that follow a sign-in are left out.
    void signIn(TargetPlatform platform, UserRole role, bool officeAccess)
    {
        AppSession::resetForTests(platform);
        // Each hook is a coroutine that returns at once, so signing in does not wait on outside
        // work. They are set before the bootstrap is applied, since that is what signs the account
        // in.
        SessionSignInHooks quiet;
        quiet.workplaceActivated = []() -> QCoro::Task<> { co_return; };
        quiet.driverSessionReady = [](QString) -> QCoro::Task<> { co_return; };
        quiet.signedOut = []() -> QCoro::Task<> { co_return; };
        AppSession::instance().setSignInHooks(quiet);
        MembershipSessionBootstrap bootstrap;
        bootstrap.userId = QStringLiteral("u-dee");
        bootstrap.displayName = QStringLiteral("Dee");
        bootstrap.memberships = {moreMembership(role, officeAccess)};
        // Runs the task to its end, so the session is settled by the time signIn() returns and a
        // page opened next sees the final role.
        awaitTask(AppSession::instance().applySessionBootstrap(bootstrap));
    }

    // Looked up on each call because the section comes and goes while the page stays open. Null
    // means it is not in the page at all, not that it is merely hidden.
    QWidget *switchSection() const
    {
        return page->findChild<QWidget *>(QStringLiteral("sessionAppSwitchSection"));
    }

    std::unique_ptr<OfficeMoreScreen> page;
    QStringList visited;
    OfficeNavigation::GoHandler previousGo;
};

TEST_F(OfficeMoreScreenTest, TenLinksInTheirOrderEachOpenTheirRoute)
{
    open();
    // The expected order on screen, and also the order of the visits, as the rows are clicked from
    // first to last.
    const QStringList routes{"/office/drivers",
                             "/office/checklist-templates",
                             "/office/rota",
                             "/office/announcements",
                             "/office/send-notification",
                             "/office/compliance",
                             "/office/reports",
                             "/office/alerts",
                             "/office/devices",
                             "/office/settings"};
    QStringList groupTitles;
    // The titles come from the static group list, whereas the links below are read from the rows
    // the page actually built.
    for (const OfficeMoreScreen::Group &group : OfficeMoreScreen::groups())
        groupTitles.append(group.title);
    EXPECT_EQ(
        groupTitles,
        (QStringList{"Planning", "Communications", "Compliance & reporting", "Administration"}));
    const QList<QWidget *> rows = page->findChildren<QWidget *>(QStringLiteral("hubLinkRow"));
    QStringList shown;
    for (QWidget *row : rows) {
        shown.append(row->property("routePath").toString());
        // Each click should add one location to visited. Comparing the whole list at the end
        // therefore catches a row that opens the wrong route, none, or more than one.
        QTest::mouseClick(row, Qt::LeftButton);
    }
    EXPECT_EQ(shown, routes);
    EXPECT_EQ(visited, routes);
}

TEST_F(OfficeMoreScreenTest, TheAppSwitchFollowsWhatTheSessionAllows)
{
    // One account on one kind of build, with shown as the expected result for both the session's
    // rule and the page's section.
    struct Case
    {
        const char *name;
        TargetPlatform platform;
        UserRole role;
        bool officeAccess;
        bool shown;
    };
    // Shown only for a driver membership with office access, on a build that runs both apps.
    const Case cases[] = {
        {"office member on the desktop", TargetPlatform::desktop, UserRole::office, true, false},
        {"driver with office access on the desktop", TargetPlatform::desktop, UserRole::driver,
         true, false},
        {"office member on a phone", TargetPlatform::phone, UserRole::office, true, false},
        {"driver without office access on a phone", TargetPlatform::phone, UserRole::driver, false,
         false},
        {"driver with office access on a phone", TargetPlatform::phone, UserRole::driver, true,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        signIn(c.platform, c.role, c.officeAccess);
        open();
        // The session and the page are checked separately, so a failure tells whether the rule or
        // its display is off.
        EXPECT_EQ(AppSession::instance().canSwitchSessionApp(), c.shown);
        EXPECT_EQ(switchSection() != nullptr, c.shown);
        // Closes the page before the next turn resets the session, so the old page is not there to
        // react to it.
        page.reset();
    }
}

TEST_F(OfficeMoreScreenTest, TheSectionAppearsAndHidesWithTheSessionWithoutLeavingThePage)
{
    // A fresh session on a phone build with nobody signed in, which is why the section is missing
    // at first although this build can offer it.
    AppSession::resetForTests(TargetPlatform::phone);
    open();
    EXPECT_EQ(switchSection(), nullptr);

    MembershipSessionBootstrap bootstrap;
    bootstrap.userId = QStringLiteral("u-dee");
    bootstrap.memberships = {moreMembership(UserRole::driver, true)};
    awaitTask(AppSession::instance().applySessionBootstrap(bootstrap));
    ASSERT_NE(switchSection(), nullptr);
    // The test does not assume which app the session starts in. It reads the role and expects the
    // row to name the other app.
    const UserRole current = AppSession::instance().currentUser()->role;
    const QString title
        = switchSection()->findChild<QLabel *>(QStringLiteral("switchTitle"))->text();
    EXPECT_EQ(title, current == UserRole::office ? "Driver app" : "Office app");

    // Takes away the workplace while the same page stays open; the section must leave the page
    // without it being rebuilt by the test.
    AppSession::instance().clearActiveWorkplace();
    EXPECT_EQ(switchSection(), nullptr);
}

TEST_F(OfficeMoreScreenTest, TappingTheSwitchRowMovesTheSessionToTheOtherAppAndGoesThere)
{
    signIn(TargetPlatform::phone, UserRole::driver, true);
    // Pins the starting side, so that the change to office at the end is known to come from the
    // click.
    ASSERT_EQ(AppSession::instance().currentUser()->role, UserRole::driver);
    open();
    ASSERT_NE(switchSection(), nullptr);
    EXPECT_EQ(switchSection()->findChild<QLabel *>(QStringLiteral("switchTitle"))->text(),
              QStringLiteral("Office app"));

    QTest::mouseClick(switchSection()->findChild<QWidget *>(QStringLiteral("sessionAppSwitchRow")),
                      Qt::LeftButton);
    // The switch is asynchronous, so the recorded location is the sign that it has got as far as
    // navigating. The role is checked after that and must have changed by then.
    ASSERT_TRUE(pumpUntil([&] { return !visited.isEmpty(); }));
    EXPECT_EQ(visited, QStringList{QStringLiteral("/office")});
    EXPECT_EQ(AppSession::instance().currentUser()->role, UserRole::office);
    // The page followed the session: the row now offers the way back.
    ASSERT_NE(switchSection(), nullptr);
    EXPECT_EQ(switchSection()->findChild<QLabel *>(QStringLiteral("switchTitle"))->text(),
              QStringLiteral("Driver app"));
}

// The compact office shell of the phone build, where the bottom bar's last destination is the
// only way to the areas it leaves out.
class OfficeMoreReachTest : public ::testing::Test
{
protected:
    // Set before the test builds its router and view, so the shell is created for a phone from the
    // start.
    void SetUp() override { setBuildTargetPlatformForTests(TargetPlatform::phone); }

    // The view was built on a reference to the router and has to go first. The handlers are
    // emptied after that, so later navigation does not go through one set while this router lived,
    // and nullopt removes the platform override.
    void TearDown() override
    {
        view.reset();
        router.reset();
        OfficeNavigation::setGoHandler({});
        OfficeNavigation::setPushHandler({});
        OfficeNavigation::setPopHandler({});
        OfficeNavigation::setBackHandler({});
        setBuildTargetPlatformForTests(std::nullopt);
    }

    // The widget of that name whose property holds the path.
    static QWidget *withPath(const QWidget *root, const char *objectName, const char *property,
                             const char *path)
    {
        // Returns the first match in the widget tree. The property is compared as a whole string,
        // so /office/more does not match a longer path that begins with it.
        for (QWidget *widget : root->findChildren<QWidget *>(QString::fromLatin1(objectName))) {
            if (widget->property(property).toString() == QLatin1String(path))
                return widget;
        }
        return nullptr;
    }

    // Declared before the view, so that even plain member destruction, which runs in reverse,
    // takes the view down first.
    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
};

TEST_F(OfficeMoreReachTest, OnAPhoneTheBottomBarsMoreOpensThePageAndItsLinksLeadOn)
{
    router
        = std::make_unique<platform::Router>(QList<platform::RouteNode>{OfficeShellRoute::node()});
    view = std::make_unique<platform::ui::RouterView>(*router);
    view->resize(420, 860);
    // Starts on a page other than More, so that arriving there must come from the click on the
    // bar.
    router->go(QStringLiteral("/office/devices"));
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));

    QWidget *more = withPath(view.get(), "officeDestinationButton", "path", "/office/more");
    ASSERT_NE(more, nullptr) << "the compact bar offers More";
    QTest::mouseClick(more, Qt::LeftButton);
    ASSERT_TRUE(
        pumpUntil([&] { return router->currentLocation() == QStringLiteral("/office/more"); }));
    // The cast proves that the route built the real More page; a matching location alone would not
    // show that.
    auto *page = qobject_cast<OfficeMoreScreen *>(view->currentPage());
    ASSERT_NE(page, nullptr);
    // The button is searched for again instead of reusing the earlier pointer, so the check does
    // not depend on the bar surviving the navigation.
    EXPECT_TRUE(withPath(view.get(), "officeDestinationButton", "path", "/office/more")
                    ->property("checked")
                    .toBool());

    // Searched below the page and not the whole view, so the link is known to belong to More. It
    // leads back to where the test began.
    QWidget *devices = withPath(page, "hubLinkRow", "routePath", "/office/devices");
    ASSERT_NE(devices, nullptr);
    QTest::mouseClick(devices, Qt::LeftButton);
    EXPECT_TRUE(
        pumpUntil([&] { return router->currentLocation() == QStringLiteral("/office/devices"); }));
}

} // namespace

} // namespace office_more_screen_test
