#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform {

// The app's timers: real time in the app, a test's manual time while one is installed
// (ManualTime). The product keeps its real durations and a test moves past them at once. The
// part of QTimer the app uses; a zero interval means "the next turn of the event loop", not a
// time, so it always runs on the loop.
class Timer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Timer)

public:
    explicit Timer(QObject *parent = nullptr);
    ~Timer() override;

    void setSingleShot(bool singleShot);
    bool isSingleShot() const { return m_singleShot; }
    void setInterval(std::chrono::milliseconds interval);
    std::chrono::milliseconds interval() const { return m_interval; }
    bool isActive() const;

    // (Re)starts with the interval set, or with the one given, which is kept.
    void start();
    void start(std::chrono::milliseconds interval);
    void stop();

    // Runs the work once after the delay unless the context is gone by then.
    static void singleShot(std::chrono::milliseconds delay, const QObject *context,
                           std::function<void()> work);

Q_SIGNALS:
    void timeout();

private:
    friend class ManualTime;

    QTimer m_real;
    std::chrono::milliseconds m_interval{0};
    bool m_singleShot = false;
    // Manual time: whether it waits there, when it comes due and the order it was started in
    // (timers due at the same instant fire in that order).
    bool m_manual = false;
    std::chrono::milliseconds m_due{0};
    quint64 m_sequence = 0;
    // A singleShot's own timer, which the seam frees when it is uninstalled unfired.
    bool m_ownedBySeam = false;
};

// Resumes after the delay, of real or manual time as Timer.
QCoro::Task<> sleepFor(std::chrono::milliseconds delay);

// Test seam: while installed, timers started from then on wait on a manual time that only moves
// when advanced, from zero. The app never installs it.
class ManualTime
{
public:
    static void install();
    // Back to real time; timers still waiting on manual time are stopped.
    static void uninstall();
    static bool isInstalled();

    static std::chrono::milliseconds now();
    // When the earliest waiting timer comes due, if any waits.
    static std::optional<std::chrono::milliseconds> nextDue();
    // Moves manual time to the instant (never back), firing on the way, in order, every timer
    // that comes due, also those that firing ones start. A timer's timeout is emitted directly;
    // what was queued on it (a coroutine awaiting it) runs on the next turn of the event loop.
    static void advanceTo(std::chrono::milliseconds instant);
};

} // namespace platform
