#include "support/manual_time.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QEvent>
#include <ctime>

#include "platform/time/clock.h"
#include "platform/time/timer.h"

namespace testsupport {

namespace {
// Qt's animations take their time from the installed driver: this one reads manual time, and
// the animations move only when the case advances it.
class ManualAnimationDriver final : public QAnimationDriver
{
public:
    // Counted from the driver's own start, as Qt's own driver counts: the animation system adds
    // the time it had reached when the driver started, so manual time read whole would make an
    // animation started after an earlier one ended leap ahead by all the time gone before.
    qint64 elapsed() const override { return (platform::ManualTime::now() - m_startedAt).count(); }

protected:
    void start() override
    {
        m_startedAt = platform::ManualTime::now();
        QAnimationDriver::start();
    }

private:
    std::chrono::milliseconds m_startedAt{0};
};
} // namespace

ManualTimers::ManualTimers()
    : m_animations(std::make_unique<ManualAnimationDriver>())
{
    platform::ManualTime::install();
    m_animations->install();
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
    m_animations->uninstall();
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
        settle();
    }
    platform::ManualTime::advanceTo(target);
    settle();
}

void ManualTimers::settle()
{
    m_animations->advance();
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

qint64 threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace testsupport
