#pragma once

#include <QString>

#include "platform/time/date_time.h"
#include "time/company_date_time.h"

// Identifiers and date keys that repositories send to the backend.
class SupabaseIds
{
public:
    SupabaseIds() = delete;

    // A random (version 4) UUID in lower-case 8-4-4-4-12 form, from the system's
    // cryptographically secure source.
    static QString newUuidV4();
    // Jenkins one-at-a-time over the UTF-16 code units, kept to its low 30 bits and never 0:
    // the short stable part of ids that must come out the same for the same text on any device.
    static quint32 textHash30(const QString &text);

    // YYYY-MM-DD of the company-local date: rota week keys, report file names and the date
    // parameters of server functions.
    static QString dateKey(const CompanyDateTime &value);
    // YYYY-MM-DD of the value's wall-clock date in the zone it carries.
    static QString dateKey(const platform::DateTime &value);
};
