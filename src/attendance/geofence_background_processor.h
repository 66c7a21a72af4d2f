#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/geofence_attendance_handler.h"
#include "attendance/geofence_attendance_outbox.h"
#include "attendance/geofence_event.h"
#include "attendance/geofence_monitor_snapshot_store.h"
#include "attendance/geofence_transition_guard.h"

// Makes a background execution context ready for platform services and backend calls. There
// is no signed-in session there: calls act for the sign-in the backend client persisted.
class GeofenceBackgroundBootstrap
{
public:
    GeofenceBackgroundBootstrap() = delete;

    static QCoro::Task<> prepare();
};

// Handles one region event in the background from what the preferences store holds: the
// monitor snapshot, the guard and the outbox. Every raw event is also queued for the UI side
// to replay and republished on the event bridge.
class GeofenceBackgroundProcessor
{
public:
    GeofenceBackgroundProcessor();
    explicit GeofenceBackgroundProcessor(GeofenceAttendanceHandler::Options options);

    QCoro::Task<> process(GeofenceEvent event, QString regionId);
    // Retries the outbox's arrivals; the number the server confirmed.
    QCoro::Task<int> drainOutbox();

private:
    GeofenceAttendanceHandler m_handler;
    GeofenceMonitorSnapshotStore m_snapshots;
    GeofenceAttendanceOutbox m_outbox;
    GeofenceTransitionGuard m_guard;
};

// How the platform reports the regions of one wake-up.
enum class GeofenceCallbackTransition { enter, exit, dwell };

struct GeofenceCallbackInput
{
    QStringList regionIds; // as registered
    GeofenceCallbackTransition transition = GeofenceCallbackTransition::enter;
    std::optional<double> latitude; // the platform reports no accuracy
    std::optional<double> longitude;
};

// The background entry point the region-monitoring service calls by name when it wakes the
// application: the regions are processed one after another, each with its own detection time.
// A failure of the preparation, of queuing an event or of a drain ends the batch there.
Q_DECL_EXPORT QCoro::Task<> plimsorraGeofenceTriggered(GeofenceCallbackInput input);
