/*
 * Answers what time it is and which zone the device is in from two optional overrides shared by
 * the whole process: a getter uses its override when one is set and otherwise asks the system.
 */
#include "platform/time/clock.h"

#include <QDateTime>

namespace platform {

namespace {
struct ClockState
{
    std::function<DateTime()> now;
    std::optional<QTimeZone> zone;
};

ClockState &state()
{
    static ClockState s;
    return s;
}
} // namespace

DateTime Clock::nowUtc()
{
    if (state().now)
        return state().now().toUtc();
    // QDateTime only has milliseconds; the microseconds of "now" are not worth a platform call.
    return DateTime::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch(), true);
}

QTimeZone Clock::deviceTimeZone()
{
    if (state().zone)
        return *state().zone;
    // Read once, on the first call without an override, and kept from then on, even across
    // reset().
    static const QTimeZone system = QTimeZone::systemTimeZone();
    return system;
}

void Clock::setNow(std::function<DateTime()> now)
{
    state().now = std::move(now);
}

void Clock::setFixedNow(const DateTime &now)
{
    state().now = [now] { return now; };
}

void Clock::setDeviceTimeZone(const QTimeZone &zone)
{
    state().zone = zone;
}

void Clock::reset()
{
    state() = {};
}

} // namespace platform
