/*
 * Checks the button in the office account controls that moves a signed-in user between the driver
 * app and the office app. A test signs in through signInOn, builds the controls with openActions,
 * and then looks at the button or clicks it. Navigation goes to a handler that appends each target
 * to locations, so the tests can compare where a switch led without a router. The pushGate timer
 * lets one test hold a switch half done while the controls are destroyed.
 */
#include <QAbstractButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_session.h"
#include "screens/office/office_app_shell.h"
#include "support/backend/configured_backend_fixture.h"
#include "support/timer_gate.h"
#include "widgets/office_shell_scope.h"

namespace session_app_switch_test {

using testsupport::awaitTask;
using testsupport::pumpUntil;

const QString kSwitchUser = QStringLiteral("5a000000-0000-4000-8000-000000000002");
const QString kSwitchCompany = QStringLiteral("0a000000-0000-4000-8000-00000000000a");

// Only the role and the office access vary; the membership is otherwise fixed and active, so it
// adds no other difference between cases.
CompanyMembership switchMembership(UserRole role, bool officeAccess)
{
    CompanyMembership result;
    result.id = QStringLiteral("m-switch");
    result.companyId = kSwitchCompany;
    result.companyName = QStringLiteral("Harbour Freight");
    result.role = role;
    result.officeAccess = officeAccess;
    result.isActive = true;
    result.joinedAt = platform::DateTime::utc(2025, 1, 2);
    return result;
}

// The account controls of the office frame over a session that gates roles as the given build
// does; the services that follow a sign-in are left out.
class SessionAppSwitchTest : public testsupport::ConfiguredBackendFixture
{
protected:
    void SetUp() override
    {
        ConfiguredBackendFixture::SetUp();
        configureClient();
        // The handler captures this fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        OfficeNavigation::setGoHandler(
            [this](const QString &location) { locations.append(location); });
    }

    void TearDown() override
    {
        actions.reset();
        OfficeNavigation::setGoHandler({});
        AppSession::resetForTests();
        ConfiguredBackendFixture::TearDown();
    }

    void signInOn(TargetPlatform platform, CompanyMembership membership)
    {
        // Resetting first lets one test sign in several times, as the case table does, each time
        // for its own platform.
        AppSession::resetForTests(platform);
        SessionSignInHooks quiet;
        // With the gate stopped the hook finishes at once, so an ordinary sign-in does not wait.
        // With the gate running it suspends until the next timeout. The gate is read when the hook
        // runs, so a test can start it after signing in.
        quiet.workplaceActivated = [gate = &pushGate]() -> QCoro::Task<> {
            if (gate->isActive())
                co_await testsupport::nextTimeout(gate);
        };
        quiet.driverSessionReady = [](QString) -> QCoro::Task<> { co_return; };
        quiet.signedOut = []() -> QCoro::Task<> { co_return; };
        AppSession::instance().setSignInHooks(quiet);
        SessionProfile profile;
        profile.displayName = QStringLiteral("Robin Marsh");
        awaitTask(AppSession::instance().applyMembershipBootstrap(kSwitchUser, profile,
                                                                  {std::move(membership)}));
    }

    void openActions(bool allowAppSwitch)
    {
        actions = std::make_unique<OfficeAccountActions>(allowAppSwitch);
        actions->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(actions.get()));
    }

    QAbstractButton *switchButton() const
    {
        return actions->findChild<QAbstractButton *>(QStringLiteral("sessionAppSwitchButton"));
    }
    // A button that does not exist and one that is hidden both count as not shown. The lookup is
    // repeated on each call, so no pointer outlives a rebuild of the controls.
    bool switchShown() const { return switchButton() != nullptr && switchButton()->isVisible(); }

    // While running, a workplace activation's push registration waits for it.
    QTimer pushGate;
    std::unique_ptr<OfficeAccountActions> actions;
    QStringList locations;
};

TEST_F(SessionAppSwitchTest, TheSwitchShowsOnlyWhereTheSessionCanMoveToTheOtherApp)
{
    struct Case
    {
        const char *name;
        TargetPlatform platform;
        CompanyMembership membership;
        bool allowAppSwitch;
        bool shown;
    };
    // The first row is the combination that shows the button. Each later row changes one input of
    // it: the flag, the office access, the role, then the platform.
    const Case cases[] = {
        {"phone, a driver with office access, compact bar", TargetPlatform::phone,
         switchMembership(UserRole::driver, true), true, true},
        {"phone, the desktop header", TargetPlatform::phone,
         switchMembership(UserRole::driver, true), false, false},
        {"phone, a driver without office access", TargetPlatform::phone,
         switchMembership(UserRole::driver, false), true, false},
        {"phone, an office membership", TargetPlatform::phone,
         switchMembership(UserRole::office, true), true, false},
        {"desktop, a driver with office access", TargetPlatform::desktop,
         switchMembership(UserRole::driver, true), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        signInOn(c.platform, c.membership);
        openActions(c.allowAppSwitch);
        EXPECT_EQ(switchShown(), c.shown);
    }
}

TEST_F(SessionAppSwitchTest, PressingTheSwitchMovesTheSessionToTheOtherAppAndGoesThere)
{
    signInOn(TargetPlatform::phone, switchMembership(UserRole::driver, true));
    ASSERT_EQ(AppSession::instance().currentUser()->role, UserRole::driver);
    openActions(true);
    ASSERT_TRUE(switchShown());
    EXPECT_EQ(switchButton()->toolTip(), QStringLiteral("Office app"));
    EXPECT_EQ(switchButton()->accessibleName(), QStringLiteral("Office app"));

    QTest::mouseClick(switchButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !locations.isEmpty(); }));
    EXPECT_EQ(locations, QStringList{QStringLiteral("/office")});
    EXPECT_EQ(AppSession::instance().currentUser()->role, UserRole::office);
    EXPECT_EQ(preferences->getString(AppSession::sessionAppRoleKey), QStringLiteral("office"));

    // The controls follow the session: the switch now leads back to the driver app.
    ASSERT_TRUE(switchShown());
    EXPECT_EQ(switchButton()->toolTip(), QStringLiteral("Driver app"));
    QTest::mouseClick(switchButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return locations.size() == 2; }));
    EXPECT_EQ(locations.last(), QStringLiteral("/driver"));
    EXPECT_EQ(AppSession::instance().currentUser()->role, UserRole::driver);
    EXPECT_EQ(preferences->getString(AppSession::sessionAppRoleKey), QStringLiteral("driver"));
}

TEST_F(SessionAppSwitchTest, ControlsGoneBeforeTheSwitchEndsNavigateNowhere)
{
    signInOn(TargetPlatform::phone, switchMembership(UserRole::driver, true));
    openActions(true);
    ASSERT_TRUE(switchShown());

    // The switch is still reactivating the workplace when the frame goes away.
    pushGate.setSingleShot(true);
    // An hour outlasts the test, so the hook stays suspended until the restart below. Being
    // single-shot, the timer turns inactive once it fires, which the later wait looks for.
    pushGate.start(std::chrono::hours(1));
    QTest::mouseClick(switchButton(), Qt::LeftButton);
    actions.reset();
    // Restarted with zero, the timer fires from the event loop, when the controls are already
    // gone, and resumes the hook.
    pushGate.start(0);
    ASSERT_TRUE(pumpUntil([&] { return !pushGate.isActive(); }));
    QCoreApplication::processEvents();

    // The changed role shows that the switch did finish; without it, an empty list of locations
    // could mean that the switch never got that far.
    EXPECT_EQ(AppSession::instance().currentUser()->role, UserRole::office);
    EXPECT_TRUE(locations.isEmpty());
}

} // namespace session_app_switch_test
