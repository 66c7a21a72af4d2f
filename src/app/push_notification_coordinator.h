#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "devices/device_token_service.h"
#include "devices/push_messaging_gateway.h"

class AppSession;
namespace platform {
class Router;
}

// Keeps this installation's push registration in step with the session: while a user is
// signed in to a workplace and push is allowed, the token is registered for that user and
// workplace; signing out, or a new token or workplace, retires the earlier registration. With
// the desktop's no-op gateway it never initialises and stays inert.
class PushNotificationCoordinator final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PushNotificationCoordinator)

public:
    // Where failures of the optional start-up work go, with the service's name (by default the
    // optional start-up failure log and report).
    using FailureReporter = std::function<void(const QString &service, const QString &error)>;

    // The process's coordinator over the build's gateway (the no-op one on the desktop).
    static PushNotificationCoordinator &instance();

    PushNotificationCoordinator(std::shared_ptr<PushMessagingGateway> gateway, AppSession &session,
                                QObject *parent = nullptr);
    ~PushNotificationCoordinator() override;

    void setFailureReporter(FailureReporter reporter) { m_reportFailure = std::move(reporter); }
    // The application's router, for the messages that open the app on the screen they concern.
    // Held weakly: the window that owns it may go first.
    void setRouter(platform::Router *router);
    platform::Router *router() const;
    bool isInitialized() const { return m_initialized; }
    std::optional<QString> registeredToken() const { return m_token; }

    // Once per process, from start-up's optional steps.
    QCoro::Task<> initialize();
    QCoro::Task<> onWorkplaceActivated();
    QCoro::Task<> onSignOut();
    QCoro::Task<PushPermissionStatus> permissionStatus();
    // Granted or provisional also registers the current token.
    QCoro::Task<PushPermissionStatus> requestPermission();

Q_SIGNALS:
    // A message that arrived while the app was in front, as plain text to show the user.
    void foregroundMessageArrived(const QString &text);

private:
    void reportFailure(const QString &service, const std::exception_ptr &failure);
    void showForegroundMessage(const RemotePushMessage &message);
    void openMessage(const RemotePushMessage &message);
    std::optional<QString> workplaceId() const;
    QString sessionUserId() const;
    QCoro::Task<> syncWithSession();
    QCoro::Task<> registerCurrentToken();
    QCoro::Task<> registerToken(QString token);
    void tearDownListeners();

    std::shared_ptr<PushMessagingGateway> m_gateway;
    AppSession &m_session;
    DeviceTokenService m_tokens;
    bool m_initialized = false;
    std::optional<QString> m_token;
    std::optional<QString> m_workplaceId;
    QList<QMetaObject::Connection> m_listeners;
    FailureReporter m_reportFailure;
    QPointer<platform::Router> m_router;
};
