/*
 * Starts the app inside a test against an in-process backend and drives it with mouse clicks and
 * key presses. SetUp prepares the backend, resets state kept in statics and seeds one company; a
 * test can then add members or a stored device mode before it calls startApp. That call sets app,
 * which location and currentPage dereference, so it has to come before them.
 */
#include "app_flow_fixture.h"

#include <QLineEdit>
#include <QTest>

#include "app/app_bootstrap.h"
#include "app/app_session.h"
#include "app/crash_reporting.h"
#include "app/ui/app_launcher.h"
#include "backend/demo_mode.h"
#include "backend/supabase_config_service.h"
#include "devices/device_profile.h"
#include "localbackend/functions/functions.h"
#include "platform/routing/router.h"
#include "platform/ui/router_view.h"
#include "support/await_task.h"

namespace testsupport {

void AppFlowFixture::SetUp()
{
    ConfiguredBackendFixture::SetUp();
    localbackend::functions::registerAll(backend());
    AppBootstrap::resetForTests();
    CrashReporting::resetForTests();
    DemoMode::resetForTests();
    AppSession::resetForTests();
    company = platform::json::stringAt(
        seed(QStringLiteral("companies"), Json{{"name", "Harbour Freight"}}).front(), "id");
}

void AppFlowFixture::TearDown()
{
    // Reset ahead of the session, the bootstrap and the backend fixture that the launched app
    // works with.
    AppLauncher::resetForTests();
    // The device profile lives for the process: the next case must not inherit a mode.
    if (DeviceProfile::instance().mode())
        awaitTask(DeviceProfile::instance().clearMode());
    AppSession::resetForTests();
    AppBootstrap::resetForTests();
    CrashReporting::resetForTests();
    ConfiguredBackendFixture::TearDown();
}

QString AppFlowFixture::createMember(const QString &email, const QString &role)
{
    // The user comes first because its id keys both the profile and the membership row.
    const QString id = createUser(email, password);
    seed(QStringLiteral("profiles"),
         Json{{"id", id}, {"email", email}, {"display_name", "Robin Marsh"}});
    seed(QStringLiteral("company_memberships"),
         Json{{"company_id", company}, {"user_id", id}, {"role", role}});
    return id;
}

void AppFlowFixture::setStoredDeviceMode(const QString &mode)
{
    preferences->setString(QStringLiteral("plimsorra_device_usage_mode"), mode);
}

void AppFlowFixture::startApp()
{
    // A test may point the app at another address through clientUrl; an unset or invalid one means
    // the backend's own.
    const QUrl url = clientUrl.isValid() ? clientUrl : baseUrl();
    SupabaseConfigService::useInProcessBackend(url.toString(), anonKey());
    awaitTask(AppLauncher::startApp());
    // The cast gives null for any other widget, and the assertion then fails before app is used.
    app = qobject_cast<PlimSorraApp *>(AppLauncher::content());
    ASSERT_NE(app, nullptr);
    app->resize(1280, 800);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app));
    // Waits for the first navigation, so that a test does not read the start route as its result.
    ASSERT_TRUE(pumpUntil([this] { return location() != QStringLiteral("/"); }));
}

QString AppFlowFixture::location() const
{
    return app->router().currentLocation();
}

QWidget *AppFlowFixture::currentPage() const
{
    return app->view().currentPage();
}

void AppFlowFixture::click(QWidget *widget)
{
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_NE(widget, nullptr);
    const std::string name = widget->objectName().toStdString();
    ASSERT_TRUE(testsupport::pumpUntilShown(widget)) << name;
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void AppFlowFixture::type(const QString &fieldName, const QString &text)
{
    auto *field = find<QLineEdit>(fieldName);
    ASSERT_NE(field, nullptr) << fieldName.toStdString();
    // keyClicks adds to the text already there, so the field is emptied first. Unlike setText, the
    // keys also emit textEdited.
    field->clear();
    QTest::keyClicks(field, text);
}

} // namespace testsupport
