/*
 * Answers geofence calls from memory: a stored readiness, the registered depots and a monitoring
 * flag. Starting and stopping set the flag and rewrite the stored readiness to match, while
 * getReadiness takes the live flag over whatever was stored.
 */
#include "attendance/mock_geofence_service.h"

GeofenceReadiness MockGeofenceService::defaultReadiness()
{
    return {GeofencePermissionState::backgroundAllowed, false,
            QStringLiteral("Mock geofence ready."), true, true};
}

GeofenceReadiness MockGeofenceService::desktopReadiness()
{
    return {GeofencePermissionState::unsupportedPlatform, false,
            QLatin1String(kDesktopGeofenceMessage), true, true};
}

MockGeofenceService::MockGeofenceService(GeofenceReadiness readiness)
    : m_readiness(std::move(readiness))
{ }

QCoro::Task<GeofenceReadiness> MockGeofenceService::getReadiness()
{
    GeofenceReadiness readiness = m_readiness;
    readiness.monitoringActive = m_monitoring;
    // Forced on in the answer, so a readiness passed to the constructor cannot make this service
    // report imprecise or disabled location.
    readiness.preciseLocationEnabled = true;
    readiness.locationServicesEnabled = true;
    co_return readiness;
}

QCoro::Task<GeofenceReadiness> MockGeofenceService::requestPermissions()
{
    // Replaces the stored readiness as a whole: a service built with desktopReadiness answers
    // backgroundAllowed from here on.
    GeofenceReadiness granted;
    granted.permissionState = GeofencePermissionState::backgroundAllowed;
    granted.monitoringActive = m_monitoring;
    granted.message = QStringLiteral("Mock permissions granted.");
    m_readiness = granted;
    // A local, not the member: the task's promise moves from what it is given.
    co_return granted;
}

QCoro::Task<> MockGeofenceService::registerMonitoringPlans(QList<MonitoredDepotPlan> plans)
{
    // Each registration replaces the last, so an empty list of plans leaves no depots.
    m_registeredDepots.clear();
    for (const MonitoredDepotPlan &plan : plans) {
        if (plan.depot.active && plan.depot.automaticAttendanceEnabled)
            m_registeredDepots.append(plan.depot);
    }
    co_return;
}

QCoro::Task<GeofenceEventSource *> MockGeofenceService::startMonitoring()
{
    m_monitoring = true;
    m_readiness = m_readiness.withMonitoringActive(true);
    // Points into this object, so the caller must not use it after the service is gone.
    co_return &m_events;
}

QCoro::Task<> MockGeofenceService::stopMonitoring()
{
    m_monitoring = false;
    m_readiness = m_readiness.withMonitoringActive(false);
    co_return;
}
