#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace testsupport {

// Pumps the event loop until the condition holds or the time runs out; returns the condition.
bool pumpUntil(const std::function<bool()> &condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

namespace detail {
template <typename T> struct TaskOutcome
{
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
};

template <> struct TaskOutcome<void>
{
    bool done = false;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            outcome->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}
} // namespace detail

// Runs a task to completion on the event loop and returns its value, rethrowing what it threw.
// (QCoro::waitFor in the Debian version hangs when the task throws.)
template <typename T>
T awaitTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    auto outcome = std::make_shared<detail::TaskOutcome<T>>();
    [[maybe_unused]] auto driver = detail::drive<T>(std::move(task), outcome);
    if (!pumpUntil([&] { return outcome->done; }, timeout))
        throw std::runtime_error("awaitTask: the task did not finish in time");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

} // namespace testsupport
