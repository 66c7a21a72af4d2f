#pragma once

#include <QTimeZone>
#include <functional>

#include "platform/time/date_time.h"

namespace platform {

// The one source of "now" and of the device's zone. Tests fix both so that nothing depends on
// the machine's zone or the real time.
class Clock
{
public:
    static DateTime nowUtc();
    static QTimeZone deviceTimeZone();

    static void setNow(std::function<DateTime()> now);
    static void setFixedNow(const DateTime &now);
    static void setDeviceTimeZone(const QTimeZone &zone);
    // Back to the real clock and the system zone.
    static void reset();
};

} // namespace platform
