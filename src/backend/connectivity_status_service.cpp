/*
 * Combines one active check at start with the monitor's later reports into a single online flag.
 * Both paths reduce a list of connection kinds to that flag through reportsConnection, but they
 * differ in when they signal: a report is filtered twice, the first check not at all.
 */
#include "backend/connectivity_status_service.h"

#include "platform/async/detached.h"
#include "platform/registry/platform_services.h"

namespace {
// One slot shared by instance and resetInstance; a reference taken before a reset no longer refers
// to a live service.
std::unique_ptr<ConnectivityStatusService> &processService()
{
    static std::unique_ptr<ConnectivityStatusService> service;
    return service;
}
} // namespace

ConnectivityStatusService &ConnectivityStatusService::instance()
{
    std::unique_ptr<ConnectivityStatusService> &service = processService();
    if (!service)
        service = std::make_unique<ConnectivityStatusService>(
            platform::PlatformServices::connectivity());
    return *service;
}

void ConnectivityStatusService::resetInstance()
{
    processService().reset();
}

ConnectivityStatusService::ConnectivityStatusService(
    std::shared_ptr<platform::ConnectivityMonitor> monitor, QObject *parent)
    : QObject(parent)
    , m_monitor(std::move(monitor))
    , m_alive(std::make_shared<bool>(true))
{
    // Connected before the first check starts, so reports that arrive while it is waiting are
    // heard.
    connect(m_monitor.get(), &platform::ConnectivityMonitor::connectivityChanged, this,
            &ConnectivityStatusService::onReport);
    platform::runDetached(checkOnce(), QStringLiteral("first connectivity check"));
}

// The flag is shared with the coroutine of the first check, which reads it after waiting and then
// leaves the members alone.
ConnectivityStatusService::~ConnectivityStatusService()
{
    *m_alive = false;
}

void ConnectivityStatusService::onReport(const QList<platform::ConnectionKind> &kinds)
{
    if (m_lastReport == kinds)
        return;
    // Stored before the online test, so a switch between two connected kinds is remembered though
    // it signals nothing.
    m_lastReport = kinds;
    const bool online = platform::reportsConnection(kinds);
    if (online == m_isOnline)
        return;
    m_isOnline = online;
    Q_EMIT onlineChanged(online);
}

QCoro::Task<> ConnectivityStatusService::checkOnce()
{
    // The monitor and the liveness flag are held here: the service may be gone when the check
    // answers, and then the answer goes nowhere.
    const std::shared_ptr<platform::ConnectivityMonitor> monitor = m_monitor;
    const std::shared_ptr<bool> alive = m_alive;
    QList<platform::ConnectionKind> kinds;
    try {
        kinds = co_await monitor->checkConnectivity();
    } catch (...) {
        co_return;
    }
    if (!*alive)
        co_return;
    // m_lastReport stays unset here, so a first report with the same kinds passes the first filter
    // and is stopped by the second, since the flag already matches.
    m_isOnline = platform::reportsConnection(kinds);
    Q_EMIT onlineChanged(m_isOnline);
}
