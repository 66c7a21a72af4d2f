#pragma once

#include <QList>
#include <QString>

#include "attendance/geofence_service.h"
#include "sites/depot.h"

// An in-process service that registers nothing with the platform and never emits events by
// itself: the desktop's, and the one tests start from. It never fails.
class MockGeofenceService final : public GeofenceService
{
public:
    static GeofenceReadiness defaultReadiness();
    static GeofenceReadiness desktopReadiness();

    explicit MockGeofenceService(GeofenceReadiness readiness = defaultReadiness());

    QCoro::Task<GeofenceReadiness> getReadiness() override;
    QCoro::Task<GeofenceReadiness> requestPermissions() override;
    // Keeps the depots of the plans whose depot is active with automatic attendance, in order.
    QCoro::Task<> registerMonitoringPlans(QList<MonitoredDepotPlan> plans) override;
    QCoro::Task<GeofenceEventSource *> startMonitoring() override;
    QCoro::Task<> stopMonitoring() override;

    const QList<Depot> &registeredDepots() const { return m_registeredDepots; }
    bool isMonitoring() const { return m_monitoring; }
    // Tests deliver transitions through this, as the platform would.
    GeofenceEventSource &events() { return m_events; }

private:
    GeofenceReadiness m_readiness;
    QList<Depot> m_registeredDepots;
    GeofenceEventSource m_events;
    bool m_monitoring = false;
};
