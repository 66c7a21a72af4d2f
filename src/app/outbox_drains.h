#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "app/app_bootstrap.h"
#include "comms/outbox_drain_trigger.h"

class AppSession;
class ConnectivityStatusService;
class SessionState;

// The connectivity service as the drain trigger's online source.
class ConnectivityOnlineStatus final : public OnlineStatusSource
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConnectivityOnlineStatus)

public:
    explicit ConnectivityOnlineStatus(ConnectivityStatusService &connectivity,
                                      QObject *parent = nullptr);

    bool isOnline() const override;

private:
    ConnectivityStatusService *m_connectivity;
};

// Composes the offline queues with what sends them: the process's drain trigger follows the
// connectivity service and the signed-in session, and the queues of this area drain through it.
// Other areas add their queue's drain to trigger() in the same way.
class OutboxDrains
{
public:
    OutboxDrains() = delete;

    // The process's trigger, over the connectivity service; made on first use.
    static OutboxDrainTrigger &trigger();
    // Follows the session with the process's trigger and adds the announcement receipt,
    // incident report and document receipt drains. A second call does nothing.
    static void install(AppSession &session);
    // The start-up step that installs the drains over the process's session once it is
    // restored.
    static AppBootstrap::OptionalStep startupStep();

    // A trigger of its own over the given online source, with the announcement receipt drain
    // for whoever the session names (tests, and install()).
    static std::unique_ptr<OutboxDrainTrigger> makeTrigger(OnlineStatusSource *online,
                                                           const SessionState &session);
    // The user whose queues may be sent: a signed-in user with a workplace.
    static std::optional<QString> senderOf(const SessionState &session);
    // The workplace the sender acts in; none without a sender.
    static std::optional<QString> workplaceOf(const SessionState &session);
    // Tells the trigger the session's sender and workplace now and on every change of the
    // session.
    static void follow(OutboxDrainTrigger &trigger, AppSession &session);
};
