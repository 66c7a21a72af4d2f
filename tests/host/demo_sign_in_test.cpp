#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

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
#include "platform/routing/router.h"
#include "platform/ui/router_view.h"
#include "screens/device/device_mode_setup_screen.h"
#include "screens/office/office_app_shell.h"
#include "support/await_task.h"
#include "widgets/mock_mode_banner.h"

namespace {

using testsupport::pumpUntil;

// The delivered program on the demo workplace, from a fresh installation to the office shell.
class DemoSignInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.path());
        SupabaseConfigService::resetForTests();
        AppBootstrap::resetForTests();
        AppSession::resetForTests();
        // What is proven is the way from a fresh start to the office, not the hashing cost.
        localbackend::DemoBackend::setPasswordHashIterations(1000);
    }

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

    QTemporaryDir m_home;
};

QWidget *currentPage()
{
    auto *app = qobject_cast<PlimSorraApp *>(AppLauncher::content());
    return app != nullptr ? app->view().currentPage() : nullptr;
}

QString location()
{
    auto *app = qobject_cast<PlimSorraApp *>(AppLauncher::content());
    return app != nullptr ? app->router().currentLocation() : QString();
}

template <typename T> T *onPage(const char *name)
{
    QWidget *page = currentPage();
    return page != nullptr ? page->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

void click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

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
                ASSERT_TRUE(pumpUntil(
                    [] {
                        auto *app = qobject_cast<PlimSorraApp *>(AppLauncher::content());
                        return location() == QStringLiteral("/office")
                            && app->findChild<OfficeAppShell *>() != nullptr;
                    },
                    std::chrono::seconds(20)));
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
