#pragma once

#include <QObject>

#include "attendance/geofence_event.h"

// Republishes the region events the background entry point received, for a running
// application that wants to merge them into its own stream. Nothing of ours subscribes.
class GeofenceEventBridge final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GeofenceEventBridge)

public:
    static GeofenceEventBridge &instance();

    // Nothing is published once closed.
    void publish(const GeofenceEvent &event);
    void close() { m_closed = true; }
    bool isClosed() const { return m_closed; }

signals:
    void published(const GeofenceEvent &event);

private:
    GeofenceEventBridge() = default;

    bool m_closed = false;
};
