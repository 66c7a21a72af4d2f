/*
 * Keeps automatic arrivals that still need a server answer in one preferences value, and sends
 * them again on demand. Every operation reads the whole list from the store, and the two that
 * change it write a whole list back, so nothing is cached between calls. A drain walks a copy of
 * the list, asks the server about each arrival of the signed-in driver, and sorts the status into
 * one of three answers that decide whether the entry leaves the queue and whether the guard hears
 * of it.
 */
#include "attendance/geofence_attendance_outbox.h"

#include <exception>

#include "attendance/attendance_service.h"
#include "attendance/geofence_transition_guard.h"
#include "backend/supabase_client_provider.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/registry/platform_services.h"
#include "platform/supabase/supabase_auth_client.h"

namespace {

std::optional<QString> outboxTextAt(const Json &json, const char *key)
{
    const Json &value = platform::json::valueAt(json, key);
    if (!value.is_string())
        return std::nullopt;
    return value.get<QString>();
}

std::optional<double> outboxNumberAt(const Json &json, const char *key)
{
    const Json &value = platform::json::valueAt(json, key);
    if (!value.is_number())
        return std::nullopt;
    return value.get<double>();
}

// Goes entry by entry, so one damaged text costs only itself. A text that is not JSON throws and
// is caught inside the loop; valid JSON of the wrong shape comes back from fromJson as none and is
// skipped without an exception.
QList<PendingGeofenceAttendance> readAll(const platform::PreferencesStore &store)
{
    QList<PendingGeofenceAttendance> records;
    const QStringList stored
        = store.getStringList(GeofenceAttendanceOutbox::preferenceKey).value_or(QStringList());
    for (const QString &text : stored) {
        try {
            if (std::optional<PendingGeofenceAttendance> record
                = PendingGeofenceAttendance::fromJson(platform::json::parse(text)))
                records.append(std::move(*record));
        } catch (const std::exception &) {
            // Not JSON: left out, and gone at the next write.
        }
    }
    return records;
}

// Replaces the whole stored list, so callers must pass every record that is to stay, in queue
// order.
void writeAll(platform::PreferencesStore &store, const QList<PendingGeofenceAttendance> &records)
{
    QStringList texts;
    texts.reserve(records.size());
    for (const PendingGeofenceAttendance &record : records)
        texts.append(platform::json::dumpString(record.toJson()));
    store.setStringList(GeofenceAttendanceOutbox::preferenceKey, texts);
}

// Whom the server acts for: the backend client's sign-in, in the UI and in the background
// context alike (the background has no session user of its own).
std::optional<QString> outboxActingUserId()
{
    try {
        if (const std::optional<platform::supabase::User> user
            = SupabaseClientProvider::client().auth().currentUser())
            return user->id;
    } catch (const platform::StateError &) {
        // The client is not configured yet: nobody is signed in.
    }
    return std::nullopt;
}

// What a server status means for the queue: confirmed and final both take the entry out, but only
// confirmed counts and reaches the guard.
enum class DrainAnswer { confirmed, final, retry };

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// status; until it is sorted here, such a status falls through to retry and its entry stays
// queued.
DrainAnswer answerFor(ArrivalVerificationStatus status)
{
    switch (status) {
    case ArrivalVerificationStatus::checkedIn:
    // An earlier attempt may have reached the server although its reply was lost, so an arrival
    // already recorded counts as a success too.
    case ArrivalVerificationStatus::alreadyCheckedIn:
        return DrainAnswer::confirmed;
    case ArrivalVerificationStatus::outsideGeofence:
    case ArrivalVerificationStatus::notEligible:
    case ArrivalVerificationStatus::poorAccuracy:
        return DrainAnswer::final;
    case ArrivalVerificationStatus::error:
    case ArrivalVerificationStatus::locationUnavailable:
    case ArrivalVerificationStatus::pendingAdditionalEvidence:
    case ArrivalVerificationStatus::permissionDenied:
        break;
    }
    return DrainAnswer::retry;
}

} // namespace

Json PendingGeofenceAttendance::toJson() const
{
    Json json = Json::object();
    json["shiftId"] = shiftId;
    json["depotId"] = depotId;
    json["latitude"] = latitude;
    json["longitude"] = longitude;
    json["accuracyMetres"] = accuracyMetres;
    json["detectedAt"] = detectedAt.toUtcIsoString();
    json["sourceEventId"] = sourceEventId;
    if (verificationZoneId)
        json["verificationZoneId"] = *verificationZoneId;
    if (driverId)
        json["driverId"] = *driverId;
    return json;
}

// Checks everything before building the record, so a caller gets a complete entry or none and
// never one with a defaulted position or time.
std::optional<PendingGeofenceAttendance> PendingGeofenceAttendance::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    const std::optional<QString> shiftId = outboxTextAt(json, "shiftId");
    const std::optional<QString> depotId = outboxTextAt(json, "depotId");
    const std::optional<double> latitude = outboxNumberAt(json, "latitude");
    const std::optional<double> longitude = outboxNumberAt(json, "longitude");
    const std::optional<double> accuracy = outboxNumberAt(json, "accuracyMetres");
    const std::optional<QString> detectedText = outboxTextAt(json, "detectedAt");
    const std::optional<QString> sourceEventId = outboxTextAt(json, "sourceEventId");
    if (!shiftId || !depotId || !latitude || !longitude || !accuracy || !detectedText
        || !sourceEventId)
        return std::nullopt;
    const std::optional<platform::DateTime> detectedAt
        = platform::DateTime::parseIso8601(*detectedText);
    if (!detectedAt)
        return std::nullopt;
    // An absent optional key must pass, since toJson leaves it out. A value of another kind, such
    // as a number, rejects the whole entry: reading a bad "driverId" as none would let it be sent
    // under whoever is signed in.
    const Json &zone = platform::json::valueAt(json, "verificationZoneId");
    if (!zone.is_null() && !zone.is_string())
        return std::nullopt;
    const Json &driver = platform::json::valueAt(json, "driverId");
    if (!driver.is_null() && !driver.is_string())
        return std::nullopt;

    PendingGeofenceAttendance record;
    record.shiftId = *shiftId;
    record.depotId = *depotId;
    record.latitude = *latitude;
    record.longitude = *longitude;
    record.accuracyMetres = *accuracy;
    // Brought to UTC whatever offset the text carried: 08:30+01:00 is held as 07:30 UTC.
    record.detectedAt = detectedAt->toUtc();
    record.sourceEventId = *sourceEventId;
    record.verificationZoneId = outboxTextAt(json, "verificationZoneId");
    record.driverId = outboxTextAt(json, "driverId");
    return record;
}

// The first record for a shift wins, so a later enter for it changes neither the held position nor
// the detection time. Nothing is awaited between the read and the write, so no other coroutine on
// this thread can change the list in between.
QCoro::Task<> GeofenceAttendanceOutbox::enqueue(PendingGeofenceAttendance record)
{
    const auto store = platform::PlatformServices::preferences();
    QList<PendingGeofenceAttendance> records = readAll(*store);
    for (const PendingGeofenceAttendance &held : records) {
        if (held.sourceEventId == record.sourceEventId || held.shiftId == record.shiftId)
            co_return;
    }
    records.append(std::move(record));
    writeAll(*store, records);
}

QCoro::Task<QList<PendingGeofenceAttendance>> GeofenceAttendanceOutbox::peekAll() const
{
    const auto store = platform::PlatformServices::preferences();
    co_return readAll(*store);
}

// Filters a fresh read of the store, so entries queued since the caller took its list survive. An
// unknown id removes nothing, though the list is still written back.
QCoro::Task<> GeofenceAttendanceOutbox::remove(QString sourceEventId)
{
    const auto store = platform::PlatformServices::preferences();
    QList<PendingGeofenceAttendance> kept;
    for (PendingGeofenceAttendance &record : readAll(*store)) {
        if (record.sourceEventId != sourceEventId)
            kept.append(std::move(record));
    }
    writeAll(*store, kept);
    co_return;
}

// With three entries answered checkedIn, notEligible and error, the first two leave the queue, the
// third stays, and the result is 1. Only a failure of the server call is caught per entry; one
// from the store or the guard ends the drain and reaches the caller.
QCoro::Task<int> GeofenceAttendanceOutbox::drain(AttendanceService attendance,
                                                 GeofenceTransitionGuard guard)
{
    GeofenceAttendanceOutbox outbox;
    const QList<PendingGeofenceAttendance> entries = co_await outbox.peekAll();
    if (entries.isEmpty())
        co_return 0;
    const std::optional<QString> actingUser = outboxActingUserId();
    if (!actingUser)
        co_return 0; // every call would fail: nobody is signed in to the backend
    int confirmed = 0;
    for (const PendingGeofenceAttendance &entry : entries) {
        // Another driver's arrival waits for them: sent under this sign-in it would be refused
        // and dropped for good.
        if (entry.driverId && *entry.driverId != *actingUser)
            continue;
        std::optional<ArrivalVerificationOutcome> outcome;
        try {
            // Carries the original detection time, so an arrival at 07:58 that is drained at 09:10
            // is still reported as 07:58.
            outcome = co_await attendance.verifyArrival(entry.shiftId, entry.latitude,
                                                        entry.longitude, entry.accuracyMetres,
                                                        entry.detectedAt, entry.sourceEventId);
        } catch (...) {
            continue; // kept for the next drain
        }
        switch (answerFor(outcome->status)) {
        case DrainAnswer::confirmed:
            co_await outbox.remove(entry.sourceEventId);
            // Uses the entry's own detection time, not the time of this drain, so the guard
            // records when the driver arrived.
            co_await guard.markEnterProcessed(entry.depotId, entry.detectedAt, entry.shiftId);
            ++confirmed;
            break;
        case DrainAnswer::final:
            co_await outbox.remove(entry.sourceEventId);
            break;
        case DrainAnswer::retry:
            break;
        }
    }
    co_return confirmed;
}
