#pragma once

#include <QObject>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include "platform/time/timer.h"

namespace platform {

namespace detail {
class Settled final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Settled)

public:
    Settled() = default;
    void notify() { emit settled(); }

signals:
    void settled();
};

template <typename T> struct TimeLimitRace
{
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
    Settled signal;
};

template <typename T>
QCoro::Task<> settleInto(QCoro::Task<T> task, std::shared_ptr<TimeLimitRace<T>> race)
{
    try {
        race->value.emplace(co_await std::move(task));
    } catch (...) {
        race->error = std::current_exception();
    }
    race->done = true;
    race->signal.notify();
}
} // namespace detail

// The task's value when it finishes within the limit (its failure is rethrown), else none. A
// task that runs over keeps running to its end; its result is dropped.
template <typename T>
QCoro::Task<std::optional<T>> withTimeLimit(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    auto race = std::make_shared<detail::TimeLimitRace<T>>();
    // Tasks start eagerly and free themselves when they finish, so the wrapper may go.
    [[maybe_unused]] auto running = detail::settleInto<T>(std::move(task), race);
    if (!race->done) {
        // The limit runs on the app's timers, so a test moves past it without waiting.
        Timer limitTimer;
        limitTimer.setSingleShot(true);
        QObject::connect(&limitTimer, &Timer::timeout, &race->signal, &detail::Settled::notify);
        limitTimer.start(limit);
        co_await qCoro(&race->signal, &detail::Settled::settled);
    }
    if (!race->done)
        co_return std::nullopt;
    if (race->error)
        std::rethrow_exception(race->error);
    co_return std::move(race->value);
}

} // namespace platform
