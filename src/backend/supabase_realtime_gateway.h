#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "backend/realtime_connection_status.h"
#include "backend/realtime_gateway.h"
#include "backend/realtime_subscription.h"
#include "platform/supabase/realtime_channel.h"

// The realtime gateway over the backend's change feed: one channel per subscription, with one
// listener per table filtered to the company. A new gateway has no channel open.
class SupabaseRealtimeGateway final : public RealtimeGateway
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupabaseRealtimeGateway)

public:
    explicit SupabaseRealtimeGateway(platform::supabase::RealtimeTiming timing = {});
    ~SupabaseRealtimeGateway() override;

    // "plimsorra_live_<company>_<member>_<member>...", members in the order given.
    static QString channelName(const QString &companyId, const QList<RealtimeTable> &tables);

    std::shared_ptr<RealtimeSubscription>
    subscribeCompanyChanges(const QString &companyId, ChangeCallback onChange,
                            const QList<RealtimeTable> &tables) override;
    QCoro::Task<> dispose() override;

    RealtimeConnectionStatus status() const { return m_status; }
    bool hasBeenLive() const { return m_hasBeenLive; }
    // The open subscriptions, in creation order.
    QList<std::shared_ptr<RealtimeSubscription>> subscriptions() const;
    // The one place the status changes: a return to live after having been live asks the
    // subscriber to refetch, once per return.
    void applyStatus(RealtimeConnectionStatus status);

Q_SIGNALS:
    // Every change of status, while the gateway is open.
    void statusChanged(RealtimeConnectionStatus status);

private:
    class TableSubscription;

    platform::supabase::RealtimeTiming m_timing;
    RealtimeConnectionStatus m_status = RealtimeConnectionStatus::disconnected;
    bool m_hasBeenLive = false;
    bool m_disposed = false;
    QList<std::shared_ptr<TableSubscription>> m_subscriptions;
};
