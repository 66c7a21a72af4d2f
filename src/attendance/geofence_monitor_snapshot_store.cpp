/*
 * Writes the snapshot as JSON text under a single preferences key, reads it back and removes it.
 * Saving and clearing let exceptions through, while loading turns failures into no snapshot and a
 * debug log line. All three work through the store held in m_store.
 */
#include "attendance/geofence_monitor_snapshot_store.h"

#include <QLoggingCategory>

#include "platform/json/json.h"
#include "platform/registry/platform_services.h"

Q_LOGGING_CATEGORY(lcMonitorSnapshot, "plimsorra.geofence.snapshot")

GeofenceMonitorSnapshotStore::GeofenceMonitorSnapshotStore(
    std::shared_ptr<platform::PreferencesStore> store)
    : m_store(std::move(store))
{ }

platform::PreferencesStore &GeofenceMonitorSnapshotStore::store()
{
    // Looked up at first use, so this object may be made before the preferences store is
    // registered. Once set, it is not looked up again.
    if (!m_store)
        m_store = platform::PlatformServices::preferences();
    return *m_store;
}

QCoro::Task<> GeofenceMonitorSnapshotStore::save(GeofenceMonitorSnapshot snapshot)
{
    store().setString(storageKey, platform::json::dumpString(snapshot.toJson()));
    co_return;
}

QCoro::Task<std::optional<GeofenceMonitorSnapshot>> GeofenceMonitorSnapshotStore::load()
{
    try {
        const std::optional<QString> text = store().getString(storageKey);
        if (!text || text->isEmpty())
            co_return std::nullopt;
        std::optional<GeofenceMonitorSnapshot> snapshot
            = GeofenceMonitorSnapshot::fromJson(platform::json::parse(*text));
        // Reached when the text is JSON but not a usable snapshot; text that does not parse goes
        // to the handler below.
        if (!snapshot)
            qCDebug(lcMonitorSnapshot) << "Stored monitor snapshot is malformed; ignored";
        co_return snapshot;
    } catch (const std::exception &e) {
        qCDebug(lcMonitorSnapshot)
            << "Monitor snapshot could not be read" << platform::logSummaryOf(e);
        co_return std::nullopt;
    }
}

QCoro::Task<> GeofenceMonitorSnapshotStore::clear()
{
    store().remove(storageKey);
    co_return;
}
