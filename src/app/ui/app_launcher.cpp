#include "app/ui/app_launcher.h"

#include <QApplication>

#include "app/app_bootstrap.h"
#include "app/crash_reporting.h"
#include "app/startup_failure.h"
#include "app/ui/app_theme.h"
#include "app/ui/plimsorra_app.h"
#include "app/ui/startup_failure_screen.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/transient_message.h"

namespace {

std::unique_ptr<QWidget> &current()
{
    static std::unique_ptr<QWidget> window;
    return window;
}

void show(std::unique_ptr<QWidget> window)
{
    std::unique_ptr<QWidget> old = std::move(current());
    current() = std::move(window);
    current()->show();
    if (old != nullptr)
        old.release()->deleteLater();
}

void startRootApp()
{
    show(std::make_unique<PlimSorraApp>());
}

QCoro::Task<> retryStartup()
{
    std::exception_ptr failure;
    try {
        co_await AppBootstrap::initialize();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const StartupBootstrapException converted = toStartupBootstrapException(failure);
        logStartupFailure(converted);
        throw converted;
    }
    startRootApp();
}

} // namespace

QCoro::Task<> AppLauncher::startApp()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        AppTheme::applyLight(*app);
    std::exception_ptr failure;
    try {
        co_await AppBootstrap::initialize();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        startRootApp();
        co_return;
    }
    const StartupBootstrapException converted = toStartupBootstrapException(failure);
    logStartupFailure(converted);
    auto screen = std::make_unique<StartupFailureScreen>(converted, &retryStartup);
    screen->setWindowTitle(QStringLiteral("PlimSorra"));
    screen->resize(480, 640);
    show(std::move(screen));
}

QWidget *AppLauncher::window()
{
    return current().get();
}

void AppLauncher::installFailureHandler()
{
    platform::setDetachedFailureHandler([](std::exception_ptr error, const QString &context) {
        [[maybe_unused]] auto pending = CrashReporting::captureException(error, context);
        QString text;
        try {
            std::rethrow_exception(error);
        } catch (const platform::Error &e) {
            text = e.message();
        } catch (...) {
            text = QStringLiteral("Something went wrong. Please try again.");
        }
        platform::ui::showTransientMessage(window(), text);
    });
}

void AppLauncher::resetForTests()
{
    current().reset();
}
