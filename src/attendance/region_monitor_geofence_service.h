#pragma once

#include <QMetaObject>
#include <QString>
#include <memory>

#include "attendance/geofence_service.h"
#include "platform/location/region_monitor.h"

// The phone build's service: the planned regions go to the device's region monitor, its
// crossings come back as events carrying the region id, and the readiness is read from the
// location permission. Failures of the monitor and of the permission calls reach the caller.
class RegionMonitorGeofenceService final : public GeofenceService
{
public:
    // None: the registered region monitor.
    explicit RegionMonitorGeofenceService(std::shared_ptr<platform::RegionMonitor> monitor = {});
    ~RegionMonitorGeofenceService() override;
    RegionMonitorGeofenceService(const RegionMonitorGeofenceService &) = delete;
    RegionMonitorGeofenceService &operator=(const RegionMonitorGeofenceService &) = delete;

    // The sentence shown for each state.
    static QString messageFor(GeofencePermissionState state);
    // The event as delivered: depotId holds the region id, not yet resolved to a depot.
    static GeofenceEvent eventFor(const platform::RegionCrossingReport &report);

    QCoro::Task<GeofenceReadiness> getReadiness() override;
    QCoro::Task<GeofenceReadiness> requestPermissions() override;
    QCoro::Task<> registerMonitoringPlans(QList<MonitoredDepotPlan> plans) override;
    QCoro::Task<GeofenceEventSource *> startMonitoring() override;
    QCoro::Task<> stopMonitoring() override;

private:
    platform::RegionMonitor &monitor();

    std::shared_ptr<platform::RegionMonitor> m_monitor;
    GeofenceEventSource m_events;
    QMetaObject::Connection m_crossings;
    bool m_monitoring = false;
};
