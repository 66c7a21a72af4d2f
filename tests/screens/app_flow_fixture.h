#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/app_bootstrap.h"
#include "app/app_session.h"
#include "app/crash_reporting.h"
#include "app/ui/app_launcher.h"
#include "app/ui/plimsorra_app.h"
#include "backend/demo_mode.h"
#include "devices/device_profile.h"
#include "localbackend/functions/functions.h"
#include "platform/routing/router.h"
#include "platform/ui/router_view.h"
#include "support/backend/configured_backend_fixture.h"

namespace testsupport {

// The whole application started against the local backend, as the host starts it, with an
// office account ready to sign in.
class AppFlowFixture : public ConfiguredBackendFixture
{
protected:
    static inline const QString officeEmail = QStringLiteral("office@harbour.example");
    static inline const QString driverEmail = QStringLiteral("driver@harbour.example");
    static inline const QString password = QStringLiteral("Correct-Horse-7");

    void SetUp() override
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

    void TearDown() override
    {
        AppLauncher::resetForTests();
        // The device profile lives for the process: the next case must not inherit a mode.
        if (DeviceProfile::instance().mode())
            awaitTask(DeviceProfile::instance().clearMode());
        AppSession::resetForTests();
        AppBootstrap::resetForTests();
        CrashReporting::resetForTests();
        ConfiguredBackendFixture::TearDown();
    }

    QString createMember(const QString &email, const QString &role)
    {
        const QString id = createUser(email, password);
        seed(QStringLiteral("profiles"),
             Json{{"id", id}, {"email", email}, {"display_name", "Robin Marsh"}});
        seed(QStringLiteral("company_memberships"),
             Json{{"company_id", company}, {"user_id", id}, {"role", role}});
        return id;
    }

    void setStoredDeviceMode(const QString &mode)
    {
        preferences->setString(QStringLiteral("plimsorra_device_usage_mode"), mode);
    }

    // Runs start-up as the host does and waits until the router has moved past "/".
    void startApp()
    {
        SupabaseConfigService::useInProcessBackend(baseUrl().toString(), anonKey());
        awaitTask(AppLauncher::startApp());
        app = qobject_cast<PlimSorraApp *>(AppLauncher::content());
        ASSERT_NE(app, nullptr);
        app->resize(1280, 800);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app));
        ASSERT_TRUE(pumpUntil([this] { return location() != QStringLiteral("/"); }));
    }

    QString location() const { return app->router().currentLocation(); }

    template <typename T> T *page() const { return qobject_cast<T *>(app->view().currentPage()); }

    // A widget of the page on top (pages that were left may not be deleted yet).
    template <typename T> T *find(const QString &objectName) const
    {
        QWidget *current = app->view().currentPage();
        return current != nullptr ? current->findChild<T *>(objectName) : nullptr;
    }

    void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    void type(const QString &fieldName, const QString &text)
    {
        auto *field = find<QLineEdit>(fieldName);
        ASSERT_NE(field, nullptr) << fieldName.toStdString();
        field->clear();
        QTest::keyClicks(field, text);
    }

    QString company;
    PlimSorraApp *app = nullptr;
};

} // namespace testsupport
