/*
 * Turns latitude/longitude pairs into JSON and back, and hashes them in step with their equality.
 * Reading looks each component up under its aliases, has GeoLocation make a number of it, then
 * checks the range; the list reader repeats this for an array. The writer uses the first key of
 * each alias list, so a pair within range reads back.
 */
#include "sites/geo_coordinate.h"

#include <QHashFunctions>

#include "platform/json/json.h"
#include "sites/geo_location.h"

namespace {

// The first of the keys whose value is present and not null; null when none is.
const Json &firstPresent(const Json &object, std::initializer_list<const char *> keys)
{
    // Key order is precedence: {"latitude": null, "lat": 51.5} yields 51.5, but "latitude": "abc"
    // ends the search, and the coordinate is then rejected although "lat" may be good.
    for (const char *key : keys) {
        const Json &value = platform::json::valueAt(object, key);
        if (!value.is_null())
            return value;
    }
    // Static because a reference is returned; an ordinary local would be gone by then.
    static const Json none;
    return none;
}

// -0.0 hashes as 0.0, since the two are equal.
double hashable(double value)
{
    return value == 0.0 ? 0.0 : value;
}

} // namespace

Json GeoCoordinate::toJson() const
{
    return Json{{"latitude", latitude}, {"longitude", longitude}};
}

std::optional<GeoCoordinate> GeoCoordinate::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const std::optional<double> latitude
        = GeoLocation::_toDouble(firstPresent(value, {"latitude", "lat"}));
    const std::optional<double> longitude
        = GeoLocation::_toDouble(firstPresent(value, {"longitude", "lng", "lon"}));
    if (!latitude || !longitude)
        return std::nullopt;
    // Written so that NaN fails both tests.
    if (!(*latitude >= -90 && *latitude <= 90) || !(*longitude >= -180 && *longitude <= 180))
        return std::nullopt;
    return GeoCoordinate{*latitude, *longitude};
}

QList<GeoCoordinate> GeoCoordinate::listFromJson(const Json &value)
{
    QList<GeoCoordinate> coordinates;
    if (!value.is_array())
        return coordinates;
    // Dropped elements leave no gap: four vertices with one unreadable become a three-vertex
    // polygon.
    for (const Json &element : value) {
        if (const std::optional<GeoCoordinate> coordinate = fromJson(element))
            coordinates.append(*coordinate);
    }
    return coordinates;
}

Json GeoCoordinate::listToJson(const QList<GeoCoordinate> &coordinates)
{
    Json array = Json::array();
    for (const GeoCoordinate &coordinate : coordinates)
        array.push_back(coordinate.toJson());
    return array;
}

size_t qHash(const GeoCoordinate &coordinate, size_t seed) noexcept
{
    return qHashMulti(seed, hashable(coordinate.latitude), hashable(coordinate.longitude));
}
