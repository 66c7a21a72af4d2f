/*
 * Checks how a signed-in session moves between the driver and office apps. A test signs in one
 * membership on a chosen platform, passes switchAndGo a context whose callback records the
 * destination, and then compares the role, the saved preference and the recorded visits. The
 * session is process-wide, so the fixture replaces it at each sign-in and resets it after each
 * test. A timer in the fixture can hold the workplace activation open, which lets a test act in
 * the middle of a switch.
 */
#include "app/session_app_switch.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_session.h"
#include "support/backend/configured_backend_fixture.h"
#include "support/expect_error.h"
#include "support/timer_gate.h"

namespace session_app_switch_core_test {

namespace {

using testsupport::awaitTask;
using testsupport::pumpUntil;

const QString kSwitchCoreUser = QStringLiteral("5a000000-0000-4000-8000-000000000003");

// Only the role and the office flag vary, because together with the platform they decide whether a
// switch is possible.
CompanyMembership switchCoreMembership(UserRole role, bool officeAccess)
{
    CompanyMembership result;
    result.id = QStringLiteral("m-switch-core");
    result.companyId = QStringLiteral("0a000000-0000-4000-8000-00000000000b");
    result.companyName = QStringLiteral("Harbour Freight");
    result.role = role;
    result.officeAccess = officeAccess;
    result.isActive = true;
    result.joinedAt = platform::DateTime::utc(2025, 1, 2);
    return result;
}

// The process-wide session of one membership, gating roles as the given build does; the
// services that follow a sign-in are left out, and a workplace activation waits while the gate
// runs.
class SessionAppSwitchCoreTest : public testsupport::ConfiguredBackendFixture
{
protected:
    void SetUp() override
    {
        ConfiguredBackendFixture::SetUp();
        configureClient();
    }

    void TearDown() override
    {
        // The session is reset while the backend fixture is still standing, and the base class,
        // set up first, is taken down last.
        control.reset();
        AppSession::resetForTests();
        ConfiguredBackendFixture::TearDown();
    }

    // The order matters: the reset fixes the platform whose roles apply, the hooks go onto that
    // fresh session, and only then is the membership applied, since activation may call them.
    void signInOn(TargetPlatform platform, CompanyMembership membership)
    {
        AppSession::resetForTests(platform);
        SessionSignInHooks quiet;
        // With the timer idle the hook returns at once, as during sign-in; with it running, the
        // hook waits for the next timeout. It holds the address of a fixture member, so the
        // session must be reset before the fixture is destroyed.
        quiet.workplaceActivated = [gate = &activationGate]() -> QCoro::Task<> {
            if (gate->isActive())
                co_await testsupport::nextTimeout(gate);
        };
        quiet.driverSessionReady = [](QString) -> QCoro::Task<> { co_return; };
        quiet.signedOut = []() -> QCoro::Task<> { co_return; };
        AppSession::instance().setSignInHooks(quiet);
        SessionProfile profile;
        profile.displayName = QStringLiteral("Robin Marsh");
        awaitTask(AppSession::instance().applyMembershipBootstrap(kSwitchCoreUser, profile,
                                                                  {std::move(membership)}));
    }

    // The context of the control, recording where the switch goes.
    SessionAppSwitch::ViewContext context()
    {
        SessionAppSwitch::ViewContext result;
        // The fixture remains the owner, so a test can destroy the control while a switch is still
        // under way.
        result.control = control.get();
        result.go = [this](const QString &location) { visited.append(location); };
        return result;
    }

    // Needs a signed-in session, because the optional user is dereferenced unchecked.
    UserRole currentRole() const { return AppSession::instance().currentUser()->role; }

    QTimer activationGate;
    std::unique_ptr<QObject> control = std::make_unique<QObject>();
    QStringList visited;
};

TEST_F(SessionAppSwitchCoreTest, ADriverWithOfficeAccessOnAPhoneMovesBetweenTheAppsAndGoesHome)
{
    signInOn(TargetPlatform::phone, switchCoreMembership(UserRole::driver, true));
    ASSERT_EQ(currentRole(), UserRole::driver);
    EXPECT_EQ(SessionAppSwitch::targetRole(AppSession::instance()), UserRole::office);

    awaitTask(SessionAppSwitch::switchAndGo(context()));
    EXPECT_EQ(currentRole(), UserRole::office);
    EXPECT_EQ(visited, QStringList{QStringLiteral("/office")});
    // The preference follows the switch, so it reads office here and driver after the way back.
    EXPECT_EQ(preferences->getString(AppSession::sessionAppRoleKey), QStringLiteral("office"));

    // From the office app the same switch leads back.
    EXPECT_EQ(SessionAppSwitch::targetRole(AppSession::instance()), UserRole::driver);
    awaitTask(SessionAppSwitch::switchAndGo(context()));
    EXPECT_EQ(currentRole(), UserRole::driver);
    EXPECT_EQ(visited, (QStringList{QStringLiteral("/office"), QStringLiteral("/driver")}));
    EXPECT_EQ(preferences->getString(AppSession::sessionAppRoleKey), QStringLiteral("driver"));
}

TEST_F(SessionAppSwitchCoreTest, ASessionThatCannotSwitchRefusesWithItsSentenceAndGoesNowhere)
{
    struct Case
    {
        const char *name;
        TargetPlatform platform;
        CompanyMembership membership;
        // The role that sign-in should give and that the refused switch must leave in place.
        UserRole role;
    };
    // Each row lacks something different: the desktop admits no driver role, a driver without the
    // flag has no office, and an office membership never becomes a driver. In the first row the
    // session already starts as office, although the membership says driver.
    const Case cases[] = {
        {"desktop, a driver with office access", TargetPlatform::desktop,
         switchCoreMembership(UserRole::driver, true), UserRole::office},
        {"phone, a driver without office access", TargetPlatform::phone,
         switchCoreMembership(UserRole::driver, false), UserRole::driver},
        {"phone, an office membership", TargetPlatform::phone,
         switchCoreMembership(UserRole::office, true), UserRole::office},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // This replaces the session for each row, but the preferences and visits carry over, so a
        // stray write in one row would also fail the rows after it.
        signInOn(c.platform, c.membership);
        ASSERT_EQ(currentRole(), c.role);
        EXPECT_EQ(
            testsupport::stateFailureOf(SessionAppSwitch::switchAndGo(context())),
            QStringLiteral("This account cannot switch between driver and office on this device."));
        EXPECT_EQ(currentRole(), c.role);
        EXPECT_FALSE(preferences->contains(AppSession::sessionAppRoleKey));
        EXPECT_TRUE(visited.isEmpty());
    }
}

TEST_F(SessionAppSwitchCoreTest, AControlGoneBeforeTheSwitchEndsGoesNowhereButTheSessionSwitches)
{
    signInOn(TargetPlatform::phone, switchCoreMembership(UserRole::driver, true));
    // The workplace is still reactivating when the control goes away.
    activationGate.setSingleShot(true);
    // An hour is far longer than the test runs, so the activation stays open until the timer is
    // restarted below.
    activationGate.start(std::chrono::hours(1));
    bool finished = false;
    // The context and flag are parameters and not captures, because parameters are copied into the
    // coroutine's frame, while captures would live in the lambda object.
    auto run = [](SessionAppSwitch::ViewContext ctx, bool *done) -> QCoro::Task<> {
        co_await SessionAppSwitch::switchAndGo(std::move(ctx));
        *done = true;
    };
    // A QCoro task starts running when it is called, so the switch is already under way when the
    // control is destroyed on the next line.
    QCoro::Task<> pending = run(context(), &finished);
    control.reset();
    // Restarting with zero makes the timer fire on the next pass of the event loop, which releases
    // the waiting hook.
    activationGate.start(0);
    awaitTask(std::move(pending));

    EXPECT_TRUE(finished);
    // The role belongs to the session and changes all the same; only the navigation depends on the
    // control being alive.
    EXPECT_EQ(currentRole(), UserRole::office);
    EXPECT_TRUE(visited.isEmpty());
}

TEST_F(SessionAppSwitchCoreTest, TheTargetIsTheOtherAppOfTheCurrentRoleAndItsHomeFollows)
{
    // Signed out, the session has no role: the switch would lead to the office app.
    AppSession::resetForTests(TargetPlatform::phone);
    EXPECT_EQ(SessionAppSwitch::targetRole(AppSession::instance()), UserRole::office);

    signInOn(TargetPlatform::desktop, switchCoreMembership(UserRole::office, true));
    // targetRole names the other app without asking whether it is allowed. A desktop session
    // cannot become a driver, and that refusal comes from switchAndGo.
    EXPECT_EQ(SessionAppSwitch::targetRole(AppSession::instance()), UserRole::driver);

    EXPECT_EQ(SessionAppSwitch::homeOf(UserRole::driver), QStringLiteral("/driver"));
    EXPECT_EQ(SessionAppSwitch::homeOf(UserRole::office), QStringLiteral("/office"));
}

} // namespace

} // namespace session_app_switch_core_test
