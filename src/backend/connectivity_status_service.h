#pragma once

#include <QList>
#include <QObject>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/connectivity/connectivity_monitor.h"

// Whether the device is online, for the process: any network connection at all counts, whether
// or not the backend answers. Starts as online before anything is known; the first check after
// start always publishes its answer once, later reports only when the state changes. A failing
// check is swallowed and the last known state stays.
class ConnectivityStatusService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConnectivityStatusService)

public:
    // The process's service over the registered monitor, made and started on first use.
    static ConnectivityStatusService &instance();
    // Drops the process's service, so the next instance() starts afresh (tests, between cases).
    static void resetInstance();

    // A service of its own over a monitor (tests); it starts at once.
    explicit ConnectivityStatusService(std::shared_ptr<platform::ConnectivityMonitor> monitor,
                                       QObject *parent = nullptr);
    ~ConnectivityStatusService() override;

    bool isOnline() const { return m_isOnline; }

Q_SIGNALS:
    // Every current listener gets the new state; a late listener only later ones.
    void onlineChanged(bool online);

private:
    void onReport(const QList<platform::ConnectionKind> &kinds);
    QCoro::Task<> checkOnce();

    std::shared_ptr<platform::ConnectivityMonitor> m_monitor;
    bool m_isOnline = true;
    std::optional<QList<platform::ConnectionKind>> m_lastReport;
    // Set while the service lives: the first check may answer after it went.
    std::shared_ptr<bool> m_alive;
};
