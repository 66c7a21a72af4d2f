/*
 * Connects the application's quit signal straight to the reply, so the connection ends with the
 * reply.
 */
#include "platform/async/abort_on_quit.h"

#include <QCoreApplication>
#include <QNetworkReply>

namespace platform {

void abortOnQuit(QNetworkReply *reply)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, reply, &QNetworkReply::abort);
}

} // namespace platform
