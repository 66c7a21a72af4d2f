#pragma once

#include <QString>
#include <optional>

#include "platform/json/json_fwd.h"
#include "platform/time/date_time.h"

enum class GeofenceTransition { enter, exit };

// "enter" or "exit".
QString geofenceTransitionName(GeofenceTransition transition);
// Exactly "enter" or "exit"; anything else gives none.
std::optional<GeofenceTransition> geofenceTransitionFromString(const QString &text);

// One region transition. As the platform delivers it, depotId holds the region id; once
// resolved against the monitored plans it is the depot's id.
struct GeofenceEvent
{
    QString depotId;
    // The verification zone, or the whole "c:"/"r:" id for a clock-out region.
    std::optional<QString> verificationZoneId;
    GeofenceTransition transition = GeofenceTransition::enter;
    platform::DateTime detectedAt; // UTC
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> accuracyMetres;

    // An unset member keeps the current value; transition and time are always kept.
    struct Changes
    {
        std::optional<QString> depotId{};
        std::optional<QString> verificationZoneId{};
        std::optional<double> latitude{};
        std::optional<double> longitude{};
        std::optional<double> accuracyMetres{};
    };
    GeofenceEvent copyWith() const { return *this; }
    GeofenceEvent copyWith(const Changes &changes) const;

    // Keys are the field names; the transition by name, the time as UTC ISO-8601 text; absent
    // optional fields are left out.
    Json toJson() const;
    // None unless "depotId" is text, "transition" a known name and "detectedAt" ISO-8601 text;
    // optional fields of the wrong kind are read as absent.
    static std::optional<GeofenceEvent> fromJson(const Json &value);

    bool operator==(const GeofenceEvent &) const = default;
};
