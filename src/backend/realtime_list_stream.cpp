/*
 * Loads a list, then loads it again on each refresh request, table change or live signal from the
 * feed. All these triggers run the same reload, and loads may overlap, so tickets decide which
 * results still count. listen sets things up in order: first load, refresh requests, then the
 * feed; cancel cuts the signals before it ends the subscription and the gateway. A cancelled
 * stream cannot be started again.
 */
#include "backend/realtime_list_stream.h"

#include <QPointer>
#include <exception>
#include <optional>

#include "backend/realtime_gateway.h"
#include "backend/realtime_subscription.h"
#include "backend/repository_factory.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"

RealtimeListStream::RealtimeListStream(QList<RealtimeTable> tables, ListRefreshSignals &refresh,
                                       QString reloadContext, QObject *parent)
    : QObject(parent)
    , m_tables(std::move(tables))
    , m_refresh(refresh)
    , m_reloadContext(std::move(reloadContext))
{ }

RealtimeListStream::~RealtimeListStream()
{
    m_cancelled = true;
}

void RealtimeListStream::startReload()
{
    platform::runDetached(reload(), m_reloadContext);
}

QCoro::Task<> RealtimeListStream::reload()
{
    QPointer<RealtimeListStream> self(this);
    const quint64 ticket = ++m_nextTicket;
    Delivery delivery;
    std::optional<QString> failure;
    try {
        // fetch returns a callable instead of applying its rows, so a result that turns out stale
        // can be dropped without having changed anything.
        delivery = co_await fetch();
    } catch (const platform::Error &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // If loads 1 and 2 overlap and 2 answers first, m_deliveredTicket is 2 and load 1 is dropped,
    // its failure included. If 1 answers first, both are delivered in turn.
    if (!self || m_cancelled || ticket < m_deliveredTicket)
        co_return;
    m_deliveredTicket = ticket;
    if (failure)
        Q_EMIT loadFailed(*failure);
    else if (delivery)
        delivery();
}

QCoro::Task<> RealtimeListStream::listen()
{
    // m_listening is not cleared again, so a second call returns without connecting the signals
    // twice.
    if (m_listening || m_cancelled)
        co_return;
    m_listening = true;
    QPointer<RealtimeListStream> self(this);
    co_await reload();
    if (!self || m_cancelled)
        co_return;
    connect(&m_refresh, &ListRefreshSignals::refreshRequested, this,
            &RealtimeListStream::startReload);
    QString companyId;
    try {
        companyId = feedCompanyId();
    } catch (const platform::Error &) {
        // Without a workplace there is no feed to join, but the refresh connection made above
        // stays in force.
        co_return;
    }
    try {
        m_gateway = RepositoryFactory::realtime();
        connect(m_gateway.get(), &RealtimeGateway::refetchNeeded, this,
                &RealtimeListStream::startReload);
        // What was written between the first load and the join sends no change: read again
        // once the feed is live.
        connect(m_gateway.get(), &RealtimeGateway::firstLive, this,
                &RealtimeListStream::startReload);
        // The callback may run after the stream is gone, so it holds a weak pointer, not this.
        QPointer<RealtimeListStream> weak(this);
        m_subscription = m_gateway->subscribeCompanyChanges(
            companyId,
            [weak](RealtimeTable) {
                if (weak)
                    weak->startReload();
            },
            m_tables);
    } catch (const platform::Error &error) {
        // Without the feed the list still reloads on refresh requests.
        Q_EMIT loadFailed(error.message());
    }
}

QCoro::Task<> RealtimeListStream::cancel()
{
    if (m_cancelled)
        co_return;
    m_cancelled = true;
    QPointer<RealtimeListStream> self(this);
    // Disconnected before the first wait, so no signal starts a new load during the teardown.
    disconnect(&m_refresh, nullptr, this, nullptr);
    if (m_gateway)
        disconnect(m_gateway.get(), nullptr, this, nullptr);
    // Held locally so the subscription outlives the wait even if the stream is destroyed during
    // it.
    std::shared_ptr<RealtimeSubscription> subscription = std::move(m_subscription);
    if (subscription)
        co_await subscription->cancel();
    if (!self)
        co_return;
    if (m_gateway)
        co_await m_gateway->dispose();
}
