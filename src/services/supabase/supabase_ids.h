#pragma once

#include <QString>

#include "platform/time/date_time.h"

// Identifiers and date keys that repositories send to the backend.
class SupabaseIds
{
public:
    SupabaseIds() = delete;

    // A random (version 4) UUID in lower-case 8-4-4-4-12 form, from the system's
    // cryptographically secure source.
    static QString newUuidV4();

    // YYYY-MM-DD of the value's wall-clock date in the zone it carries.
    static QString dateKey(const platform::DateTime &value);
};
