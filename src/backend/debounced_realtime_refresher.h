#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "backend/realtime_table.h"
#include "platform/time/timer.h"

class RealtimeGateway;
class RealtimeSubscription;

// Keeps a page's record fresh from one workplace's change feed: every change and every return
// of the feed (re)starts one single-shot timer, and its expiry runs one soft reload. A request
// while a soft reload runs is dropped, not queued, since that reload already reads the newer
// state. Unlike RealtimeListStream it delivers nothing itself: the page's reload does.
class DebouncedRealtimeRefresher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebouncedRealtimeRefresher)

public:
    using Reload = std::function<QCoro::Task<>()>;
    using GatewayFactory = std::function<std::unique_ptr<RealtimeGateway>()>;
    // Answers whether the record shown may have missed a change made before the feed joined.
    using MissedCheck = std::function<QCoro::Task<bool>()>;

    // The factory defaults to RepositoryFactory::realtime; tests hand in a fake gateway.
    DebouncedRealtimeRefresher(QList<RealtimeTable> tables, std::chrono::milliseconds debounce,
                               Reload reload, GatewayFactory gatewayFactory = {},
                               QObject *parent = nullptr);
    ~DebouncedRealtimeRefresher() override;

    // Leaves any earlier feed first, so at most one subscription is ever held. A gateway that
    // cannot subscribe (no backend client) leaves the page without live updates, logged.
    QCoro::Task<> follow(QString companyId);
    // Releases, in this order: the pending timer, the refetch listener, the subscription and
    // the gateway this refresher made. A reload still running finishes but nothing new starts.
    QCoro::Task<> stop();

    // For an owner that is going away: stops the refresher in the background, then frees it,
    // so the subscription and gateway still end in order after the owner is gone.
    static void release(std::unique_ptr<DebouncedRealtimeRefresher> refresher);

    void scheduleSoftRefresh();
    // Asked when a followed feed first goes live, instead of reloading then: the reload runs
    // only when it answers true (or fails). Without one, the first live moment always reloads.
    void setMissedCheck(MissedCheck check) { m_missedCheck = std::move(check); }
    // Runs the reload now unless one is running; its failure is logged and swallowed.
    QCoro::Task<> softRefresh();

    bool isSoftRefreshRunning() const { return m_running; }
    // A change or return of the feed waits out its debounce before it reloads.
    bool isSoftRefreshPending() const { return m_timer.isActive(); }
    bool isFollowing() const { return m_subscription != nullptr; }

private:
    void onFirstLive();
    QCoro::Task<> checkForMissedChanges();

    QList<RealtimeTable> m_tables;
    MissedCheck m_missedCheck;
    Reload m_reload;
    GatewayFactory m_gatewayFactory;
    platform::Timer m_timer;
    QMetaObject::Connection m_refetch;
    QMetaObject::Connection m_firstLive;
    std::shared_ptr<RealtimeSubscription> m_subscription;
    std::unique_ptr<RealtimeGateway> m_gateway;
    bool m_running = false;
    bool m_stopped = false;
};
