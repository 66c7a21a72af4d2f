/*
 * Holds the one bridge and emits each published event until it is closed.
 */
#include "attendance/geofence_event_bridge.h"

GeofenceEventBridge &GeofenceEventBridge::instance()
{
    static GeofenceEventBridge bridge;
    return bridge;
}

void GeofenceEventBridge::publish(const GeofenceEvent &event)
{
    if (!m_closed)
        Q_EMIT published(event);
}
