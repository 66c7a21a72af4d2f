/*
 * Registers and retires a device's push token as the session and the permission change, and passes
 * incoming messages on to the UI or the router. After initialization, token refreshes and session
 * changes start detached coroutines that can lead to registerToken or onSignOut. These two share
 * the remembered token and workplace, which are set after a successful registration and cleared
 * together. Failures in initialization and session sync go to the failure reporter, while standard
 * exceptions from the token service are only logged.
 */
#include "app/push_notification_coordinator.h"

#include <QDebug>
#include <exception>
#include <utility>

#include "app/app_session.h"
#include "app/startup_failure.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/routing/router.h"

namespace {

// Rethrows to recover the concrete type, so the pointer must not be null. Platform errors give
// their own message, and a thrown object of an unrelated type gives "unknown error".
QString describePushFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const platform::Error &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

bool allowsPush(PushPermissionStatus status)
{
    return status == PushPermissionStatus::granted || status == PushPermissionStatus::provisional;
}

} // namespace

PushNotificationCoordinator &PushNotificationCoordinator::instance()
{
    static PushNotificationCoordinator coordinator(std::make_shared<NoopPushMessagingGateway>(),
                                                   AppSession::instance());
    return coordinator;
}

PushNotificationCoordinator::PushNotificationCoordinator(
    std::shared_ptr<PushMessagingGateway> gateway, AppSession &session, QObject *parent)
    : QObject(parent)
    , m_gateway(std::move(gateway))
    , m_session(session)
{ }

PushNotificationCoordinator::~PushNotificationCoordinator()
{
    // Disconnecting here, before the members are destroyed, keeps a late signal from running a
    // handler on a half-destroyed object; QObject's own cleanup comes only after that.
    tearDownListeners();
}

// Answers only for a signed-in session. The active membership wins and the user's company is the
// fallback; an empty id counts as absent, so an empty membership id with user company "c1" gives
// "c1".
std::optional<QString> PushNotificationCoordinator::workplaceId() const
{
    if (m_session.authState() != SessionAuthState::signedIn)
        return std::nullopt;
    if (const std::optional<CompanyMembership> membership = m_session.activeMembership();
        membership && !membership->companyId.isEmpty())
        return membership->companyId;
    if (const std::optional<AppUser> user = m_session.currentUser();
        user && !user->companyId.isEmpty())
        return user->companyId;
    return std::nullopt;
}

QString PushNotificationCoordinator::sessionUserId() const
{
    if (const std::optional<QString> id = m_session.authUserId(); id && !id->isEmpty())
        return *id;
    const std::optional<AppUser> user = m_session.currentUser();
    return user ? user->id : QString();
}

// Does nothing once initialization has succeeded. After a refusal or an exception the flag is
// false, so a later call can try anew.
QCoro::Task<> PushNotificationCoordinator::initialize()
{
    if (m_initialized)
        co_return;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<PushMessagingGateway> gateway = m_gateway;
        m_initialized = co_await gateway->initialize();
        if (!m_initialized)
            co_return;
        // Each connection is recorded so that tearDownListeners can undo it. The slot may return
        // before the registration ends, which works because registerToken takes its own copy of
        // the token.
        m_listeners.append(connect(gateway.get(), &PushMessagingGateway::tokenRefreshed, this,
                                   [this](const QString &token) {
                                       platform::runDetached(registerToken(token),
                                                             QStringLiteral("push token"));
                                   }));
        m_listeners.append(connect(&m_session, &AppSession::changed, this, [this] {
            platform::runDetached(syncWithSession(), QStringLiteral("push session sync"));
        }));
        m_listeners.append(connect(gateway.get(), &PushMessagingGateway::foregroundMessage, this,
                                   &PushNotificationCoordinator::showForegroundMessage));
        m_listeners.append(connect(gateway.get(), &PushMessagingGateway::openedMessage, this,
                                   &PushNotificationCoordinator::openMessage));
        // Handles a session that was already signed in before the changed signal was connected.
        co_await syncWithSession();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reportFailure(QStringLiteral("push_notifications"), failure);
        tearDownListeners();
        m_initialized = false;
    }
}

// Reads the permission but does not request it, unlike onWorkplaceActivated; without a workplace
// it retires the registration instead.
QCoro::Task<> PushNotificationCoordinator::syncWithSession()
{
    if (!m_initialized)
        co_return;
    if (!workplaceId()) {
        co_await onSignOut();
        co_return;
    }
    std::exception_ptr failure;
    try {
        const std::shared_ptr<PushMessagingGateway> gateway = m_gateway;
        if (allowsPush(co_await gateway->getPermissionStatus()))
            co_await registerCurrentToken();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        reportFailure(QStringLiteral("push_session_sync"), failure);
}

QCoro::Task<> PushNotificationCoordinator::onWorkplaceActivated()
{
    if (!workplaceId())
        co_return;
    if (!m_initialized) {
        co_await registerCurrentToken();
        co_return;
    }
    std::exception_ptr failure;
    try {
        const std::shared_ptr<PushMessagingGateway> gateway = m_gateway;
        PushPermissionStatus status = co_await gateway->getPermissionStatus();
        // The permission is requested only while undecided; any other status is used as it stands.
        if (status == PushPermissionStatus::notDetermined)
            status = co_await gateway->requestPermission();
        if (allowsPush(status))
            co_await registerCurrentToken();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        reportFailure(QStringLiteral("push_workplace_activation"), failure);
}

QCoro::Task<> PushNotificationCoordinator::onSignOut()
{
    // Both values are taken out before the first suspension, so a second call made during the
    // deactivation finds no token and returns. A failed deactivation does not bring them back.
    const std::optional<QString> token = std::exchange(m_token, std::nullopt);
    const std::optional<QString> workplace = std::exchange(m_workplaceId, std::nullopt);
    if (!token)
        co_return;
    try {
        co_await m_tokens.deactivate(workplace, *token);
    } catch (const std::exception &error) {
        qDebug().noquote() << "Push token deactivate failed:" << error.what();
    }
}

QCoro::Task<PushPermissionStatus> PushNotificationCoordinator::permissionStatus()
{
    const std::shared_ptr<PushMessagingGateway> gateway = m_gateway;
    co_return co_await gateway->getPermissionStatus();
}

QCoro::Task<PushPermissionStatus> PushNotificationCoordinator::requestPermission()
{
    const std::shared_ptr<PushMessagingGateway> gateway = m_gateway;
    const PushPermissionStatus status = co_await gateway->requestPermission();
    if (allowsPush(status))
        co_await registerCurrentToken();
    co_return status;
}

QCoro::Task<> PushNotificationCoordinator::registerCurrentToken()
{
    if (!workplaceId())
        co_return;
    const std::shared_ptr<PushMessagingGateway> gateway = m_gateway;
    const std::optional<QString> token = co_await gateway->token();
    if (token && !token->isEmpty())
        co_await registerToken(*token);
}

// Moves the registration to this token and the current workplace. With "t1" held for "A" and the
// session now in "B", it deactivates t1 for A, then registers t1 for B.
QCoro::Task<> PushNotificationCoordinator::registerToken(QString token)
{
    const std::optional<QString> workplace = workplaceId();
    if (!workplace)
        co_return;
    // Repeated session changes end here without a service call when neither token nor workplace
    // differs.
    if (m_token == token && m_workplaceId == workplace)
        co_return;
    if (m_token) {
        const QString oldToken = *std::exchange(m_token, std::nullopt);
        const std::optional<QString> oldWorkplace = std::exchange(m_workplaceId, std::nullopt);
        // Caught on its own so that the new registration still goes ahead when retiring the old
        // one fails.
        try {
            co_await m_tokens.deactivate(oldWorkplace, oldToken);
        } catch (const std::exception &error) {
            qDebug().noquote() << "Previous device token deactivate failed:" << error.what();
        }
    }
    try {
        co_await m_tokens.registerToken(*workplace, token, sessionUserId());
        // Remembered only after the service call succeeds; after a failure the equality check
        // above does not match, so the next sync tries again.
        m_token = token;
        m_workplaceId = workplace;
    } catch (const std::exception &error) {
        qDebug().noquote() << "Device token registration failed:" << error.what();
    }
}

void PushNotificationCoordinator::setRouter(platform::Router *router)
{
    m_router = router;
}

platform::Router *PushNotificationCoordinator::router() const
{
    return m_router;
}

void PushNotificationCoordinator::reportFailure(const QString &service,
                                                const std::exception_ptr &failure)
{
    if (m_reportFailure)
        m_reportFailure(service, describePushFailure(failure));
    else
        logOptionalStartupFailure(service, failure);
}

void PushNotificationCoordinator::showForegroundMessage(const RemotePushMessage &message)
{
    // Blank parts are dropped, so title "Defect" with no body gives "Defect" alone, and a message
    // with neither emits no signal.
    QStringList parts;
    for (const std::optional<QString> &part : {message.title, message.body}) {
        if (part && !part->trimmed().isEmpty())
            parts.append(part->trimmed());
    }
    if (!parts.isEmpty())
        Q_EMIT foregroundMessageArrived(parts.join(QStringLiteral(" \u2014 ")));
}

void PushNotificationCoordinator::openMessage(const RemotePushMessage &message)
{
    // A message names the screen it concerns by the app's own path; anything else (an address,
    // a path of another host) is not followed. The router's redirect rules still decide whether
    // this session may see the page.
    const QString route = message.data.value(QStringLiteral("route")).toString().trimmed();
    // A missing route reads as empty and fails the slash test; "/driver" passes and "//host/x" is
    // dropped. Without a router the message is ignored.
    if (!m_router || !route.startsWith(QLatin1Char('/')) || route.startsWith(QStringLiteral("//")))
        return;
    m_router->push(route);
}

void PushNotificationCoordinator::tearDownListeners()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_listeners))
        disconnect(connection);
    m_listeners.clear();
}
