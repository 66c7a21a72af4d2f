/*
 * Keeps attendance snapshots in the device preferences as JSON text, once as the newest entry and
 * once in a bounded history list. Writing goes through record, which updates both keys, and
 * reading goes through decode, which turns damaged text into an empty result. recordRpcResult
 * reads the newest snapshot first, builds a new one on top of it and hands that to record.
 */
#include "attendance/geofence_attendance_diagnostics_store.h"

#include <exception>

#include "platform/json/json.h"
#include "platform/registry/platform_services.h"
#include "platform/time/clock.h"

namespace {

// Exceptions from the parser and from the field readers both end here as an empty result, so one
// damaged history entry cannot stop the others from being read.
std::optional<GeofenceAttendanceDiagnostic> decode(const QString &text)
{
    try {
        const Json map = platform::json::parse(text);
        // Text can be valid JSON and still be a list or a number, which holds no snapshot fields.
        if (!map.is_object())
            return std::nullopt;
        return GeofenceAttendanceDiagnostic::fromMap(map);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

QCoro::Task<> GeofenceAttendanceDiagnosticsStore::record(GeofenceAttendanceDiagnostic diagnostic)
{
    const auto store = platform::PlatformServices::preferences();
    const QString text = platform::json::dumpString(diagnostic.toMap());
    store->setString(latestKey, text);
    // The list is read, changed and written back without a co_await in between, so no other
    // coroutine on the same thread can slip in and lose an entry.
    QStringList history = store->getStringList(historyKey).value_or(QStringList());
    history.append(text);
    // With 20 entries stored, the append makes 21 and the oldest is dropped. The loop also shrinks
    // a stored list that is longer than the limit.
    while (history.size() > maxHistory)
        history.removeFirst();
    store->setStringList(historyKey, history);
    co_return;
}

QCoro::Task<std::optional<GeofenceAttendanceDiagnostic>>
GeofenceAttendanceDiagnosticsStore::latest() const
{
    const auto store = platform::PlatformServices::preferences();
    const std::optional<QString> text = store->getString(latestKey);
    if (!text)
        co_return std::nullopt;
    co_return decode(*text);
}

QCoro::Task<QList<GeofenceAttendanceDiagnostic>> GeofenceAttendanceDiagnosticsStore::history() const
{
    const auto store = platform::PlatformServices::preferences();
    const QStringList stored = store->getStringList(historyKey).value_or(QStringList());
    QList<GeofenceAttendanceDiagnostic> snapshots;
    // Entries are stored oldest first, so walking backwards yields the newest first.
    for (auto it = stored.crbegin(); it != stored.crend(); ++it) {
        if (std::optional<GeofenceAttendanceDiagnostic> snapshot = decode(*it))
            snapshots.append(std::move(*snapshot));
    }
    co_return snapshots;
}

QCoro::Task<> GeofenceAttendanceDiagnosticsStore::recordRpcResult(
    std::optional<int> accuracyMetresRounded, QString depotId, QString lastEventSummary,
    QString message, QString shiftId, QString status, QString zoneMatchSummary)
{
    // Must be read before record runs, since that overwrites the latest entry. Without a usable
    // one, the struct's defaults stand for the carried fields.
    const std::optional<GeofenceAttendanceDiagnostic> previous = co_await latest();

    GeofenceAttendanceDiagnostic snapshot;
    snapshot.recordedAt = platform::Clock::nowUtc();
    if (previous) {
        snapshot.userId = previous->userId;
        snapshot.companyId = previous->companyId;
        snapshot.depotName = previous->depotName;
        snapshot.permissionState = previous->permissionState;
        snapshot.locationServicesEnabled = previous->locationServicesEnabled;
        snapshot.configurationSummary = previous->configurationSummary;
        snapshot.preciseLocationEnabled = previous->preciseLocationEnabled;
        snapshot.monitoringActive = previous->monitoringActive;
        snapshot.activeZoneCount = previous->activeZoneCount;
        snapshot.registeredMonitorCount = previous->registeredMonitorCount;
        snapshot.registeredMonitorIds = previous->registeredMonitorIds;
        snapshot.lastError = previous->lastError;
    }
    // A missing accuracy keeps the previous reading instead of erasing it.
    snapshot.accuracyMetresRounded = accuracyMetresRounded
        ? accuracyMetresRounded
        : (previous ? previous->accuracyMetresRounded : std::nullopt);
    snapshot.shiftId = shiftId;
    snapshot.depotId = depotId;
    snapshot.zoneMatchSummary = zoneMatchSummary;
    snapshot.lastEventSummary = lastEventSummary;
    snapshot.lastRpcStatus = status;
    snapshot.lastRpcMessage = message;
    // A result other than an error leaves the carried-over error in place, so the last failure
    // stays visible after later successes.
    if (status == QLatin1String("error"))
        snapshot.lastError = message;

    co_await record(std::move(snapshot));
}
