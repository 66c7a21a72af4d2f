#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

#include "workplace/user_role.h"

class AppSession;

// Moves a session whose membership admits both apps (a driver with office access, where the
// build runs both) between the driver app and the office app. Every control that offers the move
// runs this one switch: the office account controls, the office More page, the driver's home and
// profile.
class SessionAppSwitch
{
public:
    SessionAppSwitch() = delete;

    // The control that was pressed and how the view it sits in goes to a location. Once the
    // control is gone, nobody is left to move on, so the switch goes nowhere.
    struct ViewContext
    {
        QPointer<QObject> control;
        std::function<void(const QString &location)> go;
    };

    // Switches the process-wide session to the app it is not in, then, while the control is
    // still there, goes to that app's home. The session's StateError (switching not allowed, or
    // the app refused on this device) reaches the caller, with the session left as it was.
    static QCoro::Task<> switchAndGo(ViewContext context);
    // The app the switch leads to: away from the current user's role, else the active
    // membership's; the office app when the session has neither.
    static UserRole targetRole(const AppSession &session);
    // "/driver" for the driver app, "/office" for the office app.
    static QString homeOf(UserRole role);
};
