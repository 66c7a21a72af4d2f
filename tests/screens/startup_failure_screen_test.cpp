/*
 * Checks the page shown when startup fails, first inside the running launcher and then on its own.
 * The flow test starts the application with a bad configuration, takes the page from
 * AppLauncher::content(), and changes the shared static configuration before each press of Retry,
 * so a press meets whatever was set last. The other tests build StartupFailureScreen directly from
 * an exception and a retry coroutine, which lets them decide how long a retry lasts and how it
 * ends. Labels and buttons are found by object name.
 */
#include "app/ui/startup_failure_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include "app/app_bootstrap.h"
#include "app/ui/app_launcher.h"
#include "app_flow_fixture.h"
#include "backend/supabase_config_service.h"
#include "screens/device/device_mode_setup_screen.h"
#include "support/await_task.h"

namespace {

using testsupport::awaitTask;
using testsupport::pumpUntil;

// A missing label reads as an empty string, so a renamed label fails the text comparison instead
// of crashing the test.
QString labelText(const QWidget *page, const char *name)
{
    const auto *label = page->findChild<QLabel *>(QString::fromLatin1(name));
    return label != nullptr ? label->text() : QString();
}

// Adds nothing to the fixture; it only gives the flow test a suite name of its own.
class StartupFailureFlowTest : public testsupport::AppFlowFixture
{ };

TEST_F(StartupFailureFlowTest, AnUnconfiguredBuildExplainsItselfAndRetryRunsStartupAgain)
{
    // Mock mode off and no backend address: the build is not configured.
    SupabaseConfigService::useInProcessBackend(QString(), anonKey());
    awaitTask(AppLauncher::startApp());
    // A QPointer, because the page is deleted once the application takes its place, and the test
    // ends by waiting for this to become null.
    QPointer<QWidget> failure = AppLauncher::content();
    ASSERT_NE(qobject_cast<StartupFailureScreen *>(failure), nullptr);
    EXPECT_EQ(labelText(failure, "headlineLabel"),
              QStringLiteral("PlimSorra isn't configured for this build."));
    EXPECT_EQ(labelText(failure, "explanationLabel"),
              QStringLiteral("This build is missing required server configuration. Install an "
                             "official TestFlight build or contact support."));
    EXPECT_EQ(labelText(failure, "referenceLabel"), QStringLiteral("Reference: CONFIG_MISSING"));
    failure->show();

    // The Retry runs into another failure: the page shows the new category.
    AppBootstrap::setBackendKindForTests(QStringLiteral("FIREBASE"));
    // A child of the failure page, kept for both presses: the first retry must update the page in
    // place, and the pointer must not be used once the page has gone.
    auto *retry = failure->findChild<QPushButton *>(QStringLiteral("retryButton"));
    QTest::mouseClick(retry, Qt::LeftButton);
    // The retry runs through the event loop, so the new reference shows up some turns after the
    // click.
    ASSERT_TRUE(pumpUntil([&] {
        return labelText(failure, "referenceLabel")
            == QStringLiteral("Reference: UNSUPPORTED_BACKEND");
    }));
    EXPECT_EQ(labelText(failure, "headlineLabel"),
              QStringLiteral("PlimSorra can't start with this backend."));
    // Waited for separately from the label, so the test doesn't depend on which changes first. A
    // click on a disabled button does nothing, and the next press needs this one enabled.
    ASSERT_TRUE(pumpUntil([&] { return retry->isEnabled(); }));
    EXPECT_EQ(retry->text(), QStringLiteral("Retry"));

    // Once the build is right, Retry brings the application up in the failure page's place.
    AppBootstrap::setBackendKindForTests(QStringLiteral("supabase"));
    // Both settings must be right before the click: the backend kind was still the unsupported one
    // from the last step.
    SupabaseConfigService::useInProcessBackend(baseUrl().toString(), anonKey());
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([] { return qobject_cast<PlimSorraApp *>(AppLauncher::content()); }));
    ASSERT_TRUE(pumpUntil([&] { return failure.isNull(); }));
    // Kept in the inherited member before page<>() is asked for the first screen.
    app = qobject_cast<PlimSorraApp *>(AppLauncher::content());
    ASSERT_TRUE(pumpUntil([&] { return page<DeviceModeSetupScreen>() != nullptr; }));
}

TEST(StartupFailureScreen, EachCategoryHasItsHeadlineExplanationAndReference)
{
    // Shared by three of the four rows; only the unsupported backend has its own headline. The
    // missing configuration is covered by the flow test above.
    const QString couldNotStart = QStringLiteral("PlimSorra couldn't start.");
    const struct
    {
        StartupFailureCategory category;
        QString headline;
        QString explanation;
        QString reference;
    } cases[] = {
        {StartupFailureCategory::networkUnavailable, couldNotStart,
         QStringLiteral("Please check your connection and try again."),
         QStringLiteral("Reference: NET_UNAVAILABLE")},
        {StartupFailureCategory::supabaseInitialization, couldNotStart,
         QStringLiteral("PlimSorra could not connect to the server. Check your connection and try "
                        "again."),
         QStringLiteral("Reference: SUPABASE_INIT")},
        {StartupFailureCategory::unsupportedBackend,
         QStringLiteral("PlimSorra can't start with this backend."),
         QStringLiteral("This build was started with an unsupported backend setting."),
         QStringLiteral("Reference: UNSUPPORTED_BACKEND")},
        {StartupFailureCategory::unexpected, couldNotStart,
         QStringLiteral("Something went wrong while starting PlimSorra. Please try again."),
         QStringLiteral("Reference: UNEXPECTED")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reference.toStdString());
        StartupFailureScreen screen(StartupBootstrapException(c.category, QStringLiteral("why")),
                                    []() -> QCoro::Task<> { co_return; });
        EXPECT_EQ(labelText(&screen, "headlineLabel"), c.headline);
        EXPECT_EQ(labelText(&screen, "explanationLabel"), c.explanation);
        EXPECT_EQ(labelText(&screen, "referenceLabel"), c.reference);
        // The failure's own message is for the log only.
        for (const QLabel *label : screen.findChildren<QLabel *>())
            EXPECT_FALSE(label->text().contains(QStringLiteral("why")));
    }
}

TEST(StartupFailureScreen, PressingRetryTwiceQuicklyRunsStartupOnce)
{
    // Declared before the screen so that they outlive it, since the retry coroutine holds them by
    // reference.
    int runs = 0;
    bool release = false;
    StartupFailureScreen screen(
        StartupBootstrapException(StartupFailureCategory::configurationMissing,
                                  QStringLiteral("x")),
        [&]() -> QCoro::Task<> {
            // Counted before the first suspension, so a second start would show even while the
            // first is still waiting.
            ++runs;
            // Keeps the retry running until the test lets go, yet leaves the event loop free
            // between sleeps.
            while (!release)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            throw platform::StateError(QStringLiteral("Connection refused"));
        });
    // The spinner's isVisible() below is true only when the window around it is shown.
    screen.show();
    auto *retry = screen.findChild<QPushButton *>(QStringLiteral("retryButton"));
    QTest::mouseClick(retry, Qt::LeftButton);
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_FALSE(retry->isEnabled());
    EXPECT_TRUE(retry->text().isEmpty());
    EXPECT_TRUE(screen.findChild<QWidget *>(QStringLiteral("retrySpinner"))->isVisible());
    release = true;
    ASSERT_TRUE(pumpUntil([&] { return !screen.isRetrying(); }));
    EXPECT_EQ(runs, 1);
    // A failure of another kind is categorised by its text.
    EXPECT_EQ(labelText(&screen, "referenceLabel"), QStringLiteral("Reference: NET_UNAVAILABLE"));
    EXPECT_TRUE(retry->isEnabled());
}

} // namespace
