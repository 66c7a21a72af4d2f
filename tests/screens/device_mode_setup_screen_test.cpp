/*
 * Tests the screen that asks whether a device is personal or shared. The flow tests start the
 * whole application, click an option and then the continue button, and follow the answer to the
 * router's location and the stored preference. The remaining tests build the screen alone on a
 * router without routes, to look at its selection and its layout. Navigation finishes later than
 * the click, so the flow tests poll for the new location or page before they read what was stored.
 */
#include "screens/device/device_mode_setup_screen.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app_flow_fixture.h"
#include "devices/device_mode_store.h"
#include "devices/device_profile.h"
#include "platform/routing/router.h"
#include "screens/auth/login_screen.h"

namespace {

using testsupport::awaitTask;
using testsupport::pumpUntil;

struct ModeCase
{
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char *name;
    const char *option;
    const char *location;
    const char *storedMode;
};

class DeviceModeSetupFlowTest : public testsupport::AppFlowFixture,
                                public ::testing::WithParamInterface<ModeCase>
{ };

TEST_P(DeviceModeSetupFlowTest, AFreshDeviceAsksFirstAndTheAnswerLeadsOn)
{
    startApp();
    ASSERT_EQ(location(), QStringLiteral("/device-setup"));
    auto *screen = page<DeviceModeSetupScreen>();
    ASSERT_NE(screen, nullptr);
    auto *continueButton = find<QPushButton>(QStringLiteral("continueButton"));
    EXPECT_FALSE(continueButton->isEnabled());
    EXPECT_FALSE(screen->selectedMode().has_value());

    // Choosing an option only enables the button; the answer takes effect with the click on it.
    click(find<DeviceModeOption>(QString::fromLatin1(GetParam().option)));
    ASSERT_TRUE(continueButton->isEnabled());
    click(continueButton);

    ASSERT_TRUE(pumpUntil([&] { return location() == QString::fromLatin1(GetParam().location); }));
    EXPECT_EQ(preferences->getString(DeviceModeStore::modeKey),
              QString::fromLatin1(GetParam().storedMode));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DeviceModeSetupFlowTest,
    ::testing::Values(ModeCase{"Personal", "personalModeOption", "/login", "personal"},
                      ModeCase{"Shared", "sharedModeOption", "/shared-device-register", "shared"}),
    [](const auto &info) { return std::string(info.param.name); });

class DeviceModeSetupScreenTest : public testsupport::AppFlowFixture
{ };

TEST_F(DeviceModeSetupScreenTest, PersonalLeadsToSignInAndBackThereAsksAgain)
{
    startApp();
    click(find<DeviceModeOption>(QStringLiteral("personalModeOption")));
    click(find<QPushButton>(QStringLiteral("continueButton")));
    ASSERT_TRUE(pumpUntil([&] { return page<LoginScreen>() != nullptr; }));

    click(find<QPushButton>(QStringLiteral("login_back_button")));
    ASSERT_TRUE(pumpUntil([&] { return page<DeviceModeSetupScreen>() != nullptr; }));
    EXPECT_EQ(location(), QStringLiteral("/device-setup"));
    // The answer is held twice, in the running profile and in the preferences, and going back has
    // to clear both.
    EXPECT_FALSE(DeviceProfile::instance().mode().has_value());
    EXPECT_FALSE(preferences->contains(DeviceModeStore::modeKey));
}

TEST_F(DeviceModeSetupScreenTest, NothingIsPreselectedAndTappingTheChosenOptionKeepsIt)
{
    // Stored before the profile is initialised, so the screen opens on a device that already has a
    // mode and must still show nothing chosen.
    setStoredDeviceMode(QStringLiteral("shared"));
    configureClient();
    awaitTask(DeviceProfile::instance().initialize());
    platform::Router router({});
    DeviceModeSetupScreen screen(router);
    screen.resize(1000, 700);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    EXPECT_FALSE(screen.selectedMode().has_value());
    auto *continueButton = screen.findChild<QPushButton *>(QStringLiteral("continueButton"));
    EXPECT_FALSE(continueButton->isEnabled());

    auto *shared = screen.findChild<DeviceModeOption *>(QStringLiteral("sharedModeOption"));
    auto *personal = screen.findChild<DeviceModeOption *>(QStringLiteral("personalModeOption"));
    // Two taps tell a choice from a toggle, which would be off again after the second.
    for (int taps = 0; taps < 2; ++taps)
        QTest::mouseClick(shared, Qt::LeftButton, {}, shared->rect().center());
    EXPECT_EQ(screen.selectedMode(), DeviceUsageMode::shared);
    EXPECT_TRUE(shared->isSelected());
    EXPECT_FALSE(personal->isSelected());
    EXPECT_TRUE(continueButton->isEnabled());
}

TEST_F(DeviceModeSetupScreenTest, TheBrandPanelGoesBesideTheQuestionFrom800Wide)
{
    // Declared before the screen, so it is destroyed after the screen that was built on it.
    platform::Router router({});
    DeviceModeSetupScreen screen(router);
    screen.show();
    const struct
    {
        int width;
        // 799 and 800 sit on both sides of the limit. The order makes every resize flip the
        // layout, so narrowing is tested as well as widening.
        bool wide;
    } cases[] = {{799, false}, {800, true}, {640, false}, {1400, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        screen.resize(c.width, 700);
        QCoreApplication::processEvents();
        EXPECT_EQ(screen.isWideLayout(), c.wide);
    }
}

} // namespace
