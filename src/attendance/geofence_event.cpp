/*
 * Converts region events to and from JSON and makes altered copies of them. Writing leaves out
 * absent optional values; reading insists on depot, transition and time but tolerates a missing or
 * malformed zone or position.
 */
#include "attendance/geofence_event.h"

#include "backend/wire_value_table.h"
#include "platform/json/json.h"

namespace {

// Serves both directions, so a written transition reads back as the same value. Changing a text
// here makes events written with the old one unreadable.
constexpr WireValue<GeofenceTransition> kGeofenceTransitionWire[] = {
    {GeofenceTransition::enter, "enter"},
    {GeofenceTransition::exit, "exit"},
};

} // namespace

QString geofenceTransitionName(GeofenceTransition transition)
{
    return wireTableText(kGeofenceTransitionWire, transition);
}

std::optional<GeofenceTransition> geofenceTransitionFromString(const QString &text)
{
    return wireTableMatch(kGeofenceTransitionWire, text);
}

// Changes can only set values: an empty one keeps what the event had, so a copy cannot clear a
// zone or position. Transition and detection time carry over unchanged.
GeofenceEvent GeofenceEvent::copyWith(const Changes &changes) const
{
    GeofenceEvent copy = *this;
    if (changes.depotId)
        copy.depotId = *changes.depotId;
    if (changes.verificationZoneId)
        copy.verificationZoneId = changes.verificationZoneId;
    if (changes.latitude)
        copy.latitude = changes.latitude;
    if (changes.longitude)
        copy.longitude = changes.longitude;
    if (changes.accuracyMetres)
        copy.accuracyMetres = changes.accuracyMetres;
    return copy;
}

Json GeofenceEvent::toJson() const
{
    Json object = Json::object();
    object["depotId"] = depotId;
    if (verificationZoneId)
        object["verificationZoneId"] = *verificationZoneId;
    object["transition"] = geofenceTransitionName(transition);
    object["detectedAt"] = detectedAt.toUtcIsoString();
    if (latitude)
        object["latitude"] = *latitude;
    if (longitude)
        object["longitude"] = *longitude;
    if (accuracyMetres)
        object["accuracyMetres"] = *accuracyMetres;
    return object;
}

namespace {
// None for a missing key as well as for a value of another kind, so a number sent as text, such as
// "51.5", is not converted.
std::optional<double> eventNumberAt(const Json &object, const char *key)
{
    const Json &value = platform::json::valueAt(object, key);
    if (!value.is_number())
        return std::nullopt;
    return value.get<double>();
}
} // namespace

// An unknown transition text or an unparseable time rejects the whole event, because neither has a
// default that would be harmless: a guessed enter or exit would act on attendance.
std::optional<GeofenceEvent> GeofenceEvent::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const Json &depot = platform::json::valueAt(value, "depotId");
    const Json &transitionText = platform::json::valueAt(value, "transition");
    const Json &detected = platform::json::valueAt(value, "detectedAt");
    if (!depot.is_string() || !transitionText.is_string() || !detected.is_string())
        return std::nullopt;
    const std::optional<GeofenceTransition> transition
        = geofenceTransitionFromString(transitionText.get<QString>());
    const std::optional<platform::DateTime> at
        = platform::DateTime::parseIso8601(detected.get<QString>());
    if (!transition || !at)
        return std::nullopt;
    GeofenceEvent event;
    event.depotId = depot.get<QString>();
    const Json &zone = platform::json::valueAt(value, "verificationZoneId");
    // A zone of the wrong kind is dropped and the event kept, unlike in the outbox, where it
    // rejects the entry.
    if (zone.is_string())
        event.verificationZoneId = zone.get<QString>();
    event.transition = *transition;
    event.detectedAt = at->toUtc();
    // The three numbers are read independently, so an event can come back with a position but no
    // accuracy, or with only one coordinate; readers must test each.
    event.latitude = eventNumberAt(value, "latitude");
    event.longitude = eventNumberAt(value, "longitude");
    event.accuracyMetres = eventNumberAt(value, "accuracyMetres");
    return event;
}
