/*
 * Builds a measured position from a JSON object, stricter for some values than for others.
 * Unreadable coordinates give no location, an unreadable accuracy becomes 0, and a capture time or
 * source that is neither text nor null throws.
 */
#include "sites/geo_location.h"

#include "backend/supabase_row_mappers.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"

namespace {

// Text or absent; any other kind fails the read.
std::optional<QString> locationOptionalText(const Json &object, const char *key)
{
    const Json &value = platform::json::valueAt(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw platform::TypeError(QStringLiteral("Expected text or null in a location."));
    return platform::json::string(value);
}

} // namespace

std::optional<double> GeoLocation::_toDouble(const Json &value)
{
    // Booleans, lists and objects give none there as well.
    return SupabaseRowMappers::parseDouble(value);
}

std::optional<GeoLocation> GeoLocation::fromMap(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const std::optional<double> latitude = _toDouble(platform::json::valueAt(value, "latitude"));
    const std::optional<double> longitude = _toDouble(platform::json::valueAt(value, "longitude"));
    if (!latitude || !longitude)
        return std::nullopt;
    GeoLocation location;
    location.latitude = *latitude;
    location.longitude = *longitude;
    // GeofenceMath::accuracyAllowance gives nothing for 0, so a fix without accuracy does not
    // widen a fence.
    location.accuracyMetres
        = _toDouble(platform::json::valueAt(value, "accuracyMetres")).value_or(0.0);
    // Read after the coordinates, so an object lacking those gives none even when this value would
    // throw.
    const std::optional<QString> capturedAt = locationOptionalText(value, "capturedAt");
    // Absent and unparseable text both end as nullopt and take the present time, which the caller
    // cannot tell from a recorded one.
    const std::optional<platform::DateTime> parsed
        = capturedAt ? platform::DateTime::parseIso8601(*capturedAt) : std::nullopt;
    location.capturedAt = (parsed ? *parsed : platform::Clock::nowUtc()).toLocal();
    location.source = locationOptionalText(value, "source");
    return location;
}
