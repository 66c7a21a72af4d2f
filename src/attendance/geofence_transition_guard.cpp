/*
 * Decides whether a reported arrival at or departure from a depot still needs handling, and queues
 * events for later replay. A caller asks shouldProcessEnter or shouldProcessExit, acts, then calls
 * the matching mark method; the questions write nothing, so an event that is not marked can pass
 * again. Queued events are JSON texts in one string list, and pendingEventKey decides which
 * entries count as the same event.
 */
#include "attendance/geofence_transition_guard.h"

#include "backend/strict_columns.h"
#include "platform/json/json.h"
#include "platform/registry/platform_services.h"

namespace {

using SupabaseRowMappers::StrictColumns::orNull;

// Readers test only for non-empty text, so the exact value carries no meaning.
const QString kTrue = QStringLiteral("1");

// An absent key gives no time, which withinMinutes treats as outside the window, so a depot's
// first event is not held back.
std::optional<platform::DateTime> storedTime(const platform::PreferencesStore &store,
                                             const QString &key)
{
    const std::optional<QString> text = store.getString(key);
    if (!text)
        return std::nullopt;
    return platform::DateTime::parseIso8601(*text);
}

// Whole minutes from the stored time to at, truncated toward zero. A stored time after at
// gives zero or less, which falls inside every window.
bool withinMinutes(const std::optional<platform::DateTime> &stored, const platform::DateTime &at,
                   qint64 minutes)
{
    if (!stored)
        return false;
    // Truncation stretches a window to just under the next minute: with a limit of 1, 119 seconds
    // gives 1 and is inside, while 120 seconds gives 2 and is outside.
    const qint64 elapsed = at.microsecondsSince(*stored) / (60LL * 1000 * 1000);
    return elapsed <= minutes;
}

} // namespace

QString GeofenceTransitionGuard::lastEnterKey(const QString &depotId)
{
    return keyPrefix + QStringLiteral("last_enter_") + depotId;
}

QString GeofenceTransitionGuard::lastExitKey(const QString &depotId)
{
    return keyPrefix + QStringLiteral("last_exit_") + depotId;
}

QString GeofenceTransitionGuard::arrivedShiftKey(const QString &shiftId)
{
    return keyPrefix + QStringLiteral("arrived_shift_") + shiftId;
}

QString GeofenceTransitionGuard::onSiteKey(const QString &depotId)
{
    return keyPrefix + QStringLiteral("on_site_") + depotId;
}

QCoro::Task<bool> GeofenceTransitionGuard::shouldProcessEnter(bool alreadyCheckedIn,
                                                              QString depotId,
                                                              platform::DateTime at,
                                                              std::optional<QString> shiftId)
{
    const auto store = platform::PlatformServices::preferences();
    if (alreadyCheckedIn)
        co_return false;
    if (shiftId && !store->getString(arrivedShiftKey(*shiftId)).value_or(QString()).isEmpty())
        co_return false;
    // After an exit at 10:00:00, an enter at 10:01:30 is refused as a bounce, while one at
    // 10:02:00 goes on to the next check.
    if (withinMinutes(storedTime(*store, lastExitKey(depotId)), at, exitWindowMinutes))
        co_return false;
    // A known shift needs no enter window, since its own marker stops repeats; without a shift,
    // only the depot's last arrival time can reveal one.
    if (shiftId)
        co_return true;
    co_return !withinMinutes(storedTime(*store, lastEnterKey(depotId)), at,
                             shiftlessEnterWindowMinutes);
}

// The arrival time limits shiftless enters, the shift marker stops a second arrival for this
// shift, and the on-site flag lets a later exit through.
QCoro::Task<> GeofenceTransitionGuard::markEnterProcessed(QString depotId, platform::DateTime at,
                                                          QString shiftId)
{
    const auto store = platform::PlatformServices::preferences();
    store->setString(lastEnterKey(depotId), at.toUtcIsoString());
    store->setString(arrivedShiftKey(shiftId), kTrue);
    store->setBool(onSiteKey(depotId), true);
    co_return;
}

QCoro::Task<bool> GeofenceTransitionGuard::shouldProcessExit(QString depotId, platform::DateTime at)
{
    const auto store = platform::PlatformServices::preferences();
    // An exit without a recorded presence is dropped. markExitProcessed clears the flag, so the
    // window below matters once the flag is set again, for example by markOnSite soon after a
    // departure.
    if (!store->getBool(onSiteKey(depotId)).value_or(false))
        co_return false;
    co_return !withinMinutes(storedTime(*store, lastExitKey(depotId)), at, exitWindowMinutes);
}

QCoro::Task<> GeofenceTransitionGuard::markExitProcessed(QString depotId, platform::DateTime at)
{
    const auto store = platform::PlatformServices::preferences();
    store->setString(lastExitKey(depotId), at.toUtcIsoString());
    store->setBool(onSiteKey(depotId), false);
    co_return;
}

// Records presence without an arrival time or shift marker, so a later enter for the shift can
// still be processed.
QCoro::Task<> GeofenceTransitionGuard::markOnSite(QString depotId)
{
    platform::PlatformServices::preferences()->setBool(onSiteKey(depotId), true);
    co_return;
}

QCoro::Task<bool> GeofenceTransitionGuard::isOnSite(QString depotId)
{
    co_return platform::PlatformServices::preferences()
        ->getBool(onSiteKey(depotId))
        .value_or(false);
}

QCoro::Task<bool> GeofenceTransitionGuard::hasProcessedShift(QString shiftId)
{
    co_return !platform::PlatformServices::preferences()
        ->getString(arrivedShiftKey(shiftId))
        .value_or(QString())
        .isEmpty();
}

// The depot's times and on-site flag stay, so a new enter for the shift is still refused within
// the window after an exit.
QCoro::Task<> GeofenceTransitionGuard::clearShiftProcessed(QString shiftId)
{
    platform::PlatformServices::preferences()->remove(arrivedShiftKey(shiftId));
    co_return;
}

QCoro::Task<> GeofenceTransitionGuard::clearAll()
{
    const auto store = platform::PlatformServices::preferences();
    for (const QString &key : store->keys()) {
        if (key.startsWith(keyPrefix))
            store->remove(key);
    }
    co_return;
}

namespace {

// Field names and types must match what decodePendingEvent accepts, or the entry is lost on
// replay.
Json pendingEventJson(const GeofenceEvent &event)
{
    Json json = Json::object();
    json["depotId"] = event.depotId;
    json["verificationZoneId"]
        = event.verificationZoneId ? Json(*event.verificationZoneId) : Json(nullptr);
    json["transition"] = geofenceTransitionName(event.transition);
    json["detectedAt"] = event.detectedAt.toUtcIsoString();
    json["latitude"] = orNull(event.latitude);
    json["longitude"] = orNull(event.longitude);
    json["accuracyMetres"] = orNull(event.accuracyMetres);
    return json;
}

// A number, or null; anything else fails the entry.
bool readNumber(const Json &json, const char *key, std::optional<double> &out)
{
    const Json &value = platform::json::valueAt(json, key);
    // Null leaves out untouched, so the event's field stays empty and the entry remains valid.
    if (value.is_null())
        return true;
    if (!value.is_number())
        return false;
    out = value.get<double>();
    return true;
}

std::optional<GeofenceEvent> decodePendingEvent(const QString &text)
{
    Json json;
    // One damaged entry must not stop the others from being read, so a parse error becomes an
    // empty result.
    try {
        json = platform::json::parse(text);
    } catch (...) {
        return std::nullopt;
    }
    if (!json.is_object())
        return std::nullopt;
    const Json &depot = platform::json::valueAt(json, "depotId");
    const Json &zone = platform::json::valueAt(json, "verificationZoneId");
    const Json &transition = platform::json::valueAt(json, "transition");
    const Json &detected = platform::json::valueAt(json, "detectedAt");
    if (!depot.is_string() || !(zone.is_null() || zone.is_string()) || !transition.is_string()
        || !detected.is_string())
        return std::nullopt;
    const std::optional<GeofenceTransition> kind
        = geofenceTransitionFromString(transition.get<QString>());
    const std::optional<platform::DateTime> at
        = platform::DateTime::parseIso8601(detected.get<QString>());
    if (!kind || !at)
        return std::nullopt;
    GeofenceEvent event;
    event.depotId = depot.get<QString>();
    if (zone.is_string())
        event.verificationZoneId = zone.get<QString>();
    event.transition = *kind;
    event.detectedAt = at->toUtc();
    if (!readNumber(json, "latitude", event.latitude)
        || !readNumber(json, "longitude", event.longitude)
        || !readNumber(json, "accuracyMetres", event.accuracyMetres))
        return std::nullopt;
    return event;
}

} // namespace

QString GeofenceTransitionGuard::pendingEventKey(const GeofenceEvent &event)
{
    // Sixteen characters of the ISO text run from the year to the minute, so 09:07:05 and 09:07:58
    // match but 09:07:59 and 09:08:00 do not. The zone is not part of the key: enters at two zones
    // of one depot within that minute count as one event.
    return event.depotId + QLatin1Char('_') + geofenceTransitionName(event.transition)
        + QLatin1Char('_') + event.detectedAt.toUtcIsoString().left(16);
}

QCoro::Task<> GeofenceTransitionGuard::enqueuePendingEvent(GeofenceEvent event)
{
    const auto store = platform::PlatformServices::preferences();
    QStringList pending = store->getStringList(pendingEventsKey).value_or(QStringList());
    const QString key = pendingEventKey(event);
    // A match keeps the first report and writes nothing; unreadable entries match no event but
    // still take up room under the cap.
    for (const QString &stored : pending) {
        const std::optional<GeofenceEvent> held = decodePendingEvent(stored);
        if (held && pendingEventKey(*held) == key)
            co_return;
    }
    pending.append(platform::json::dumpString(pendingEventJson(event)));
    // Room is made at the oldest end: with 50 held, the 51st pushes out the first.
    while (pending.size() > maxPendingEvents)
        pending.removeFirst();
    store->setStringList(pendingEventsKey, pending);
}

QCoro::Task<QList<GeofenceEvent>> GeofenceTransitionGuard::drainPendingEvents()
{
    const auto store = platform::PlatformServices::preferences();
    const QStringList pending = store->getStringList(pendingEventsKey).value_or(QStringList());
    // Removed before decoding: an event queued meanwhile waits for the next drain.
    store->remove(pendingEventsKey);
    QList<GeofenceEvent> events;
    for (const QString &stored : pending) {
        if (std::optional<GeofenceEvent> event = decodePendingEvent(stored))
            events.append(std::move(*event));
    }
    co_return events;
}

QCoro::Task<QList<GeofenceEvent>> GeofenceTransitionGuard::pendingEvents()
{
    const auto store = platform::PlatformServices::preferences();
    QList<GeofenceEvent> events;
    for (const QString &stored : store->getStringList(pendingEventsKey).value_or(QStringList())) {
        // Unreadable entries are skipped but not removed here; the next drainPendingEvents or
        // removePendingEvent call drops them.
        if (std::optional<GeofenceEvent> event = decodePendingEvent(stored))
            events.append(std::move(*event));
    }
    co_return events;
}

QCoro::Task<> GeofenceTransitionGuard::removePendingEvent(GeofenceEvent event)
{
    const auto store = platform::PlatformServices::preferences();
    const QString key = pendingEventKey(event);
    QStringList kept;
    for (const QString &stored : store->getStringList(pendingEventsKey).value_or(QStringList())) {
        const std::optional<GeofenceEvent> held = decodePendingEvent(stored);
        // Comparison is by key, not by text, and surviving entries are written back as they were,
        // in the same order.
        if (held && pendingEventKey(*held) != key)
            kept.append(stored);
    }
    if (kept.isEmpty())
        store->remove(pendingEventsKey);
    else
        store->setStringList(pendingEventsKey, kept);
    co_return;
}
