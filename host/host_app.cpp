/*
 * Puts the program together around one window and hands that window to the application entry. The
 * fixed order matters: platform services are registered first, since the geofence hook and the
 * demo both work on what the registry holds. Startup work is then queued with AppBootstrap as
 * optional steps, and demo mode may replace the secure store and the geolocation before the entry
 * runs. The demo backend belongs to runHost's stack, so it serves until the entry returns.
 */
#include "host/host_app.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimeZone>
#include <memory>

#include "account/driver_login_identity.h"
#include "app/app_bootstrap.h"
#include "app/driver_geofence_controller.h"
#include "app/outbox_drains.h"
#include "app/push_notification_coordinator.h"
#include "attendance/geofence_background_hook.h"
#include "backend/demo_mode.h"
#include "backend/supabase_config_service.h"
#include "checks/checklist_template_service.h"
#include "host/host_services.h"
#include "host/host_window.h"
#include "localbackend/demo_backend.h"
#include "platform/errors/errors.h"
#include "platform/location/fixed_geolocation.h"
#include "platform/location/region_monitor.h"
#include "platform/registry/platform_services.h"
#include "platform/storage/file_fallback_secure_store.h"
#include "platform/time/clock.h"

namespace host {

namespace {

// The demo's local backend serves for the life of the program.
std::unique_ptr<localbackend::DemoBackend> startDemo()
{
    // One folder serves both the demo backend and the secure store's fallback file. The path
    // depends on the organisation and application names, so these must be set before this runs.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The company's day, not the computer's: the demo workplace keeps London time.
    const QDate today
        = platform::Clock::nowUtc().toQDateTime().toTimeZone(QTimeZone("Europe/London")).date();
    // The backend has to be running before the rest of this function, which reads its address,
    // key, position and sign-ins from it.
    std::unique_ptr<localbackend::DemoBackend> demo
        = localbackend::DemoBackend::start(folder, today, 0, DriverLoginIdentity::loginDomain());
    installDemoSecureStore(folder);
    SupabaseConfigService::useInProcessBackend(demo->backend().baseUrl().toString(),
                                               demo->backend().anonKey());
    // The position is optional. Without one, the geolocation registered for the build target stays
    // in place.
    if (const std::optional<localbackend::DemoBackend::Position> position = demo->position())
        installDemoPosition(position->latitude, position->longitude);
    // The values are passed by position: office email and password, driver email and password,
    // then the invite and setup codes. Swapping two of them could still compile, so keep this
    // order in step with the type DemoMode takes.
    DemoMode::activate({demo->signIn().email, demo->signIn().password, demo->driverSignIn().email,
                        demo->driverSignIn().password, demo->inviteCode(), demo->setupCode()});
    return demo;
}

// Push comes up first among the optional services; a failure leaves the app running without it.
AppBootstrap::OptionalStep pushNotificationsStep()
{
    AppBootstrap::OptionalStep step;
    step.service = QStringLiteral("push_notifications");
    // The lambda captures nothing, so the coroutine does not depend on the closure object once it
    // has suspended.
    step.run
        = []() -> QCoro::Task<> { co_await PushNotificationCoordinator::instance().initialize(); };
    return step;
}

// The geofence controller re-checks attendance when the application comes back to the front.
void forwardLifecycleToGeofence()
{
    // The controller is also the connection's context object, so the connection ends with it and
    // the captured reference is not used afterwards. qApp must already exist here.
    DriverGeofenceController &controller = DriverGeofenceController::instance();
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &controller,
                     [&controller](Qt::ApplicationState state) {
                         // The four cases cover the whole of Qt::ApplicationState. Leaving out a
                         // default lets the compiler warn if a state goes unhandled. Qt's
                         // suspended state is reported as paused.
                         switch (state) {
                         case Qt::ApplicationActive:
                             controller.onLifecycleStateChanged(AppLifecycleState::resumed);
                             break;
                         case Qt::ApplicationInactive:
                             controller.onLifecycleStateChanged(AppLifecycleState::inactive);
                             break;
                         case Qt::ApplicationHidden:
                             controller.onLifecycleStateChanged(AppLifecycleState::hidden);
                             break;
                         case Qt::ApplicationSuspended:
                             controller.onLifecycleStateChanged(AppLifecycleState::paused);
                             break;
                         }
                     });
}

// Warms the device's checklist cache; nothing waits for it.
AppBootstrap::OptionalStep checklistTemplatesStep()
{
    AppBootstrap::OptionalStep step;
    step.service = QStringLiteral("checklist_templates");
    step.awaited = false;
    step.run = []() -> QCoro::Task<> {
        // The service is a local of the coroutine, so it lives in the coroutine's frame and
        // outlasts the suspension below.
        ChecklistTemplateService templates;
        co_await templates.refreshPublishedTemplates();
    };
    return step;
}

} // namespace

int runHost(const ApplicationEntry &entry, bool demoMode)
{
    QApplication::setQuitOnLastWindowClosed(true);
    HostWindow window;
    registerPlatformServices();
    // Follows registerPlatformServices because on the phone target it dereferences the region
    // monitor registered there.
    installGeofenceBackgroundHook(buildTargetPlatform());
    AppBootstrap::registerOptionalStep(pushNotificationsStep());
    AppBootstrap::registerOptionalStep(DriverGeofenceController::startupStep());
    forwardLifecycleToGeofence();
    AppBootstrap::registerOptionalStep(OutboxDrains::startupStep());
    AppBootstrap::registerOptionalStep(checklistTemplatesStep());
    // Declared outside the try block so that the backend outlives it and is still serving while
    // the entry runs. It is destroyed before the window, which was declared earlier.
    std::unique_ptr<localbackend::DemoBackend> demo;
    if (demoMode) {
        try {
            demo = startDemo();
        } catch (const platform::Error &error) {
            // A demo that cannot start ends the program with exit code 1 before the entry is
            // called, rather than running it without a backend.
            QMessageBox::critical(nullptr, QStringLiteral("PlimSorra"), error.message());
            return 1;
        }
    }
    return entry(window);
}

void installDemoSecureStore(const QString &demoFolder)
{
    using platform::PlatformServices;
    // The store registered at this moment is fetched first and wrapped, then the wrapper is
    // registered in its place. Calling this twice would therefore wrap the wrapper.
    PlatformServices::setSecureStore(std::make_shared<platform::FileFallbackSecureStore>(
        PlatformServices::secureStore(), QDir(demoFolder).filePath(demoSecureStoreFolder)));
}

void installDemoPosition(double latitude, double longitude)
{
    using platform::PlatformServices;
    // The fixed position replaces the geolocation on both targets; only the step after the target
    // check is limited to the phone.
    PlatformServices::setGeolocation(
        std::make_shared<platform::FixedGeolocation>(latitude, longitude));
    // Before any circle is watched: the depot the device stands in counts as entered when the
    // device next moves, as on a phone switched on inside it.
    if (buildTargetPlatform() != TargetPlatform::phone)
        return;
    // The cast yields null for any other kind of region monitor, and then there is nothing to
    // move.
    if (auto *simulated
        = dynamic_cast<platform::SimulatedRegionMonitor *>(PlatformServices::regionMonitor().get()))
        simulated->moveTo(latitude, longitude);
}

void installGeofenceBackgroundHook(TargetPlatform target)
{
    if (target != TargetPlatform::phone)
        return;
    GeofenceBackgroundHook::install(*platform::PlatformServices::regionMonitor(), [] {
        // The state is read when the predicate is called, not when the hook is installed. Inactive
        // does not count as background, so a window that has merely lost focus keeps handling
        // crossings in the foreground.
        const Qt::ApplicationState state = QGuiApplication::applicationState();
        return state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
    });
}

} // namespace host
