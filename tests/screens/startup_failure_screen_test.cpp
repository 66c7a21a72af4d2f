#include "app/ui/startup_failure_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include "app/app_bootstrap.h"
#include "app/ui/app_launcher.h"
#include "backend/supabase_config_service.h"
#include "support/await_task.h"

namespace {

class StartupFailureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SupabaseConfigService::resetForTests();
        // Demo mode off and no backend address: the build is not configured.
        SupabaseConfigService::useInProcessBackend(QString(), QStringLiteral("publishable"));
    }
    void TearDown() override
    {
        AppLauncher::resetForTests();
        AppBootstrap::resetForTests();
        SupabaseConfigService::resetForTests();
    }

    static QString text(QWidget *window, const char *name)
    {
        auto *label = window->findChild<QLabel *>(QString::fromUtf8(name));
        return label != nullptr ? label->text() : QString();
    }
};

} // namespace

TEST_F(StartupFailureTest, AnUnconfiguredBuildShowsItsReferenceAndRetryRunsStartupAgain)
{
    testsupport::awaitTask(AppLauncher::startApp());
    QWidget *window = AppLauncher::window();
    ASSERT_NE(qobject_cast<StartupFailureScreen *>(window), nullptr);
    EXPECT_EQ(text(window, "headline"), QStringLiteral("PlimSorra isn't configured for this build."));
    EXPECT_EQ(text(window, "reference"), QStringLiteral("Reference: CONFIG_MISSING"));

    // The second run fails differently, so the page shows what the Retry ran into.
    AppBootstrap::setBackendKindForTests(QStringLiteral("firebase"));
    auto *retry = window->findChild<QPushButton *>();
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return text(window, "reference") == QStringLiteral("Reference: UNSUPPORTED_BACKEND"); }));
    EXPECT_EQ(text(window, "headline"), QStringLiteral("PlimSorra can't start with this backend."));
    EXPECT_TRUE(retry->isEnabled());
}

TEST(StartupFailureScreen, PressingRetryTwiceRunsTheActionOnce)
{
    int runs = 0;
    bool release = false;
    StartupFailureScreen screen(
        StartupBootstrapException(StartupFailureCategory::networkUnavailable, QStringLiteral("x")),
        [&]() -> QCoro::Task<> {
            ++runs;
            while (!release)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            throw StartupBootstrapException(StartupFailureCategory::unexpected, QStringLiteral("y"));
        });
    auto *retry = screen.findChild<QPushButton *>();
    QTest::mouseClick(retry, Qt::LeftButton);
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_FALSE(retry->isEnabled());
    release = true;
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !screen.isRetrying(); }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(screen.findChild<QLabel *>(QStringLiteral("reference"))->text(),
              QStringLiteral("Reference: UNEXPECTED"));
}
