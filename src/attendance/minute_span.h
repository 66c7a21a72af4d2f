#pragma once

#include <QtGlobal>

#include "platform/time/date_time.h"

// Whole minutes from one instant to a later one, truncated toward zero (59 seconds are 0, and
// -59 seconds are 0 too); negative when `to` is earlier.
inline qint64 wholeMinutesBetween(const platform::DateTime &from, const platform::DateTime &to)
{
    return to.microsecondsSince(from) / 60'000'000;
}
