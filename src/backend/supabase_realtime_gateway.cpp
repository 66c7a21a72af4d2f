/*
 * Turns a company's table changes into callbacks and folds the states of its channels into one
 * connection status. Subscribing drops repeated tables, builds a channel with one listener per
 * table, connects its signals and only then opens it; the subscription handed back owns that
 * channel until cancelled. Channel states pass through applyStatus, which also decides when
 * subscribers must refetch. Cancelling takes a subscription out of the gateway's list before its
 * channel leaves, and disposing cancels the listed ones in turn.
 */
#include "backend/supabase_realtime_gateway.h"

#include <QPointer>
#include <QStringList>
#include <utility>

#include "backend/supabase_client_provider.h"
#include "platform/supabase/supabase_auth_client.h"

using platform::supabase::RealtimeChannel;
using platform::supabase::RealtimeChannelStatus;

namespace {

// Keeps the first occurrence of each table, so {a, b, a} becomes {a, b}. The order must survive
// because it goes into the channel name.
QList<RealtimeTable> withoutDuplicates(const QList<RealtimeTable> &tables)
{
    QList<RealtimeTable> unique;
    for (const RealtimeTable table : tables) {
        if (!unique.contains(table))
            unique.append(table);
    }
    return unique;
}

// Stands in when there is nothing to listen to, so a caller can cancel without testing for null.
// It has no state, which lets one instance serve many callers.
class EmptySubscription final : public RealtimeSubscription
{
public:
    QCoro::Task<> cancel() override { co_return; }
};

RealtimeConnectionStatus gatewayStatusOf(RealtimeChannelStatus status)
{
    switch (status) {
    case RealtimeChannelStatus::subscribed:
        return RealtimeConnectionStatus::live;
    // Errors and timeouts count as reconnecting; only a closed channel is shown as offline.
    case RealtimeChannelStatus::channelError:
    case RealtimeChannelStatus::timedOut:
        return RealtimeConnectionStatus::reconnecting;
    case RealtimeChannelStatus::closed:
        return RealtimeConnectionStatus::offline;
    }
    return RealtimeConnectionStatus::reconnecting;
}

} // namespace

class SupabaseRealtimeGateway::TableSubscription final : public RealtimeSubscription
{
public:
    explicit TableSubscription(std::unique_ptr<RealtimeChannel> channel)
        : m_channel(std::move(channel))
    { }

    // Set after construction because the callback identifies the subscription by its address.
    void setOnCancel(std::function<void()> onCancel) { m_onCancel = std::move(onCancel); }

    QCoro::Task<> cancel() override
    {
        if (m_cancelled)
            co_return;
        // Set before the first suspension, so a second cancel that arrives while the leave is
        // still under way returns at once.
        m_cancelled = true;
        // The exchange empties the member before the call, so the callback runs at most once.
        if (m_onCancel)
            std::exchange(m_onCancel, {})();
        // Kept alive until the leave went out, even if the gateway forgot this subscription.
        std::unique_ptr<RealtimeChannel> channel = std::move(m_channel);
        if (channel)
            co_await channel->unsubscribe();
    }

    bool isCancelled() const { return m_cancelled; }

private:
    std::unique_ptr<RealtimeChannel> m_channel;
    std::function<void()> m_onCancel;
    bool m_cancelled = false;
};

SupabaseRealtimeGateway::SupabaseRealtimeGateway(platform::supabase::RealtimeTiming timing)
    : m_timing(std::move(timing))
{ }

SupabaseRealtimeGateway::~SupabaseRealtimeGateway() = default;

QList<std::shared_ptr<RealtimeSubscription>> SupabaseRealtimeGateway::subscriptions() const
{
    return {m_subscriptions.cbegin(), m_subscriptions.cend()};
}

QString SupabaseRealtimeGateway::channelName(const QString &companyId,
                                             const QList<RealtimeTable> &tables)
{
    QStringList members;
    // Duplicates are dropped here too, because this method can be called on its own: company c1
    // with member names a, b, a gives the prefix followed by c1_a_b.
    for (const RealtimeTable table : withoutDuplicates(tables))
        members.append(realtimeTableMemberName(table));
    return QStringLiteral("plimsorra_live_") + companyId + QLatin1Char('_')
        + members.join(QLatin1Char('_'));
}

std::shared_ptr<RealtimeSubscription>
SupabaseRealtimeGateway::subscribeCompanyChanges(const QString &companyId, ChangeCallback onChange,
                                                 const QList<RealtimeTable> &tables)
{
    static const std::shared_ptr<RealtimeSubscription> inert
        = std::make_shared<EmptySubscription>();
    const QList<RealtimeTable> unique = withoutDuplicates(tables);
    // Checked before the client is requested, so an empty request opens no channel and leaves the
    // status alone.
    if (unique.isEmpty() || companyId.isEmpty())
        return inert;

    const platform::supabase::SupabaseClient client = SupabaseClientProvider::client();
    QList<platform::supabase::PostgresChangesListener> listeners;
    for (const RealtimeTable table : unique) {
        platform::supabase::PostgresChangesListener listener;
        listener.table = realtimeTableName(table);
        listener.filter = QStringLiteral("company_id=eq.") + companyId;
        listeners.append(listener);
    }
    // Passed as a function rather than a string, so the channel can obtain a token when it needs
    // one instead of keeping the one from subscribe time.
    auto token = [client]() -> QCoro::Task<QString> {
        co_return co_await client.auth().accessTokenForRequest();
    };
    auto channel
        = std::make_unique<RealtimeChannel>(client.realtimeUrl(), client.publishableKey(), token,
                                            channelName(companyId, unique), listeners, m_timing);
    // The channel reports a table by name; this maps it back to the enum value and ignores names
    // that were not asked for. The row itself is not passed on.
    connect(channel.get(), &RealtimeChannel::postgresChange, this,
            [unique, onChange](const QString &table, const Json &) {
                for (const RealtimeTable candidate : unique) {
                    if (realtimeTableName(candidate) == table && onChange) {
                        onChange(candidate);
                        return;
                    }
                }
            });
    connect(channel.get(), &RealtimeChannel::statusChanged, this,
            [this](RealtimeChannelStatus status) { applyStatus(gatewayStatusOf(status)); });
    // Taken before ownership moves into the subscription, because the channel is still needed to
    // open it below.
    RealtimeChannel *opened = channel.get();

    auto subscription = std::make_shared<TableSubscription>(std::move(channel));
    QPointer<SupabaseRealtimeGateway> self(this);
    // A raw pointer, used only for comparison. Capturing the shared pointer would make the
    // subscription own itself through its callback.
    const TableSubscription *key = subscription.get();
    subscription->setOnCancel([self, key] {
        if (!self)
            return;
        self->m_subscriptions.removeIf(
            [key](const std::shared_ptr<TableSubscription> &s) { return s.get() == key; });
    });
    // Announced before opening, so it cannot overwrite a state the channel reports. If the gateway
    // was already live, this counts as a drop and the next live status emits refetchNeeded.
    applyStatus(RealtimeConnectionStatus::reconnecting);
    opened->subscribe();
    m_subscriptions.append(subscription);
    return subscription;
}

void SupabaseRealtimeGateway::applyStatus(RealtimeConnectionStatus status)
{
    // Repeats end here, so a second channel going live while the status is already live triggers
    // no refetch.
    if (status == m_status)
        return;
    const RealtimeConnectionStatus previous = m_status;
    m_status = status;
    if (!m_disposed)
        Q_EMIT statusChanged(status);
    if (status == RealtimeConnectionStatus::live) {
        // Must be tested before the flag is set below; otherwise the very first live status would
        // also ask for a refetch.
        if (m_hasBeenLive && previous != RealtimeConnectionStatus::live && !m_disposed)
            Q_EMIT refetchNeeded();
        const bool first = !m_hasBeenLive;
        m_hasBeenLive = true;
        if (first && !m_disposed)
            Q_EMIT firstLive();
    }
}

QCoro::Task<> SupabaseRealtimeGateway::dispose()
{
    QPointer<SupabaseRealtimeGateway> self(this);
    // A copy, because each cancel removes its entry from m_subscriptions during the loop. It also
    // keeps the subscriptions alive across the awaits.
    const QList<std::shared_ptr<TableSubscription>> subscriptions = m_subscriptions;
    for (const std::shared_ptr<TableSubscription> &subscription : subscriptions) {
        co_await subscription->cancel();
        // The gateway may be destroyed while a cancel is awaited, so no member may be touched
        // until this has been checked.
        if (!self)
            co_return;
    }
    m_subscriptions.clear();
    // Done before m_disposed is set, so listeners still hear the final disconnected status; later
    // changes are recorded without signals.
    applyStatus(RealtimeConnectionStatus::disconnected);
    m_disposed = true;
}
