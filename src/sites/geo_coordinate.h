#pragma once

#include <QList>
#include <QtGlobal>
#include <optional>

#include "platform/json/json.h"

// A plain latitude/longitude pair in degrees (north and east positive): the vertex of every
// polygon fence. Construction does not validate; reading from JSON does.
struct GeoCoordinate
{
    double latitude = 0;
    double longitude = 0;

    // {"latitude": real, "longitude": real}.
    Json toJson() const;
    // An object with "latitude" (else "lat") and "longitude" (else "lng", else "lon"), numbers
    // or numeric text, within -90..90 and -180..180; anything else gives none.
    static std::optional<GeoCoordinate> fromJson(const Json &value);
    // The readable coordinates of an array in order; unreadable elements are dropped and
    // anything but an array gives an empty list.
    static QList<GeoCoordinate> listFromJson(const Json &value);
    static Json listToJson(const QList<GeoCoordinate> &coordinates);

    // Real comparison: a NaN component never equals anything, and 0.0 equals -0.0.
    bool operator==(const GeoCoordinate &other) const
    {
        return latitude == other.latitude && longitude == other.longitude;
    }
};

size_t qHash(const GeoCoordinate &coordinate, size_t seed = 0) noexcept;
