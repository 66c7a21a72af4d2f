#include "support/manual_time.h"

#include <QCoreApplication>
#include <QEvent>

#include "platform/time/clock.h"
#include "platform/time/timer.h"

namespace testsupport {

ManualTimers::ManualTimers()
{
    platform::ManualTime::install();
    // "Now" moves with the timers, from what it reads at the start, so what a timer's work
    // compares against the clock agrees with the time that has passed.
    const platform::DateTime start = platform::Clock::nowUtc();
    platform::Clock::setNow([start] {
        return start.addMicroseconds(
            std::chrono::microseconds(platform::ManualTime::now()).count());
    });
}

ManualTimers::~ManualTimers()
{
    platform::ManualTime::uninstall();
}

void ManualTimers::advance(std::chrono::milliseconds by)
{
    const std::chrono::milliseconds target = platform::ManualTime::now() + by;
    drainEvents();
    for (;;) {
        const std::optional<std::chrono::milliseconds> next = platform::ManualTime::nextDue();
        if (!next || *next > target)
            break;
        platform::ManualTime::advanceTo(*next);
        drainEvents();
    }
    platform::ManualTime::advanceTo(target);
    drainEvents();
}

std::chrono::milliseconds ManualTimers::now() const
{
    return platform::ManualTime::now();
}

std::optional<std::chrono::milliseconds> ManualTimers::untilNextTimer() const
{
    const std::optional<std::chrono::milliseconds> next = platform::ManualTime::nextDue();
    if (!next)
        return std::nullopt;
    return *next - platform::ManualTime::now();
}

void drainEvents()
{
    // A resumed coroutine may queue its next step, so a few rounds; none of them blocks.
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace testsupport
