/*
 * Connects the planned depots to the device's region monitor and turns its crossings into geofence
 * events. Plans are flattened into regions and handed to the monitor; its crossed signal then
 * passes through eventFor to the one event source that startMonitoring gives out. The monitoring
 * flag decides whether a crossing is published and is also what the readiness reports. Registering
 * and starting are separate calls: the first sets what is watched, the second lets events through.
 */
#include "attendance/region_monitor_geofence_service.h"

#include "attendance/geofence_monitoring_planner.h"
#include "attendance/location_permission_coordinator.h"
#include "platform/registry/platform_services.h"

RegionMonitorGeofenceService::RegionMonitorGeofenceService(
    std::shared_ptr<platform::RegionMonitor> monitor)
    : m_monitor(std::move(monitor))
{ }

RegionMonitorGeofenceService::~RegionMonitorGeofenceService()
{
    // The crossing handler captures this object, and the shared monitor may live longer, so the
    // link is cut first. Without a start there is no connection and the call does nothing.
    QObject::disconnect(m_crossings);
}

QString RegionMonitorGeofenceService::messageFor(GeofencePermissionState state)
{
    switch (state) {
    case GeofencePermissionState::backgroundAllowed:
        return QStringLiteral("Automatic arrival detection is ready.");
    case GeofencePermissionState::foregroundOnly:
        return QStringLiteral("Allow location access all the time so arrivals are detected "
                              "while the app is closed.");
    case GeofencePermissionState::denied:
        return QStringLiteral("Location permission was denied. Allow location access to "
                              "detect arrivals automatically.");
    case GeofencePermissionState::permanentlyDenied:
        return QStringLiteral("Location permission is permanently denied. Enable it in your "
                              "device Settings to detect arrivals automatically.");
    case GeofencePermissionState::restricted:
        return QStringLiteral("Location access is restricted on this device.");
    case GeofencePermissionState::servicesOff:
        return QStringLiteral("Location services are turned off. Turn them on to detect "
                              "arrivals automatically.");
    case GeofencePermissionState::unsupportedPlatform:
        return QLatin1String(kDesktopGeofenceMessage);
    case GeofencePermissionState::unknown:
        // Leaves the switch for the general sentence below, which also covers a value outside the
        // enumerators.
        break;
    }
    return QStringLiteral("Location permission could not be determined.");
}

GeofenceEvent RegionMonitorGeofenceService::eventFor(const platform::RegionCrossingReport &report)
{
    GeofenceEvent event;
    event.depotId = report.regionId;
    // Whatever is not an enter counts as an exit.
    event.transition = report.crossing == platform::RegionCrossing::enter
        ? GeofenceTransition::enter
        : GeofenceTransition::exit;
    event.detectedAt = report.detectedAt.toUtc();
    event.latitude = report.latitude;
    event.longitude = report.longitude;
    event.accuracyMetres = report.accuracyMetres;
    return event;
}

platform::RegionMonitor &RegionMonitorGeofenceService::monitor()
{
    // Looked up at first use and then kept, so watching, stopping and the signal connection all
    // use the same monitor.
    if (!m_monitor)
        m_monitor = platform::PlatformServices::regionMonitor();
    return *m_monitor;
}

QCoro::Task<GeofenceReadiness> RegionMonitorGeofenceService::getReadiness()
{
    const std::shared_ptr<platform::Geolocation> location
        = platform::PlatformServices::geolocation();
    const bool servicesOn = co_await location->isLocationServiceEnabled();
    // Checked even with services off, because the precise-location flag is reported either way.
    const BackgroundArrivalReadiness permission
        = co_await BackgroundArrivalPermissionService::check();
    // Services being off outranks the permission: backgroundAllowed with services off is reported
    // as servicesOff, so the message names the obstacle to clear first.
    const GeofencePermissionState state
        = servicesOn ? permission.permissionState : GeofencePermissionState::servicesOff;
    // Named first: g++ 12 mishandles a braced temporary in co_return.
    GeofenceReadiness readiness;
    readiness.permissionState = state;
    readiness.monitoringActive = m_monitoring;
    readiness.message = messageFor(state);
    readiness.preciseLocationEnabled = permission.preciseLocationEnabled;
    readiness.locationServicesEnabled = servicesOn;
    co_return readiness;
}

QCoro::Task<GeofenceReadiness> RegionMonitorGeofenceService::requestPermissions()
{
    // The outcome of asking is not used; the readiness is read afresh, so it also reflects the
    // services switch and the monitoring flag.
    co_await BackgroundArrivalPermissionService::ensure();
    co_return co_await getReadiness();
}

QCoro::Task<> RegionMonitorGeofenceService::registerMonitoringPlans(QList<MonitoredDepotPlan> plans)
{
    QList<platform::WatchedRegion> regions;
    // One plan may yield several regions, and what the monitor receives is the planner's selection
    // over all plans together.
    for (const MonitoredGeofenceRegion &region :
         GeofenceMonitoringPlanner::monitoringRegions(plans))
        regions.append({region.id, region.latitude, region.longitude, region.radiusMetres});
    co_await monitor().watchRegions(std::move(regions));
}

QCoro::Task<GeofenceEventSource *> RegionMonitorGeofenceService::startMonitoring()
{
    // Connected once and kept across stop and start; a second connection would publish each
    // crossing twice.
    if (!m_crossings) {
        m_crossings = QObject::connect(&monitor(), &platform::RegionMonitor::crossed, &m_events,
                                       [this](const platform::RegionCrossingReport &report) {
                                           // The connection outlives a stop, so this check is what
                                           // silences crossings while monitoring is off.
                                           if (m_monitoring)
                                               m_events.publish(eventFor(report));
                                       });
    }
    m_monitoring = true;
    co_return &m_events;
}

QCoro::Task<> RegionMonitorGeofenceService::stopMonitoring()
{
    // The flag falls only after the monitor has stopped. If stopping throws, the readiness still
    // says monitoring is active, and crossings that arrive during the wait are still published.
    co_await monitor().stopWatching();
    m_monitoring = false;
}
