/*
 * Runs the real host on demo data inside this process, with the fixture's temporary folder as its
 * home, and acts as the user through mouse clicks and key presses. Each interactive case queues a
 * lambda on the window, then starts the event loop through runApplication; the lambda polls route
 * and page after each step and closes the window when it leaves, which lets runHost return.
 * Bootstrap, session and demo state belong to the process, so it is reset around each case and
 * between the two starts of the restart case. A keychain that refuses calls can be slipped in
 * while the services register, and the folder is then searched for files that hold a secret.
 */
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "account/driver_session_keep_alive.h"
#include "account/office_saved_login_store.h"
#include "app/app_bootstrap.h"
#include "app/app_session.h"
#include "app/crash_reporting.h"
#include "app/ui/app_launcher.h"
#include "app/ui/plimsorra_app.h"
#include "backend/demo_mode.h"
#include "backend/supabase_config_service.h"
#include "host/host_app.h"
#include "localbackend/demo_backend.h"
#include "main.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"
#include "platform/routing/router.h"
#include "platform/storage/file_fallback_secure_store.h"
#include "platform/ui/router_view.h"
#include "screens/device/device_mode_setup_screen.h"
#include "screens/office/office_app_shell.h"
#include "support/await_task.h"
#include "support/gated_secure_store.h"
#include "widgets/mock_mode_banner.h"

namespace {

using testsupport::pumpUntil;

// The delivered program on the demo workplace, from a fresh installation to the office shell.
class DemoSignInTest : public ::testing::Test
{
protected:
    // Gives the case an empty home and drops what an earlier case left in the process, so that the
    // next start behaves as a first one. The folders are set before the resets and before any host
    // runs, so whatever is written later lands under m_home.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        // QSettings works out its user path once and keeps it, so in a process that has already
        // used settings the changed XDG_CONFIG_HOME alone would not move them.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.path());
        SupabaseConfigService::resetForTests();
        AppBootstrap::resetForTests();
        AppSession::resetForTests();
        // What is proven is the way from a fresh start to the office, not the hashing cost.
        localbackend::DemoBackend::setPasswordHashIterations(1000);
    }

    // Takes the app down before the session and bootstrap beneath it, the same order as in
    // forgetTheDemoRun. Passing std::nullopt withdraws the 1000 iterations set in SetUp, so later
    // tests in the process do not inherit the cheap hashing.
    void TearDown() override
    {
        platform::setDetachedFailureHandler({});
        AppLauncher::resetForTests();
        AppSession::resetForTests();
        AppBootstrap::resetForTests();
        CrashReporting::resetForTests();
        DemoMode::resetForTests();
        SupabaseConfigService::resetForTests();
        localbackend::DemoBackend::setPasswordHashIterations(std::nullopt);
    }

    // Root of all that a run writes, and the folder filesHolding searches. It is deleted with the
    // fixture, after TearDown has let go of the app.
    QTemporaryDir m_home;
};

// Null as long as the launcher holds no PlimSorraApp, so it can be polled from before the app
// exists.
QWidget *currentPage()
{
    auto *app = qobject_cast<PlimSorraApp *>(AppLauncher::content());
    return app != nullptr ? app->view().currentPage() : nullptr;
}

// Empty without an app, which matches none of the awaited routes. A match with a route therefore
// also proves that the app exists.
QString location()
{
    auto *app = qobject_cast<PlimSorraApp *>(AppLauncher::content());
    return app != nullptr ? app->router().currentLocation() : QString();
}

// Searches the page that is current at the time of the call. Look a widget up again after each
// change of route, because the earlier page and its children may be gone by then.
template <typename T> T *onPage(const char *name)
{
    QWidget *page = currentPage();
    return page != nullptr ? page->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

// The ASSERT returns from this helper alone: with a null widget the failure is recorded, but the
// caller runs on to its next step.
void click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The demo's office user also runs a sister company, so a first sign-in on a device leads to
// the choice of the two: the demo workplace itself is chosen.
void chooseTheDemoWorkplace()
{
    // Filled inside the poll, so the tile clicked is the one found on the last pass.
    QWidget *tile = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
            QWidget *page = currentPage();
            if (location() != QStringLiteral("/workplace") || page == nullptr)
                return false;
            const QList<QWidget *> tiles
                = page->findChildren<QWidget *>(QStringLiteral("workplaceTile"));
            // The tile must be visible as well as present, since a click on a widget not yet shown
            // would not act as the user's does. The first tile found is taken, and its title is
            // checked below, so a changed order of the workplaces fails there instead of opening
            // the sister company.
            tile = tiles.isEmpty() || !tiles.front()->isVisible() ? nullptr : tiles.front();
            return tile != nullptr;
        },
        std::chrono::seconds(20)))
        << location().toStdString();
    auto *title = tile->findChild<QLabel *>(QStringLiteral("workplaceTitleLabel"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Solent Freight Haulage Ltd"));
    click(tile);
}

// In place of the keychain the host registers, one that refuses every call, as a desktop without
// a running secret service does: each start of the program gets it, whatever it wraps it in.
std::shared_ptr<testsupport::GatedSecureStore> refuseTheKeychain()
{
    using Operation = testsupport::GatedSecureStore::Operation;
    // Reads, writes and removals all fail, so no caller can get by on the one operation that still
    // works.
    auto refusing = std::make_shared<testsupport::GatedSecureStore>();
    for (Operation operation : {Operation::Read, Operation::Write, Operation::Remove})
        refusing->setFailing(operation, true);
    // The observer holds its own reference to the store and stays set for the process until it is
    // replaced, so callers clear it with a scope guard.
    platform::PlatformServices::setRegistrationObserver([refusing](const QString &name) {
        using platform::PlatformServices;
        // The swap happens only while the registered store is a KeychainSecureStore. Once the
        // refusing one is in place the cast gives null, and another call with the same name
        // changes nothing.
        if (name == QStringLiteral("secure store")
            && dynamic_cast<platform::KeychainSecureStore *>(PlatformServices::secureStore().get()))
            PlatformServices::setSecureStore(refusing);
    });
    return refusing;
}

// What a new process would start without.
void forgetTheDemoRun()
{
    // The files under m_home, the hashing cost and the registration observer are left as they are:
    // the second start has to find what the first one saved, and meet the same refusing keychain.
    AppLauncher::resetForTests();
    AppSession::resetForTests();
    AppBootstrap::resetForTests();
    CrashReporting::resetForTests();
    DemoMode::resetForTests();
    SupabaseConfigService::resetForTests();
}

// Empty when there is no bar, when it is hidden and when it has no label, so an empty result means
// that no message can be read at that moment. It tells nothing of messages shown earlier.
QString shownMessage(QMainWindow &window)
{
    auto *bar = window.findChild<QFrame *>(QStringLiteral("snackBar"));
    if (bar == nullptr || !bar->isVisible())
        return {};
    auto *label = bar->findChild<QLabel *>();
    return label != nullptr ? label->text() : QString();
}

// The files under the folder, at any depth, that hold the text.
QStringList filesHolding(const QString &folder, const QByteArray &text)
{
    QStringList holding;
    // Hidden files are asked for explicitly, since QDir::Files alone would pass over names that
    // begin with a dot.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // Compares raw bytes, so callers pass the text as UTF-8. A file that does not open is not
        // listed.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            holding.append(file.fileName());
    }
    return holding;
}

} // namespace

// Uses the callback of runHost in place of the application: with demo mode off it calls the login
// stores directly, and no event loop of the app is started. The office login and a plain write
// must both report the refusal, and afterwards the secret must be in none of the files under the
// test's folder.
TEST_F(DemoSignInTest, OutsideDemoModeAKeychainFailureWritesNoSecretToDisk)
{
    const auto keychain = refuseTheKeychain();
    // Runs at the end of the test, also when an ASSERT leaves it early, so the next test's host
    // does not get the refusing store.
    const auto finish
        = qScopeGuard([] { platform::PlatformServices::setRegistrationObserver({}); });
    const QString secret = QStringLiteral("Kept-Nowhere-7731");
    const int exitCode = host::runHost(
        [&](QMainWindow &) {
            // The keychain alone: nothing stands behind it.
            EXPECT_EQ(platform::PlatformServices::secureStore(), keychain);
            OfficeSavedLoginStore saved;
            EXPECT_THROW(testsupport::awaitTask(
                             saved.saveLogin(QStringLiteral("office@harbour.example"), secret)),
                         platform::SecureStoreError);
            DriverSessionKeepAlive keepAlive;
            // Awaited without an EXPECT_THROW: unlike saveLogin, this call has to end without an
            // exception although the store refuses it, or the checks below would not be reached.
            testsupport::awaitTask(keepAlive.rememberDriverLogin(QStringLiteral("driver"), secret));
            const std::shared_ptr<platform::SecureStore> store
                = platform::PlatformServices::secureStore();
            EXPECT_THROW(testsupport::awaitTask(store->write(QStringLiteral("session"), secret)),
                         platform::SecureStoreError);
            return 0;
        },
        false);

    EXPECT_EQ(exitCode, 0);
    // The data, configuration and settings folders of the run are all under the test's own.
    EXPECT_EQ(filesHolding(m_home.path(), secret.toUtf8()), QStringList());
}

// Starts the host twice on the same folder, with the process state forgotten in between, so what
// the second start knows must come from disk. The first start signs in by typing; the second must
// arrive at the office untouched, then sign out and return through the saved login's button.
TEST_F(DemoSignInTest, ARestartedDemoWithoutAWorkingKeychainKeepsItsSessionAndItsSavedLogin)
{
    const auto keychain = refuseTheKeychain();
    ASSERT_NE(keychain, nullptr);
    const auto finish
        = qScopeGuard([] { platform::PlatformServices::setRegistrationObserver({}); });
    // The order of the two conditions matters: location() is "/office" only when the content is a
    // PlimSorraApp, so app is not null when findChild is called on it.
    const auto reachedOffice = [] {
        auto *app = qobject_cast<PlimSorraApp *>(AppLauncher::content());
        return location() == QStringLiteral("/office") && app->findChild<OfficeAppShell *>();
    };

    // First start: the office signs in with the login kept on the device.
    bool firstSignedIn = false;
    host::runHost(
        [&](QMainWindow &window) {
            // Queued before runApplication, so it fires once the event loop runs. The window is
            // its context object, which drops the call if the window goes first.
            QTimer::singleShot(0, &window, [&] {
                // An ASSERT returns from this lambda, not from the test. The guard closes the
                // window on that way out too; otherwise the event loop would go on and runHost
                // would not return.
                const auto close = qScopeGuard([&] { window.close(); });
                ASSERT_TRUE(
                    pumpUntil([] { return qobject_cast<DeviceModeSetupScreen *>(currentPage()); }));
                click(onPage<DeviceModeOption>("personalModeOption"));
                click(onPage<QPushButton>("continueButton"));
                ASSERT_TRUE(pumpUntil([] { return location() == QStringLiteral("/login"); }));
                const std::optional<DemoSignInDetails> demo = DemoMode::signIn();
                ASSERT_TRUE(demo.has_value());
                QTest::keyClicks(onPage<QLineEdit>("login_identifier_field"), demo->email);
                QTest::keyClicks(onPage<QLineEdit>("loginPasswordField"), demo->password);
                click(onPage<QPushButton>("login_primary_button"));
                chooseTheDemoWorkplace();
                ASSERT_TRUE(pumpUntil(reachedOffice, std::chrono::seconds(20)));
                // The saved login is written after the session, as the sign-in finishes.
                firstSignedIn = pumpUntil([] {
                    // Opened afresh on each pass to see what is on disk now; while the file is
                    // missing, open fails and the poll goes on. Closing the window before the
                    // entry is there could end the run with the login unsaved, and the second
                    // start would have no button to click.
                    QFile file(
                        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                            .filePath(host::demoSecureStoreFolder + QLatin1Char('/')
                                      + platform::FileFallbackSecureStore::fileName));
                    return file.open(QIODevice::ReadOnly)
                        && file.readAll().contains("plimsorra_office_login_pw_");
                });
            });
            return plimsorra::runApplication(window);
        },
        true);
    // The ASSERTs inside the lambda could not stop the test, so this flag does: without a stored
    // login the second start would fail for a misleading reason.
    ASSERT_TRUE(firstSignedIn);
    forgetTheDemoRun();

    // Second start: still signed in; signed out, the saved login signs in again at a click.
    bool restored = false;
    bool savedLoginSignedIn = false;
    QStringList messages;
    host::runHost(
        [&](QMainWindow &window) {
            QTimer::singleShot(0, &window, [&] {
                const auto close = qScopeGuard([&] { window.close(); });
                // In demo mode the store is the one with a file behind it, whereas the case
                // outside demo mode finds the refusing keychain itself.
                ASSERT_TRUE(dynamic_cast<platform::FileFallbackSecureStore *>(
                    platform::PlatformServices::secureStore().get()));
                restored = pumpUntil(reachedOffice, std::chrono::seconds(20));
                ASSERT_TRUE(restored) << location().toStdString();
                // Read as soon as the office is reached, and once more after the saved login has
                // signed in, which gives the two entries compared at the end.
                messages.append(shownMessage(window));
                auto *signOut = window.findChild<QToolButton *>(QStringLiteral("signOutButton"));
                ASSERT_NE(signOut, nullptr);
                click(signOut);
                ASSERT_TRUE(pumpUntil([] { return location() == QStringLiteral("/login"); }));
                const std::optional<DemoSignInDetails> demo = DemoMode::signIn();
                ASSERT_TRUE(demo.has_value());
                QPushButton *saved = nullptr;
                ASSERT_TRUE(pumpUntil([&] {
                    // The object name ends in the demo user's email. The temporary byte array
                    // behind constData() lives until the end of this full expression, long enough
                    // for onPage to copy the name.
                    saved = onPage<QPushButton>(
                        (QStringLiteral("saved_office_login_") + demo->email).toUtf8().constData());
                    return saved != nullptr;
                }));
                click(saved);
                savedLoginSignedIn = pumpUntil(reachedOffice, std::chrono::seconds(20));
                messages.append(shownMessage(window));
            });
            return plimsorra::runApplication(window);
        },
        true);

    EXPECT_TRUE(restored);
    EXPECT_TRUE(savedLoginSignedIn);
    // No failure was shown on the way: neither the network sentence nor any other.
    EXPECT_EQ(messages, (QStringList{QString(), QString()}));
    // The office password is in the demo's own sign-in file and its secure-store file only.
    const std::optional<DemoSignInDetails> demo = DemoMode::signIn();
    ASSERT_TRUE(demo.has_value());
    // Run after the second host has returned, so the search sees what both starts left on disk.
    QStringList holding = filesHolding(m_home.path(), demo->password.toUtf8());
    for (QString &path : holding)
        path = QFileInfo(path).fileName();
    // QDirIterator promises no order, so the names are sorted before they are compared. Only
    // folders were stripped, not duplicates: the password in a third file, or in a second file of
    // the same name elsewhere, adds an entry and fails the comparison.
    holding.sort();
    EXPECT_EQ(holding,
              (QStringList{localbackend::DemoBackend::signInFileName,
                           platform::FileFallbackSecureStore::fileName}));
}

// Walks the first sign-in with the secure store the host registers itself, without the refusing
// keychain. The banner text is copied out while the window exists and compared once the run is
// over.
TEST_F(DemoSignInTest, AFreshDemoSignsInWithTheSeededOfficeLoginToTheOfficeShell)
{
    QString banner;
    bool reachedOffice = false;
    const int exitCode = host::runHost(
        [&](QMainWindow &window) {
            QTimer::singleShot(0, &window, [&] {
                const auto finish = qScopeGuard([&] { window.close(); });
                ASSERT_TRUE(
                    pumpUntil([] { return qobject_cast<DeviceModeSetupScreen *>(currentPage()); }));
                // In demo mode the window's central widget is the banner, which wraps the app's
                // own view.
                auto *wrapper = qobject_cast<MockModeBanner *>(window.centralWidget());
                ASSERT_NE(wrapper, nullptr);
                banner = wrapper->bannerText();

                click(onPage<DeviceModeOption>("personalModeOption"));
                click(onPage<QPushButton>("continueButton"));
                ASSERT_TRUE(pumpUntil([] { return location() == QStringLiteral("/login"); }));

                const std::optional<DemoSignInDetails> demo = DemoMode::signIn();
                ASSERT_TRUE(demo.has_value());
                QTest::keyClicks(onPage<QLineEdit>("login_identifier_field"), demo->email);
                QTest::keyClicks(onPage<QLineEdit>("loginPasswordField"), demo->password);
                click(onPage<QPushButton>("login_primary_button"));
                chooseTheDemoWorkplace();
                ASSERT_TRUE(pumpUntil(
                    [] {
                        auto *app = qobject_cast<PlimSorraApp *>(AppLauncher::content());
                        return location() == QStringLiteral("/office")
                            && app->findChild<OfficeAppShell *>() != nullptr;
                    },
                    std::chrono::seconds(20)));
                // Comes last, so an ASSERT that leaves the lambda early keeps it false. The exit
                // code alone would not show that, because the guard closes the window either way.
                reachedOffice = true;
            });
            return plimsorra::runApplication(window);
        },
        true);

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(reachedOffice);
    const std::optional<DemoSignInDetails> demo = DemoMode::signIn();
    ASSERT_TRUE(demo.has_value());
    // The seeded login reaches the user through the banner only.
    EXPECT_TRUE(banner.contains(demo->email));
}
