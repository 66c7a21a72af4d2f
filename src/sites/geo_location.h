#pragma once

#include <QString>
#include <optional>

#include "platform/json/json.h"
#include "platform/time/date_time.h"

struct GeoCoordinate;

// A measured position: a device fix, or the position recorded with an attendance event.
struct GeoLocation
{
    double latitude = 0;
    double longitude = 0;
    double accuracyMetres = 0; // 0 when the fix carries none
    platform::DateTime capturedAt;
    std::optional<QString> source; // free text, not interpreted

    // An object with numeric "latitude" and "longitude" (no short aliases, no range check);
    // "accuracyMetres" (0 when unreadable), "capturedAt" ISO-8601 text read as device-local
    // time (now when absent or unparseable) and "source" text. Anything but an object gives
    // none; a "capturedAt" or "source" of another kind than text is a TypeError.
    static std::optional<GeoLocation> fromMap(const Json &value);

private:
    friend struct GeoCoordinate;
    // A number, or text in decimal syntax; none for anything else.
    static std::optional<double> _toDouble(const Json &value);
};
