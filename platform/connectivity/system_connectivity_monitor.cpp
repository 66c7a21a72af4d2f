/*
 * Works out the current connection kinds from Qt's network information backend, or from a scan of
 * the interfaces when the backend can't tell. The backend's change signals and a five-second timer
 * all lead to publishIfChanged, which takes a fresh reading and emits only when it differs from
 * m_last. A direct check takes its own reading and leaves m_last alone, so it doesn't use up a
 * change that listeners have yet to hear of.
 */
#include "platform/connectivity/system_connectivity_monitor.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <chrono>

namespace platform {

namespace {
constexpr auto pollInterval = std::chrono::seconds(5);

ConnectionKind kindOfMedium(QNetworkInformation::TransportMedium medium)
{
    switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return ConnectionKind::ethernet;
    case QNetworkInformation::TransportMedium::Cellular:
        return ConnectionKind::mobile;
    case QNetworkInformation::TransportMedium::WiFi:
        return ConnectionKind::wifi;
    case QNetworkInformation::TransportMedium::Bluetooth:
        return ConnectionKind::bluetooth;
    case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    // An unknown medium still counts as a connection, because currentKinds asks for the medium
    // only once the backend has reported some reachability.
    return ConnectionKind::other;
}

ConnectionKind kindOfInterface(QNetworkInterface::InterfaceType type)
{
    switch (type) {
    case QNetworkInterface::Ethernet:
        return ConnectionKind::ethernet;
    case QNetworkInterface::Wifi:
        return ConnectionKind::wifi;
    case QNetworkInterface::Ppp:
        return ConnectionKind::vpn;
    default:
        return ConnectionKind::other;
    }
}
} // namespace

SystemConnectivityMonitor::SystemConnectivityMonitor(QObject *parent)
    : ConnectivityMonitor(parent)
{
    if (QNetworkInformation::loadDefaultBackend()) {
        QNetworkInformation *information = QNetworkInformation::instance();
        // Without reachability support the pointer stays null, which leaves both the signals and
        // the backend's branch of currentKinds unused.
        if (information && information->supports(QNetworkInformation::Feature::Reachability))
            m_information = information;
    }
    // The starting set is stored without a signal, so a listener that needs it has to call
    // checkConnectivity.
    m_last = currentKinds();
    if (m_information) {
        connect(m_information, &QNetworkInformation::reachabilityChanged, this,
                &SystemConnectivityMonitor::publishIfChanged);
        connect(m_information, &QNetworkInformation::transportMediumChanged, this,
                &SystemConnectivityMonitor::publishIfChanged);
    }
    // The backend may answer "unknown" (nothing behind it to ask), so the interfaces are
    // looked at on a poll in every case; a report only goes out when the set changed.
    m_poll.setInterval(pollInterval);
    connect(&m_poll, &Timer::timeout, this, &SystemConnectivityMonitor::publishIfChanged);
    m_poll.start();
}

QCoro::Task<QList<ConnectionKind>> SystemConnectivityMonitor::checkConnectivity()
{
    co_return currentKinds();
}

QList<ConnectionKind> SystemConnectivityMonitor::interfaceKinds()
{
    QList<ConnectionKind> kinds;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp)
            || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const ConnectionKind kind = kindOfInterface(interface.type());
        // Two wired interfaces give a single ethernet entry.
        if (!kinds.contains(kind))
            kinds.append(kind);
    }
    if (kinds.isEmpty())
        kinds.append(ConnectionKind::none);
    return kinds;
}

QList<ConnectionKind> SystemConnectivityMonitor::currentKinds() const
{
    if (m_information) {
        switch (m_information->reachability()) {
        case QNetworkInformation::Reachability::Disconnected:
            return {ConnectionKind::none};
        case QNetworkInformation::Reachability::Local:
        case QNetworkInformation::Reachability::Site:
        case QNetworkInformation::Reachability::Online:
            // A local or site network counts as connected too, even if the internet can't be
            // reached through it.
            return {kindOfMedium(m_information->transportMedium())};
        case QNetworkInformation::Reachability::Unknown:
            break;
        }
    }
    return interfaceKinds();
}

void SystemConnectivityMonitor::publishIfChanged()
{
    QList<ConnectionKind> kinds = currentKinds();
    // The comparison heeds order: {wifi, ethernet} becoming {ethernet, wifi} counts as a change.
    if (kinds == m_last)
        return;
    // Stored before the emit, so a poll that fires while a listener runs compares with the new
    // set.
    m_last = kinds;
    Q_EMIT connectivityChanged(m_last);
}

} // namespace platform
