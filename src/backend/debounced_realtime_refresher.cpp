/*
 * Turns bursts of feed events into single reloads. Change callbacks, refetch signals and the first
 * live moment lead to scheduleSoftRefresh, whose timer ends in softRefresh; the first live moment
 * may pass through the missed-change check before that. m_stopped closes this path between stop
 * and the next follow, and m_running keeps reloads from overlapping. As the refresher can be
 * destroyed during a wait, the coroutines that touch members afterwards hold a QPointer to it and
 * test it first.
 */
#include "backend/debounced_realtime_refresher.h"

#include <QLoggingCategory>
#include <exception>

#include "backend/realtime_gateway.h"
#include "backend/realtime_subscription.h"
#include "backend/repository_factory.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"

Q_LOGGING_CATEGORY(lcDebouncedRefresher, "plimsorra.backend.refresher")

DebouncedRealtimeRefresher::DebouncedRealtimeRefresher(QList<RealtimeTable> tables,
                                                       std::chrono::milliseconds debounce,
                                                       Reload reload, GatewayFactory gatewayFactory,
                                                       QObject *parent)
    : QObject(parent)
    , m_tables(std::move(tables))
    , m_reload(std::move(reload))
    , m_gatewayFactory(gatewayFactory ? std::move(gatewayFactory) : GatewayFactory([] {
        return RepositoryFactory::realtime();
    }))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(debounce);
    // A timer slot cannot await, so the reload runs as a detached task.
    connect(&m_timer, &platform::Timer::timeout, this,
            [this] { platform::runDetached(softRefresh(), QStringLiteral("dashboard refresh")); });
}

DebouncedRealtimeRefresher::~DebouncedRealtimeRefresher()
{
    m_stopped = true;
    m_timer.stop();
    QObject::disconnect(m_refetch);
    QObject::disconnect(m_firstLive);
    // The gateway goes with this object; a subscription still held only stops its callbacks,
    // which check the refresher is alive, and the gateway's own teardown ends it.
}

QCoro::Task<> DebouncedRealtimeRefresher::follow(QString companyId)
{
    QPointer<DebouncedRealtimeRefresher> self(this);
    co_await stop();
    if (!self)
        co_return;
    // stop has just set the flag; unless it is cleared before the feed is connected,
    // scheduleSoftRefresh would ignore each event.
    m_stopped = false;
    try {
        m_gateway = m_gatewayFactory();
        // Both signals are connected before subscribing, so one sent during the subscribe call is
        // not lost. If subscribing throws, the gateway stays held until the next stop, while
        // isFollowing answers false.
        m_refetch = connect(m_gateway.get(), &RealtimeGateway::refetchNeeded, this,
                            &DebouncedRealtimeRefresher::scheduleSoftRefresh);
        // What was loaded before the channel joined may already be behind.
        m_firstLive = connect(m_gateway.get(), &RealtimeGateway::firstLive, this,
                              &DebouncedRealtimeRefresher::onFirstLive);
        QPointer<DebouncedRealtimeRefresher> weak(this);
        m_subscription = m_gateway->subscribeCompanyChanges(
            companyId,
            [weak](RealtimeTable) {
                if (weak)
                    weak->scheduleSoftRefresh();
            },
            m_tables);
    } catch (const platform::Error &error) {
        qCWarning(lcDebouncedRefresher).noquote() << "Live updates unavailable:" << error.message();
    }
}

QCoro::Task<> DebouncedRealtimeRefresher::stop()
{
    m_stopped = true;
    m_timer.stop();
    QObject::disconnect(m_refetch);
    m_refetch = {};
    QObject::disconnect(m_firstLive);
    m_firstLive = {};
    QPointer<DebouncedRealtimeRefresher> self(this);
    // Moved out of the member before waiting: isFollowing turns false at once, and a second stop
    // during the wait finds nothing to cancel again.
    if (std::shared_ptr<RealtimeSubscription> subscription = std::move(m_subscription)) {
        co_await subscription->cancel();
        if (!self)
            co_return;
    }
    // The local owner keeps the gateway alive until dispose has finished, even if the refresher is
    // destroyed meanwhile.
    if (std::unique_ptr<RealtimeGateway> gateway = std::move(m_gateway))
        co_await gateway->dispose();
}

namespace debounced_realtime_refresher_detail {

// The coroutine owns the refresher through its by-value parameter, so it is freed only once stop
// has completed.
QCoro::Task<> stopThenFree(std::unique_ptr<DebouncedRealtimeRefresher> refresher)
{
    co_await refresher->stop();
}

} // namespace debounced_realtime_refresher_detail

void DebouncedRealtimeRefresher::release(std::unique_ptr<DebouncedRealtimeRefresher> refresher)
{
    if (!refresher)
        return;
    // Detached from its QObject parent, which would otherwise delete it while the unique_ptr owns
    // it too.
    refresher->setParent(nullptr);
    platform::runDetached(debounced_realtime_refresher_detail::stopThenFree(std::move(refresher)),
                          QStringLiteral("dashboard realtime teardown"));
}

void DebouncedRealtimeRefresher::scheduleSoftRefresh()
{
    if (m_stopped)
        return;
    // With a debounce of 300 ms, changes at 0, 200 and 400 ms give one reload at about 700 ms, as
    // each start begins the wait again.
    m_timer.start();
}

void DebouncedRealtimeRefresher::onFirstLive()
{
    if (m_stopped)
        return;
    if (!m_missedCheck) {
        scheduleSoftRefresh();
        return;
    }
    platform::runDetached(checkForMissedChanges(), QStringLiteral("realtime missed-change check"));
}

QCoro::Task<> DebouncedRealtimeRefresher::checkForMissedChanges()
{
    QPointer<DebouncedRealtimeRefresher> self(this);
    // A copy: this refresher may be gone by the time the check ends.
    const MissedCheck check = m_missedCheck;
    // Starts as true so that a check that throws leaves it set and the reload is still scheduled.
    bool missed = true;
    try {
        missed = co_await check();
    } catch (const std::exception &error) {
        // Unable to tell: reloading is what the feed's first moment did before it could.
        qCWarning(lcDebouncedRefresher).noquote() << "Missed-change check failed:" << error.what();
    }
    // A stop during the check needs no test here, because scheduleSoftRefresh looks at m_stopped
    // itself.
    if (self && missed)
        scheduleSoftRefresh();
}

QCoro::Task<> DebouncedRealtimeRefresher::softRefresh()
{
    // After stop, even a direct call does nothing until follow clears the flag.
    if (m_stopped || m_running)
        co_return;
    m_running = true;
    QPointer<DebouncedRealtimeRefresher> self(this);
    try {
        co_await m_reload();
    } catch (const platform::Error &error) {
        qCWarning(lcDebouncedRefresher).noquote() << "Soft refresh failed:" << error.message();
    } catch (const std::exception &error) {
        qCWarning(lcDebouncedRefresher).noquote() << "Soft refresh failed:" << error.what();
    }
    // The reload may have outlasted the refresher, so the flag is cleared only if the object still
    // exists.
    if (self)
        m_running = false;
}
