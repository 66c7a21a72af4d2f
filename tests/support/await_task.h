#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

#include "platform/json/json.h"

class QWidget;

namespace testsupport {

// Pumps the event loop until the condition holds or the time runs out; returns the condition.
bool pumpUntil(const std::function<bool()> &condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Pumps the event loop until the condition holds, or until the app has come to rest with it
// still false: nothing is ready to run on the loop, no backend request waits for its answer and
// no pooled work runs. Returns the condition. A check that nothing more happens waits on this
// rather than on a span of real time (what is due later on a manual timer comes by advancing
// manual time); the time limit only bounds a request that never comes back.
bool pumpUntilOrAtRest(const std::function<bool()> &condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Pumps until the app has come to rest as above; false when it has not within the time.
bool pumpUntilAtRest(std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Pumps until the widget is shown; false when it is gone or still hidden when the time runs out.
// A widget put into a layout that is already on screen is shown only on a later turn of the
// loop, so a page that has just redrawn has its new buttons hidden for a moment.
bool pumpUntilShown(QWidget *widget, std::chrono::milliseconds timeout = std::chrono::seconds(10));

namespace detail {
struct TaskEnd
{
    bool done = false;
    std::exception_ptr error;
};

// Pumps until the task has ended and rethrows what it threw; throws when it runs out of time.
void settle(const TaskEnd &end, std::chrono::milliseconds timeout);

template <typename T> struct TaskOutcome : TaskEnd
{
    std::optional<T> value;
};

template <> struct TaskOutcome<void> : TaskEnd
{ };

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
    detail::settle(*outcome, timeout);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

// The coroutine behind each awaitTask is costly to instantiate; the kinds of value most tests
// await are instantiated once, in await_task.cpp.
extern template void awaitTask(QCoro::Task<void>, std::chrono::milliseconds);
extern template bool awaitTask(QCoro::Task<bool>, std::chrono::milliseconds);
extern template int awaitTask(QCoro::Task<int>, std::chrono::milliseconds);
extern template QString awaitTask(QCoro::Task<QString>, std::chrono::milliseconds);
extern template QStringList awaitTask(QCoro::Task<QStringList>, std::chrono::milliseconds);
extern template QByteArray awaitTask(QCoro::Task<QByteArray>, std::chrono::milliseconds);
extern template Json awaitTask(QCoro::Task<Json>, std::chrono::milliseconds);
extern template QList<Json> awaitTask(QCoro::Task<QList<Json>>, std::chrono::milliseconds);
extern template std::optional<QString> awaitTask(QCoro::Task<std::optional<QString>>,
                                                 std::chrono::milliseconds);
extern template std::optional<Json> awaitTask(QCoro::Task<std::optional<Json>>,
                                              std::chrono::milliseconds);

} // namespace testsupport
