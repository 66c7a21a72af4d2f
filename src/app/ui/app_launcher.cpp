#include "app/ui/app_launcher.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "app/app_bootstrap.h"
#include "app/crash_reporting.h"
#include "app/startup_failure.h"
#include "app/ui/app_theme.h"
#include "app/ui/plimsorra_app.h"
#include "app/ui/startup_failure_screen.h"
#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/ui/transient_message.h"
#include "widgets/mock_mode_banner.h"

namespace {

struct LauncherState
{
    // The host window's content: every page shows below the demo banner.
    QPointer<MockModeBanner> banner;
    // Without a host window the content is a window of its own.
    std::unique_ptr<QWidget> ownWindow;
    QPointer<QWidget> content;
};

LauncherState &state()
{
    static LauncherState launcher;
    return launcher;
}

void show(QWidget *content)
{
    LauncherState &s = state();
    if (s.banner != nullptr) {
        // The banner deletes the content it replaces.
        s.banner->setChild(content);
        s.content = content;
        return;
    }
    std::unique_ptr<QWidget> old = std::move(s.ownWindow);
    s.ownWindow.reset(content);
    s.content = content;
    if (old != nullptr) {
        content->resize(old->size());
        old.release()->deleteLater();
    } else {
        content->resize(1280, 800);
    }
    content->show();
}

void startRootApp()
{
    show(new PlimSorraApp);
}

// Runs start-up once more for the failure screen: a failure is logged again and handed to the
// screen, which shows its category.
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

void AppLauncher::attach(QMainWindow &window)
{
    LauncherState &s = state();
    auto *banner = new MockModeBanner(window.takeCentralWidget());
    window.setCentralWidget(banner);
    s.banner = banner;
    s.ownWindow.reset();
    s.content = nullptr;
}

void AppLauncher::detach()
{
    state().banner = nullptr;
    state().content = nullptr;
}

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
    auto *screen = new StartupFailureScreen(converted, &retryStartup);
    screen->setWindowTitle(QStringLiteral("PlimSorra"));
    show(screen);
}

QWidget *AppLauncher::content()
{
    return state().content;
}

void AppLauncher::installFailureHandler()
{
    platform::setDetachedFailureHandler([](std::exception_ptr error, const QString &context) {
        [[maybe_unused]] auto pending = CrashReporting::captureException(error, context);
        QWidget *shown = content();
        // What got past every handler to the event loop's edge failed the action the user took;
        // the program itself carries on.
        const QString message = context == QLatin1String(platform::kEventLoopFailureContext)
            ? UserFacingError::from(error, QStringLiteral("That action could not be completed."))
            : UserFacingError::from(error);
        platform::ui::showTransientMessage(shown != nullptr ? shown->window() : nullptr, message);
    });
}

void AppLauncher::resetForTests()
{
    LauncherState &s = state();
    s.ownWindow.reset();
    s.banner = nullptr;
    s.content = nullptr;
}
