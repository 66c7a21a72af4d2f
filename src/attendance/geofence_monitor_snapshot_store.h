#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/geofence_monitor_snapshot.h"
#include "platform/storage/preferences_store.h"

// Keeps the one monitor snapshot in the preferences store, as one JSON text replaced whole, so
// the background context reads an older or a newer snapshot but never half of one.
class GeofenceMonitorSnapshotStore
{
public:
    static inline const QString storageKey = QStringLiteral("plimsorra_geofence_monitor_snapshot");

    // None: the registered preferences store, taken on first use and kept.
    explicit GeofenceMonitorSnapshotStore(std::shared_ptr<platform::PreferencesStore> store = {});

    // Failures of the store reach the caller.
    QCoro::Task<> save(GeofenceMonitorSnapshot snapshot);
    // Never throws: absent, empty, malformed or mistyped gives none.
    QCoro::Task<std::optional<GeofenceMonitorSnapshot>> load();
    QCoro::Task<> clear();

private:
    platform::PreferencesStore &store();

    std::shared_ptr<platform::PreferencesStore> m_store;
};
