#pragma once

#include <QWidget>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/location_permission_coordinator.h"
#include "devices/push_messaging_gateway.h"
#include "widgets/driver_home_views.h"

class DriverPageFrame;
class PushNotificationCoordinator;
class QLabel;
class QPushButton;

namespace platform {
class Router;
}

// Whether automatic depot arrival can work while the app is closed, and the way to fix it.
// Shown only where the workplace uses geofencing and attendance; hidden when its load fails.
class DriverProfileAutomaticArrivalCard final : public DriverHomeSurfaceCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverProfileAutomaticArrivalCard)

public:
    // How long the readiness check may take before it counts as not allowed always.
    static void setReadinessTimeout(std::chrono::milliseconds timeout);

    explicit DriverProfileAutomaticArrivalCard(QWidget *parent = nullptr);
    ~DriverProfileAutomaticArrivalCard() override;

    bool isLoading() const { return m_loading; }
    bool applies() const { return m_applies; }
    QString message() const;

Q_SIGNALS:
    void settled();

private:
    QCoro::Task<> load();
    QCoro::Task<> fix();
    void render();

    bool m_loading = true;
    bool m_applies = false;
    bool m_fixing = false;
    std::optional<BackgroundArrivalReadiness> m_readiness;
    QLabel *m_icon = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_progress = nullptr;
    QPushButton *m_enable = nullptr;
};

// The device's own notification permission, shown only while it is not given.
class DriverDeviceNotificationsCard final : public DriverHomeSurfaceCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverDeviceNotificationsCard)

public:
    // Over the process's coordinator.
    explicit DriverDeviceNotificationsCard(QWidget *parent = nullptr);
    explicit DriverDeviceNotificationsCard(PushNotificationCoordinator &coordinator,
                                           QWidget *parent = nullptr);
    ~DriverDeviceNotificationsCard() override;

    std::optional<PushPermissionStatus> status() const { return m_status; }
    bool isRequesting() const { return m_requesting; }

private:
    QCoro::Task<> readStatus();
    QCoro::Task<> request();
    QCoro::Task<> openSettings();
    void render();

    PushNotificationCoordinator &m_coordinator;
    std::optional<PushPermissionStatus> m_status;
    bool m_requesting = false;
    QLabel *m_message = nullptr;
    QPushButton *m_action = nullptr;
};

// Online or offline, following the connectivity service without a reload.
class DriverProfileConnectivityCard final : public DriverHomeSurfaceCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverProfileConnectivityCard)

public:
    explicit DriverProfileConnectivityCard(bool compact, QWidget *parent = nullptr);
    ~DriverProfileConnectivityCard() override;

    bool showsOnline() const { return m_online; }

private:
    void show(bool online);

    bool m_compact;
    bool m_online = true;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
};

// The driver's settings: shift notifications, the device's notifications, automatic arrival,
// the connection and how location and camera are used. Refresh makes every card anew.
class DriverProfileSettingsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverProfileSettingsScreen)

public:
    static constexpr int compactMaxWidth = 900;

    explicit DriverProfileSettingsScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DriverProfileSettingsScreen() override;

    int generation() const { return m_generation; }
    void refresh();

private:
    // The cards are made anew for another driver or a sign-out only: a session that merely
    // changed keeps them, and so what they are doing.
    void sessionChanged();
    void render();

    platform::Router &m_router;
    int m_generation = 0;
    // The driver the cards were made for; none before the first render and when signed out.
    std::optional<QString> m_shownFor;
    bool m_rendered = false;
    DriverPageFrame *m_frame = nullptr;
    QWidget *m_content = nullptr;
};
