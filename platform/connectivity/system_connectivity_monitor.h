#pragma once

#include <QList>

#include "platform/connectivity/connectivity_monitor.h"
#include "platform/time/timer.h"

class QNetworkInformation;

namespace platform {

// The desktop's monitor. It follows the system's network information backend when one loads
// and can tell reachability; otherwise (no network manager running, a bare container) it looks
// at the network interfaces that are up, on a short poll.
class SystemConnectivityMonitor final : public ConnectivityMonitor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SystemConnectivityMonitor)

public:
    explicit SystemConnectivityMonitor(QObject *parent = nullptr);

    QCoro::Task<QList<ConnectionKind>> checkConnectivity() override;

    // The kinds of the interfaces that are up and running, loopback left out; [none] when
    // there are none.
    static QList<ConnectionKind> interfaceKinds();

private:
    QList<ConnectionKind> currentKinds() const;
    void publishIfChanged();

    QNetworkInformation *m_information = nullptr;
    Timer m_poll;
    QList<ConnectionKind> m_last;
};

} // namespace platform
