#pragma once

#include <QList>
#include <QObject>
#include <memory>
#include <qcoro/qcorotask.h>

#include "attendance/geofence_event.h"
#include "attendance/geofence_readiness.h"
#include "attendance/monitored_depot_plan.h"

// The broadcast stream of region transitions that reach the running application. Subscribers
// connect to eventOccurred and keep the connection; the source never completes.
class GeofenceEventSource final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GeofenceEventSource)

public:
    explicit GeofenceEventSource(QObject *parent = nullptr)
        : QObject(parent)
    { }

    void publish(const GeofenceEvent &event) { emit eventOccurred(event); }

signals:
    void eventOccurred(const GeofenceEvent &event);
};

// The boundary between the attendance engine and the platform's region monitoring.
class GeofenceService
{
public:
    virtual ~GeofenceService() = default;

    // The permission state and whether monitoring is active now.
    virtual QCoro::Task<GeofenceReadiness> getReadiness() = 0;
    // Asks for the location permission monitoring needs; the readiness after the answer.
    virtual QCoro::Task<GeofenceReadiness> requestPermissions() = 0;
    // Replaces everything registered before with the regions of these plans
    // (GeofenceMonitoringPlanner::monitoringRegions), each under its id. A platform failure
    // throws.
    virtual QCoro::Task<> registerMonitoringPlans(QList<MonitoredDepotPlan> plans) = 0;
    // Marks monitoring active and hands out the stream; the service keeps ownership of it.
    virtual QCoro::Task<GeofenceEventSource *> startMonitoring() = 0;
    // Removes the registrations and marks monitoring inactive.
    virtual QCoro::Task<> stopMonitoring() = 0;
};

// What the desktop reports: it has no region monitoring.
inline constexpr const char *kDesktopGeofenceMessage
    = "Automatic arrival detection requires the mobile app.";

// The service this process should use: under the test runner, a mock with its default
// readiness; on the desktop build, the mock that reports the feature needs the mobile app; on
// the phone build, the service over the platform's region monitor.
std::unique_ptr<GeofenceService> createDefaultGeofenceService();
