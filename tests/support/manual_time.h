#pragma once

#include <QtGlobal>
#include <chrono>
#include <memory>
#include <optional>

class QAnimationDriver;

namespace testsupport {

// Puts the app's timers (platform::Timer, platform::sleepFor and what is built on them) on manual
// time while it lives, so a case moves past a delay at once instead of waiting for it. Qt's
// animations follow the same time. The clock (platform::Clock) moves with it from the instant it
// reads when this is made; a case that fixes the clock afterwards keeps it where it put it.
class ManualTimers
{
public:
    ManualTimers();
    ~ManualTimers();
    ManualTimers(const ManualTimers &) = delete;
    ManualTimers &operator=(const ManualTimers &) = delete;

    // Moves time on by the span: every timer that comes due on the way fires, in order, and
    // what it queued on the event loop runs before the next one fires.
    void advance(std::chrono::milliseconds by);
    std::chrono::milliseconds now() const;
    // How far off the earliest waiting timer is, if any waits: a case can tell that the work it
    // started has come to rest on a timer before it moves time on.
    std::optional<std::chrono::milliseconds> untilNextTimer() const;

private:
    // Moves what is animating to the current time, then runs what that queued.
    void settle();

    std::unique_ptr<QAnimationDriver> m_animations;
};

// Runs what is queued on the event loop now, deferred deletes included, without waiting for
// anything to arrive.
void drainEvents();

// The calling thread's own CPU time in milliseconds: the work a case bounds, which a machine busy
// with other tests stretches on the wall clock but not here.
qint64 threadCpuMs();

} // namespace testsupport
