#pragma once

#include <QList>
#include <memory>

#include "backend/realtime_connection_status.h"
#include "backend/realtime_gateway.h"
#include "backend/realtime_subscription.h"

// The realtime gateway over the backend's change feed. A new gateway has no channel open.
class SupabaseRealtimeGateway final : public RealtimeGateway
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupabaseRealtimeGateway)

public:
    SupabaseRealtimeGateway();
    ~SupabaseRealtimeGateway() override;

    RealtimeConnectionStatus status() const { return m_status; }
    bool hasBeenLive() const { return m_hasBeenLive; }
    const QList<std::shared_ptr<RealtimeSubscription>> &subscriptions() const
    {
        return m_subscriptions;
    }

Q_SIGNALS:
    // Every change of status, while the gateway is open.
    void statusChanged(RealtimeConnectionStatus status);

private:
    RealtimeConnectionStatus m_status = RealtimeConnectionStatus::disconnected;
    bool m_hasBeenLive = false;
    QList<std::shared_ptr<RealtimeSubscription>> m_subscriptions;
};
