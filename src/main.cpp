#include "main.h"

#include <QApplication>
#include <QMainWindow>

#include "app/crash_reporting.h"
#include "app/ui/app_launcher.h"
#include "platform/async/detached.h"
#include "platform/supabase/requests_in_flight.h"

namespace plimsorra {

int runApplication()
{
    QMainWindow window;
    window.resize(1280, 800);
    return runApplication(window);
}

int runApplication(QMainWindow &window)
{
    AppLauncher::installFailureHandler();
    // Requests still on their way when the user quits are ended before the window, the demo's
    // backend and the application object go.
    platform::supabase::closeNetworkOnQuit();
    AppLauncher::attach(window);
    window.show();
    platform::runDetached(CrashReporting::initializeAndRun(&AppLauncher::startApp),
                          QStringLiteral("start-up"));
    const int code = QApplication::exec();
    AppLauncher::detach();
    return code;
}

} // namespace plimsorra
