#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app/app_session.h"
#include "app/target_platform.h"
#include "screens/app_flow_fixture.h"
#include "screens/driver/driver_scaffold.h"

namespace {

using testsupport::pumpUntil;

// The whole application on the phone build, where driver accounts are admitted.
class DriverSignInTest : public testsupport::AppFlowFixture
{
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        if (buildTargetPlatform() != TargetPlatform::phone)
            GTEST_SKIP() << "driver accounts sign in on the phone build only";
        setStoredDeviceMode(QStringLiteral("personal"));
    }

    DriverScaffold *scaffold() const { return app->findChild<DriverScaffold *>(); }
};

TEST_F(DriverSignInTest, ADriverSignsInToTheDriverTabsAndMovesBetweenThem)
{
    createMember(driverEmail, QStringLiteral("driver"));
    startApp();
    ASSERT_EQ(location(), QStringLiteral("/login"));

    type(QStringLiteral("login_identifier_field"), driverEmail);
    type(QStringLiteral("loginPasswordField"), password);
    click(find<QPushButton>(QStringLiteral("login_primary_button")));
    ASSERT_TRUE(pumpUntil(
        [&] {
            return location() == QStringLiteral("/driver") && scaffold() != nullptr
                && scaffold()->isVisible();
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(AppSession::instance().authState(), SessionAuthState::signedIn);

    const QList<QAbstractButton *> tabs
        = scaffold()->findChildren<QAbstractButton *>(QStringLiteral("driverDestinationButton"));
    ASSERT_GE(tabs.size(), 5);
    click(tabs.at(2));
    EXPECT_EQ(location(), QStringLiteral("/driver/rota"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("pageTitle"))->text(), QStringLiteral("Rota"));
    EXPECT_EQ(scaffold()->selectedIndex(), 2);
}

TEST_F(DriverSignInTest, TheDriverAppOpensAfterTheGeofenceMonitoringWasBroughtUp)
{
    createMember(driverEmail, QStringLiteral("driver"));
    startApp();
    ASSERT_EQ(location(), QStringLiteral("/login"));
    auto reasons = std::make_shared<QStringList>();
    SessionSignInHooks hooks = AppSession::instance().signInHooks();
    hooks.driverSessionReady = [reasons](QString reason) -> QCoro::Task<> {
        reasons->append(reason);
        co_return;
    };
    AppSession::instance().setSignInHooks(hooks);

    type(QStringLiteral("login_identifier_field"), driverEmail);
    type(QStringLiteral("loginPasswordField"), password);
    click(find<QPushButton>(QStringLiteral("login_primary_button")));
    ASSERT_TRUE(pumpUntil([&] { return reasons->contains(QStringLiteral("driver_sign_in")); },
                          std::chrono::seconds(20)));
    ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/driver"); }));
    // The sign-in handed the account to the session, whose workplace activation made it ready
    // first, without waiting; the page then waited for its own round before opening the driver
    // app. The account the sign-in settled is not applied once more as a single profile (that
    // would drop its other workplaces), so no round comes from that.
    EXPECT_EQ(
        *reasons,
        QStringList({QStringLiteral("workplace_selected"), QStringLiteral("driver_sign_in")}));
}

} // namespace
