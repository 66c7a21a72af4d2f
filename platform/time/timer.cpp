/*
 * Wraps QTimer so that the same code can run on the event loop or on a manual clock kept in one
 * static state shared by the whole process. start() picks the side: with the clock installed and a
 * positive interval the timer joins the waiting list, otherwise it runs on its QTimer. advanceTo()
 * takes timers from that list in due order and emits their timeouts itself. The list holds bare
 * pointers, so stop(), which the destructor also calls, must take a timer off it.
 */
#include "platform/time/timer.h"

#include <algorithm>
#include <qcoro/qcorosignal.h>
#include <vector>

namespace platform {

namespace {
struct ManualTimeState
{
    bool installed = false;
    std::chrono::milliseconds now{0};
    quint64 sequence = 0;
    std::vector<Timer *> waiting;
};

ManualTimeState &manualTime()
{
    static ManualTimeState s;
    return s;
}
} // namespace

Timer::Timer(QObject *parent)
    : QObject(parent)
{
    connect(&m_real, &QTimer::timeout, this, &Timer::timeout);
}

Timer::~Timer()
{
    stop();
}

void Timer::setSingleShot(bool singleShot)
{
    m_singleShot = singleShot;
    m_real.setSingleShot(singleShot);
}

void Timer::setInterval(std::chrono::milliseconds interval)
{
    m_interval = interval;
    // As QTimer: a running timer starts over with the new interval.
    if (isActive())
        start();
}

bool Timer::isActive() const
{
    return m_manual || m_real.isActive();
}

void Timer::start()
{
    // A restart leaves its old side first: otherwise the timer could sit in the waiting list
    // twice, or run on both sides at once.
    stop();
    ManualTimeState &manual = manualTime();
    if (manual.installed && m_interval > std::chrono::milliseconds::zero()) {
        m_manual = true;
        m_due = manual.now + m_interval;
        m_sequence = ++manual.sequence;
        manual.waiting.push_back(this);
        return;
    }
    m_real.start(m_interval);
}

void Timer::start(std::chrono::milliseconds interval)
{
    m_interval = interval;
    start();
}

void Timer::stop()
{
    m_real.stop();
    if (!m_manual)
        return;
    m_manual = false;
    std::vector<Timer *> &waiting = manualTime().waiting;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
}

void Timer::singleShot(std::chrono::milliseconds delay, const QObject *context,
                       std::function<void()> work)
{
    if (!ManualTime::isInstalled() || delay <= std::chrono::milliseconds::zero()) {
        QTimer::singleShot(delay, context, std::move(work));
        return;
    }
    auto *timer = new Timer;
    timer->m_ownedBySeam = true;
    timer->setSingleShot(true);
    connect(timer, &Timer::timeout, context, std::move(work));
    // Deferred, so that the timer outlives its own emission inside advanceTo().
    connect(timer, &Timer::timeout, timer, &QObject::deleteLater);
    connect(context, &QObject::destroyed, timer, &QObject::deleteLater);
    timer->start(delay);
}

QCoro::Task<> sleepFor(std::chrono::milliseconds delay)
{
    // Lives in the coroutine's frame, so destroying the suspended coroutine also stops the timer.
    Timer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await qCoro(&timer, &Timer::timeout);
}

void ManualTime::install()
{
    uninstall();
    manualTime().installed = true;
}

void ManualTime::uninstall()
{
    ManualTimeState &manual = manualTime();
    // The list is taken out before the state is reset, and m_manual is cleared before the delete,
    // so the destructor's stop() returns early and leaves the list being walked alone.
    const std::vector<Timer *> waiting = std::move(manual.waiting);
    manual = {};
    for (Timer *timer : waiting) {
        timer->m_manual = false;
        if (timer->m_ownedBySeam)
            delete timer;
    }
}

bool ManualTime::isInstalled()
{
    return manualTime().installed;
}

std::chrono::milliseconds ManualTime::now()
{
    return manualTime().now;
}

std::optional<std::chrono::milliseconds> ManualTime::nextDue()
{
    const std::vector<Timer *> &waiting = manualTime().waiting;
    if (waiting.empty())
        return std::nullopt;
    const auto earliest
        = std::min_element(waiting.begin(), waiting.end(),
                           [](const Timer *a, const Timer *b) { return a->m_due < b->m_due; });
    return (*earliest)->m_due;
}

void ManualTime::advanceTo(std::chrono::milliseconds instant)
{
    ManualTimeState &manual = manualTime();
    if (!manual.installed || instant < manual.now)
        return;
    // The list is searched afresh each round because the slots just run may have changed it; for
    // the same reason next is not touched after its emission.
    for (;;) {
        Timer *next = nullptr;
        for (Timer *timer : manual.waiting) {
            if (timer->m_due > instant)
                continue;
            if (next == nullptr || timer->m_due < next->m_due
                || (timer->m_due == next->m_due && timer->m_sequence < next->m_sequence))
                next = timer;
        }
        if (next == nullptr)
            break;
        manual.now = next->m_due;
        if (next->m_singleShot) {
            next->stop();
        } else {
            // Moved on before the emission: with an interval of 100, started at 0 and advanced to
            // 250, it fires at 100 and 200 and stays waiting for 300.
            next->m_due += next->m_interval;
            next->m_sequence = ++manual.sequence;
        }
        // What the timeout runs may stop, restart or delete this timer, or others.
        Q_EMIT next->timeout();
    }
    manual.now = instant;
}

} // namespace platform
