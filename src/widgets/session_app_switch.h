#pragma once

#include <QPointer>
#include <QToolButton>
#include <qcoro/qcorotask.h>

#include "workplace/user_role.h"

class AppSession;
class QWidget;

// Moves a session whose membership admits both apps (a driver with office access, where the
// build runs both) between the driver app and the office app.
class SessionAppSwitch
{
public:
    SessionAppSwitch() = delete;

    // Switches the process-wide session to the app it is not in, then, while the control that
    // was pressed is still there, goes to that app's home. The session's StateError reaches the
    // caller.
    static QCoro::Task<> switchAndGo(QPointer<QWidget> control);
    // The app the switch leads to: away from the current user's role, else the active
    // membership's.
    static UserRole targetRole(const AppSession &session);
};

// The account control that runs the switch: hidden while the session cannot switch, otherwise an
// icon for the other app ("Office app" from the driver app, "Driver app" from the office app).
// Follows the session's changes itself, so it outlives them and a switch it started can still
// move on.
class SessionAppSwitchButton final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SessionAppSwitchButton)

public:
    explicit SessionAppSwitchButton(QColor iconColor, QWidget *parent = nullptr);
    ~SessionAppSwitchButton() override;

Q_SIGNALS:
    // A switch that failed, as the sentence to show.
    void failed(const QString &message);

private:
    void refresh();
    QCoro::Task<> run();

    QColor m_iconColor;
    bool m_running = false;
};
