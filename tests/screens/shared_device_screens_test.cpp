/*
 * Drives the whole application as a tablet shared by drivers: registering it with a setup code,
 * picking a driver, and signing in with that driver's password. The stored preferences decide the
 * first page, since a shared device without a registration opens the registration page and a
 * registered one opens the driver picker. Tests therefore prepare the device and its members
 * before calling startApp. They then type and click like a user, pump the event loop until the
 * page settles, and compare page texts, preferences, backend rows and the log of server calls.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "account/driver_session_keep_alive.h"
#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/target_platform.h"
#include "app_flow_fixture.h"
#include "devices/device_identity_store.h"
#include "devices/device_mode_store.h"
#include "localbackend/functions/devices.h"
#include "platform/errors/errors.h"
#include "platform/routing/router.h"
#include "screens/auth/shared_driver_password_screen.h"
#include "screens/device/shared_device_registration_screen.h"
#include "screens/device/shared_driver_select_screen.h"
#include "support/manual_time.h"
#include "widgets/async_state_card.h"

namespace {

using testsupport::awaitTask;
using testsupport::pumpUntil;

const QString kTabletIdentifier = QStringLiteral("5e000000-0000-4000-8000-00000000beef");

// The whole application on a shared device, against the local backend.
class SharedDeviceScreensTest : public testsupport::AppFlowFixture
{
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        // The mode and the identifier are written after the base set-up and before a test calls
        // startApp, so the application already finds a shared device when it starts.
        setStoredDeviceMode(QStringLiteral("shared"));
        preferences->setString(DeviceIdentityStore::identifierKey, kTabletIdentifier);
    }

    void TearDown() override
    {
        // Clears the platform override that the phone tests below set, so that it does not leak
        // into tests that run later in the same process.
        setBuildTargetPlatformForTests(std::nullopt);
        AppFlowFixture::TearDown();
    }

    // The backend's record of this tablet, as a completed registration leaves it.
    QString registerThisDevice()
    {
        // The id the backend gave the seeded row is the one stored on the device, so both sides
        // name the same registration. The row also carries the identifier from SetUp, which
        // lastDriverOfTheTablet uses to find it again.
        const QString deviceId
            = platform::json::stringAt(seed(QStringLiteral("company_devices"),
                                            Json{{"company_id", company},
                                                 {"friendly_name", "Yard tablet"},
                                                 {"device_identifier", kTabletIdentifier}})
                                           .front(),
                                       "id");
        preferences->setString(DeviceModeStore::registeredDeviceIdKey, deviceId);
        preferences->setString(DeviceModeStore::registeredCompanyIdKey, company);
        return deviceId;
    }

    // The server functions called since the last clear of the log, by name.
    QStringList rpcCalls()
    {
        // Requests to other paths are skipped and the prefix is cut off, so
        // "/rest/v1/rpc/register_shared_device" is listed as "register_shared_device". Names stay
        // in log order and repeats are kept, which lets a test compare the exact calls.
        QStringList names;
        for (const localbackend::LoggedRequest &request : backend().requestLog()) {
            if (request.path.startsWith(QStringLiteral("/rest/v1/rpc/")))
                names.append(request.path.mid(QStringLiteral("/rest/v1/rpc/").size()));
        }
        return names;
    }

    // Every text the page shows, in labels and fields.
    QStringList shownTexts() const
    {
        // findChildren also returns hidden widgets, so a text counts here even when it is not
        // visible at the moment.
        QStringList texts;
        for (QLabel *label : currentPage()->findChildren<QLabel *>())
            texts.append(label->text());
        for (QLineEdit *field : currentPage()->findChildren<QLineEdit *>())
            texts.append(field->text());
        return texts;
    }

    // Empty when the page has no state card, so a wait for a certain message simply goes on until
    // the card appears.
    QString stateCardMessage() const
    {
        auto *card = currentPage()->findChild<AsyncStateCard *>();
        return card != nullptr ? card->message() : QString();
    }

    // Finds the row by the tablet's identifier. The result is empty both when no driver has been
    // recorded, where the column is not a string, and when the tablet has no row at all.
    QString lastDriverOfTheTablet()
    {
        for (const Json &row : backend().rows(QStringLiteral("company_devices"))) {
            if (platform::json::stringAt(row, "device_identifier") == kTabletIdentifier)
                return row["last_driver_id"].is_string()
                    ? platform::json::stringAt(row, "last_driver_id")
                    : QString();
        }
        return {};
    }

    // The page is expected as soon as go returns, without pumping. A failed assertion ends only
    // this helper, not the test that called it.
    void openPasswordPage(const QString &driverId)
    {
        app->router().go(AppRoutes::sharedDriverPassword(driverId));
        ASSERT_NE(page<SharedDriverPasswordScreen>(), nullptr) << location().toStdString();
    }
};

TEST_F(SharedDeviceScreensTest, ACodeThatIsNotSixCharactersIsRefusedWithoutSendingIt)
{
    startApp();
    ASSERT_EQ(location(), AppRoutes::sharedDeviceRegister);
    auto *screen = page<SharedDeviceRegistrationScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("deviceNameField"))->text(),
              QStringLiteral("Shared device"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("setupCodeField"))->maxLength(), 6);
    backend().clearRequestLog();

    // The last two codes are six characters long as typed but five without the outer blank. Their
    // refusal shows that the code is trimmed before its length is checked.
    for (const QString &code :
         {QStringLiteral("12345"), QStringLiteral(" 12345"), QStringLiteral("12345 ")}) {
        SCOPED_TRACE(code.toStdString());
        type(QStringLiteral("setupCodeField"), code);
        click(find<QPushButton>(QStringLiteral("registerDeviceButton")));
        EXPECT_EQ(screen->errorText(), QStringLiteral("Enter the 6-digit setup code."));
    }
    // Lets a request that was started by mistake reach the log before the log is found empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(rpcCalls().isEmpty()) << rpcCalls().join(',').toStdString();
}

TEST_F(SharedDeviceScreensTest, TheCodeSentenceGoesOnceTheCodeCanBeSentAndTheButtonStaysPut)
{
    startApp();
    ASSERT_EQ(location(), AppRoutes::sharedDeviceRegister);
    auto *screen = page<SharedDeviceRegistrationScreen>();
    ASSERT_NE(screen, nullptr);
    auto *button = find<QPushButton>(QStringLiteral("registerDeviceButton"));
    auto *field = find<QLineEdit>(QStringLiteral("setupCodeField"));
    testsupport::drainEvents();
    // Measured in the screen's coordinates once the pending layout has run; otherwise a late first
    // layout would look like a jump caused by the error sentence.
    const QPoint before = button->mapTo(screen, QPoint());
    QTest::keyClicks(field, QStringLiteral("123"));
    click(button);
    testsupport::drainEvents();
    EXPECT_EQ(screen->errorText(), QStringLiteral("Enter the 6-digit setup code."));
    EXPECT_EQ(button->mapTo(screen, QPoint()), before) << "a second tap lands where the first did";
    // "123" and "45" make five characters, so the sentence stays. The "6" completes the code, and
    // the sentence goes while typing, without another click.
    QTest::keyClicks(field, QStringLiteral("45"));
    EXPECT_EQ(screen->errorText(), QStringLiteral("Enter the 6-digit setup code."));
    QTest::keyClicks(field, QStringLiteral("6"));
    testsupport::drainEvents();
    EXPECT_EQ(screen->errorText(), QString());
    EXPECT_EQ(button->mapTo(screen, QPoint()), before);
}

TEST_F(SharedDeviceScreensTest, ARefusedCodeShowsTheRegistrationFailureAndStoresNothing)
{
    startApp();
    auto *screen = page<SharedDeviceRegistrationScreen>();
    ASSERT_NE(screen, nullptr);
    // A blank inside passes the length check and is the backend's to refuse.
    type(QStringLiteral("setupCodeField"), QStringLiteral("12 456"));
    click(find<QPushButton>(QStringLiteral("registerDeviceButton")));
    // Back does nothing while the registration runs.
    ASSERT_TRUE(screen->isBusy());
    click(find<QPushButton>(QStringLiteral("shared_device_register_back")));
    EXPECT_EQ(location(), AppRoutes::sharedDeviceRegister);
    // Waits for both conditions, because an empty error is also the state before the answer
    // arrives, and the page has to be idle again as well.
    ASSERT_TRUE(pumpUntil([&] { return !screen->errorText().isEmpty() && !screen->isBusy(); }));
    EXPECT_EQ(screen->errorText(), QStringLiteral("Unable to register this device."));
    // Comparing the whole list also shows that the code was sent just once, although Back was
    // clicked meanwhile.
    EXPECT_EQ(rpcCalls(), QStringList{QStringLiteral("register_shared_device")});
    EXPECT_FALSE(preferences->getString(DeviceModeStore::registeredDeviceIdKey).has_value());
    EXPECT_EQ(location(), AppRoutes::sharedDeviceRegister);
}

TEST_F(SharedDeviceScreensTest, ARegistrationStoresTheDeviceAndOpensTheDriverPicker)
{
    startApp();
    ASSERT_NE(page<SharedDeviceRegistrationScreen>(), nullptr);
    // The code is issued straight from the backend's own function for this company, so the
    // registration below is accepted and tied to that company.
    const QString code = localbackend::functions::DeviceFunctions::issue(backend(), company);
    type(QStringLiteral("deviceNameField"), QStringLiteral("  Gate tablet "));
    type(QStringLiteral("setupCodeField"), code);
    click(find<QPushButton>(QStringLiteral("registerDeviceButton")));

    ASSERT_TRUE(pumpUntil([&] { return location() == AppRoutes::sharedDriverSelect; }));
    ASSERT_NE(page<SharedDriverSelectScreen>(), nullptr);
    const QList<Json> devices = backend().rows(QStringLiteral("company_devices"));
    ASSERT_EQ(devices.size(), 1);
    // The name was typed as "  Gate tablet ", so the outer blanks are dropped and the inner one is
    // kept.
    EXPECT_EQ(platform::json::stringAt(devices[0], "friendly_name"), QStringLiteral("Gate tablet"));
    // Registration keeps the identifier that SetUp stored rather than making a new one.
    EXPECT_EQ(preferences->getString(DeviceIdentityStore::identifierKey), kTabletIdentifier);
    EXPECT_EQ(preferences->getString(DeviceModeStore::modeKey), QStringLiteral("shared"));
    EXPECT_EQ(preferences->getString(DeviceModeStore::registeredDeviceIdKey),
              platform::json::stringAt(devices[0], "id"));
    EXPECT_EQ(preferences->getString(DeviceModeStore::registeredCompanyIdKey), company);
}

TEST_F(SharedDeviceScreensTest, AnEmptiedNameRegistersTheDeviceWithoutOne)
{
    startApp();
    ASSERT_NE(page<SharedDeviceRegistrationScreen>(), nullptr);
    // The field starts out as "Shared device", so it has to be emptied on purpose; left alone, it
    // would send that default name.
    find<QLineEdit>(QStringLiteral("deviceNameField"))->clear();
    type(QStringLiteral("setupCodeField"),
         localbackend::functions::DeviceFunctions::issue(backend(), company));
    click(find<QPushButton>(QStringLiteral("registerDeviceButton")));
    ASSERT_TRUE(pumpUntil([&] { return location() == AppRoutes::sharedDriverSelect; }));
    EXPECT_EQ(platform::json::stringAt(backend().rows(QStringLiteral("company_devices")).front(),
                                       "friendly_name"),
              QString());
}

TEST_F(SharedDeviceScreensTest, ThePickerListsTheWorkplacesDriversAndTheSearchFiltersThem)
{
    // The registration and the member both exist before the start, so the picker opens directly
    // and its first load finds the driver.
    registerThisDevice();
    createMember(driverEmail, QStringLiteral("driver"));
    startApp();
    ASSERT_EQ(location(), AppRoutes::sharedDriverSelect);
    auto *picker = page<SharedDriverSelectScreen>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(pumpUntil(
        [&] { return picker->loadState() == SharedDriverSelectScreen::LoadState::loaded; }));
    EXPECT_EQ(picker->shownNames(), QStringList{QStringLiteral("Robin Marsh")});

    // The search ignores leading blanks and letter case and matches inside the name: "  mars"
    // finds "Robin Marsh".
    type(QStringLiteral("driverSearchField"), QStringLiteral("  mars"));
    EXPECT_EQ(picker->shownNames(), QStringList{QStringLiteral("Robin Marsh")});
    type(QStringLiteral("driverSearchField"), QStringLiteral("nobody"));
    EXPECT_TRUE(picker->shownNames().isEmpty());
    // A search without a match shows the same sentence as a workplace without drivers.
    EXPECT_EQ(stateCardMessage(), QStringLiteral("No active drivers found."));
    for (const QString &text : shownTexts())
        EXPECT_FALSE(text.contains(driverEmail));
}

TEST_F(SharedDeviceScreensTest, ThePickerSaysWhenThereAreNoDriversOrTheyCannotBeLoaded)
{
    registerThisDevice();
    startApp();
    auto *picker = page<SharedDriverSelectScreen>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return stateCardMessage() == "No active drivers found."; }));

    // Replaced only after the first load has succeeded, so the same picker route is seen both
    // empty and failing. The page shows its own sentence, not the text of the backend's error.
    backend().registerRpc(QStringLiteral("list_shared_device_drivers"),
                          [](const localbackend::RpcCall &) -> Json {
                              throw platform::RestError(QStringLiteral("Device is not registered."),
                                                        QStringLiteral("P0001"));
                          });
    // Going to the route that is already open makes the picker load its drivers again, this time
    // through the failing function.
    app->router().go(AppRoutes::sharedDriverSelect);
    ASSERT_TRUE(pumpUntil([&] { return stateCardMessage() == "Unable to load drivers."; }));
}

TEST_F(SharedDeviceScreensTest, ThePasswordPageByPathIsTitledDriverUntilTheNameIsFound)
{
    registerThisDevice();
    const QString driverId = createMember(driverEmail, QStringLiteral("driver"));
    startApp();

    openPasswordPage(driverId);
    // Checked before the event loop is pumped, while the list of drivers that supplies the name
    // has not been answered yet.
    EXPECT_EQ(page<SharedDriverPasswordScreen>()->titleText(), QStringLiteral("Driver"));
    ASSERT_TRUE(pumpUntil(
        [&] { return page<SharedDriverPasswordScreen>()->titleText() == "Robin Marsh"; }));

    // Without this the wait below would be met by the lookup already logged for the first driver.
    backend().clearRequestLog();
    // This id belongs to no member, so the lookup runs but finds no name, and the title has to
    // stay "Driver".
    openPasswordPage(QStringLiteral("3c000000-0000-4000-8000-0000000000ff"));
    ASSERT_TRUE(pumpUntil([&] { return rpcCalls().contains("list_shared_device_drivers"); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(page<SharedDriverPasswordScreen>()->titleText(), QStringLiteral("Driver"));
}

TEST_F(SharedDeviceScreensTest, AWrongPasswordShowsTheSentenceAndNeverTheEmail)
{
    registerThisDevice();
    const QString driverId = createMember(driverEmail, QStringLiteral("driver"));
    startApp();
    openPasswordPage(driverId);
    auto *screen = page<SharedDriverPasswordScreen>();

    type(QStringLiteral("sharedDriverPasswordField"), QStringLiteral("not-the-password"));
    click(find<QPushButton>(QStringLiteral("sharedDriverSignInButton")));
    // Not being busy is not enough, as that also holds before a sign-in starts; the error text
    // shows that this attempt has ended.
    ASSERT_TRUE(pumpUntil([&] { return !screen->isBusy() && !screen->errorText().isEmpty(); }));
    EXPECT_EQ(screen->errorText(), QStringLiteral("Incorrect username, email or password."));
    for (const QString &text : shownTexts())
        EXPECT_FALSE(text.contains(driverEmail, Qt::CaseInsensitive)) << text.toStdString();
    // A refused password must not record the driver as the tablet's last one.
    EXPECT_TRUE(lastDriverOfTheTablet().isEmpty());
}

// The phone build, where driver accounts are admitted: the desktop CI build runs it through the
// build target's test seam.
class SharedDriverSignInTest : public SharedDeviceScreensTest
{
protected:
    // The platform override, the device and the driver all have to be in place before startApp,
    // which is why the app is started here and not in the tests.
    void SetUp() override
    {
        SharedDeviceScreensTest::SetUp();
        setBuildTargetPlatformForTests(TargetPlatform::phone);
        registerThisDevice();
        driverId = createMember(driverEmail, QStringLiteral("driver"));
        startApp();
    }

    void pickTheDriver()
    {
        auto *picker = page<SharedDriverSelectScreen>();
        ASSERT_NE(picker, nullptr) << location().toStdString();
        ASSERT_TRUE(pumpUntil([&] { return !picker->shownNames().isEmpty(); }));
        // The tile is shown once the list's layout has run, which a busy machine may delay.
        ASSERT_TRUE(pumpUntil([&] {
            const auto *tile = picker->findChild<QPushButton *>(QStringLiteral("sharedDriverTile"));
            return tile != nullptr && tile->isVisible();
        }));
        click(find<QPushButton>(QStringLiteral("sharedDriverTile")));
        // The click changes the route at once, so the location is compared without pumping.
        ASSERT_EQ(location(), AppRoutes::sharedDriverPassword(driverId));
        // The picker passed the name along.
        EXPECT_EQ(page<SharedDriverPasswordScreen>()->titleText(), QStringLiteral("Robin Marsh"));
    }

    QString driverId;
};

TEST_F(SharedDriverSignInTest, ASignInRecordsTheDeviceActivityAndOpensTheDriverHome)
{
    pickTheDriver();
    type(QStringLiteral("sharedDriverPasswordField"), password);
    click(find<QPushButton>(QStringLiteral("sharedDriverSignInButton")));

    // The sign-in gets an explicit limit of twenty seconds, while the wait after it uses the
    // helper's default.
    ASSERT_TRUE(
        pumpUntil([&] { return location() == AppRoutes::driver; }, std::chrono::seconds(20)));
    // Awaited separately, because the record on the device may arrive after the driver home has
    // opened.
    ASSERT_TRUE(pumpUntil([&] { return lastDriverOfTheTablet() == driverId; }));
    EXPECT_EQ(AppSession::instance().authState(), SessionAuthState::signedIn);
    // A new object that took no part in the sign-in, so the login it reads must have been kept
    // outside the instance that wrote it.
    DriverSessionKeepAlive keepAlive;
    const auto kept = awaitTask(keepAlive.readDriverLogin());
    ASSERT_TRUE(kept.has_value());
}

TEST_F(SharedDriverSignInTest, BackWorksWhileTheSignInRunsAndTheSignInStillFinishes)
{
    pickTheDriver();
    auto *screen = page<SharedDriverPasswordScreen>();
    type(QStringLiteral("sharedDriverPasswordField"), password);
    click(find<QPushButton>(QStringLiteral("sharedDriverSignInButton")));
    ASSERT_TRUE(screen->isBusy());

    // Unlike Back on the registration page, this one works while the page is busy. The test does
    // not touch the screen pointer after this, since the page may be gone.
    click(find<QPushButton>(QStringLiteral("sharedDriverBackButton")));
    EXPECT_EQ(location(), AppRoutes::sharedDriverSelect);
    // The sign-in runs on without the page; the signed-in driver is then taken home.
    ASSERT_TRUE(
        pumpUntil([&] { return lastDriverOfTheTablet() == driverId; }, std::chrono::seconds(20)));
    ASSERT_TRUE(pumpUntil([&] { return location() == AppRoutes::driver; }));
}

} // namespace
