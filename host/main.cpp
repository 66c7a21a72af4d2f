#include <QApplication>

#include "host/host_services.h"
#include "main.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("PlimSorra"));
    QApplication::setApplicationName(QStringLiteral("PlimSorra"));
    host::registerPlatformServices();
    return plimsorra::runApplication();
}
