/*
 * Names the application and then passes control to host::runHost with the library's entry and the
 * build's demo setting.
 */
#include "main.h"
#include "app/build_config.h"
#include "host/host_app.h"
#include "platform/ui/guarded_application.h"

int main(int argc, char *argv[])
{
    platform::GuardedApplication app(argc, argv);
    // These names decide where QSettings and the application data folder live, so they are set
    // before runHost uses either.
    QApplication::setOrganizationName(QStringLiteral("PlimSorra"));
    QApplication::setApplicationName(QStringLiteral("PlimSorra"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildConfig::appVersion));
#ifdef PLIMSORRA_DESKTOP_ENTRY_ID
    // Lets the desktop match the window to its installed entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(PLIMSORRA_DESKTOP_ENTRY_ID));
#endif
    return host::runHost([](QMainWindow &window) { return plimsorra::runApplication(window); },
                         BuildConfig::useMock);
}
