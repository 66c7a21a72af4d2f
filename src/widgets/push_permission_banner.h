#pragma once

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "devices/push_messaging_gateway.h"

class ProgressSpinner;
class PushNotificationCoordinator;
class QLabel;
class QPushButton;

// Asks an office user to let this device show push alerts, or, once refused, points to the
// system settings. Reads the permission once when made; shows nothing while it is unknown,
// unsupported or granted.
class PushPermissionBanner final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PushPermissionBanner)

public:
    static inline const QString deniedText = QStringLiteral(
        "Notifications are turned off for PlimSorra on this device. Open Settings to allow "
        "alerts for vehicle defects and attendance exceptions.");
    static inline const QString inviteText = QStringLiteral(
        "Allow PlimSorra to send important alerts (vehicle defects, drivers not arrived) when the "
        "app is in the background.");

    // Over the process's coordinator.
    explicit PushPermissionBanner(QWidget *parent = nullptr);
    PushPermissionBanner(PushNotificationCoordinator &coordinator, QWidget *parent = nullptr);

    std::optional<PushPermissionStatus> status() const { return m_status; }
    bool isRequesting() const { return m_requesting; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeSpinner();
    QCoro::Task<> refresh();
    QCoro::Task<> request();
    QCoro::Task<> openSettings();
    void render();

    PushNotificationCoordinator &m_coordinator;
    std::optional<PushPermissionStatus> m_status;
    bool m_requesting = false;
    QWidget *m_card = nullptr;
    QLabel *m_body = nullptr;
    QPushButton *m_enable = nullptr;
    QPushButton *m_settings = nullptr;
    ProgressSpinner *m_spinner = nullptr;
};
