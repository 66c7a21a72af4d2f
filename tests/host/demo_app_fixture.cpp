#include "host/demo_app_fixture.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include "app/app_bootstrap.h"
#include "app/app_session.h"
#include "app/crash_reporting.h"
#include "app/ui/app_launcher.h"
#include "app/ui/plimsorra_app.h"
#include "backend/demo_mode.h"
#include "backend/supabase_config_service.h"
#include "localbackend/demo_backend.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/router_view.h"

namespace demo_app_fixture {

DemoAppFixture::DemoAppFixture(TargetPlatform platform, const platform::DateTime &now)
    : m_platform(platform)
    , m_now(now)
{ }

void DemoAppFixture::SetUp()
{
    ASSERT_TRUE(m_home.isValid());
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.path());
    SupabaseConfigService::resetForTests();
    AppBootstrap::resetForTests();
    AppSession::resetForTests();
    localbackend::DemoBackend::setPasswordHashIterations(1000);
    setBuildTargetPlatformForTests(m_platform);
    platform::Clock::setFixedNow(m_now);
}

void DemoAppFixture::TearDown()
{
    AppLauncher::resetForTests();
    AppSession::resetForTests();
    AppBootstrap::resetForTests();
    CrashReporting::resetForTests();
    DemoMode::resetForTests();
    SupabaseConfigService::resetForTests();
    localbackend::DemoBackend::setPasswordHashIterations(std::nullopt);
    setBuildTargetPlatformForTests(std::nullopt);
    platform::Clock::reset();
}

PlimSorraApp *demoApp()
{
    return qobject_cast<PlimSorraApp *>(AppLauncher::content());
}

QWidget *demoPage()
{
    PlimSorraApp *app = demoApp();
    return app != nullptr ? app->view().currentPage() : nullptr;
}

QString demoLocation()
{
    PlimSorraApp *app = demoApp();
    return app != nullptr ? app->router().currentLocation() : QString();
}

QList<Json> demoSavedRows(const char *table)
{
    // What is on disk: the data file with the changes its journal holds since.
    const std::optional<Json> saved = localbackend::LocalBackend::savedState(
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
            .filePath(localbackend::DemoBackend::snapshotFileName),
        localbackend::Schema::standard());
    if (!saved)
        return {};
    QList<Json> rows;
    for (const Json &row :
         platform::json::valueAt(platform::json::valueAt(*saved, "tables"), table))
        rows.append(row);
    return rows;
}

} // namespace demo_app_fixture
