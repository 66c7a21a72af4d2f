#pragma once

#include <QPointer>
#include <QToolButton>
#include <qcoro/qcorotask.h>

#include "app/session_app_switch.h"

class QWidget;

// The view context of a control that runs the switch: the router of the view it sits in, else the
// office shell's navigation, looked up when the switch goes on.
class SessionAppSwitchContext
{
public:
    SessionAppSwitchContext() = delete;

    static SessionAppSwitch::ViewContext of(QWidget *control);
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
