#include "main.h"

#include <QApplication>
#include <QMainWindow>

<<<<<<< Updated upstream
#include "app/ui/main_window.h"
#include "widgets/mock_mode_banner.h"
=======
#include "app/crash_reporting.h"
#include "app/ui/app_launcher.h"
#include "platform/async/detached.h"
>>>>>>> Stashed changes

namespace plimsorra {

int runApplication()
{
    AppLauncher::installFailureHandler();
    platform::runDetached(CrashReporting::initializeAndRun(&AppLauncher::startApp),
                          QStringLiteral("start-up"));
    const int code = QApplication::exec();
    AppLauncher::resetForTests();
    return code;
}

int runApplication(QMainWindow &window)
{
    // Every page shows below the demo banner (which adds nothing off the demo).
    window.setCentralWidget(new MockModeBanner(window.takeCentralWidget()));
    window.show();
    return QApplication::exec();
}

} // namespace plimsorra
