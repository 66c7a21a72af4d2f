#pragma once

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <optional>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <utility>

namespace ReportWorker {

// Runs CPU-heavy document building on the thread pool and resumes on the caller's thread with
// its result. What the work throws is rethrown here as itself: a QFuture would only carry
// QException subclasses through.
template <typename Work> auto run(Work work) -> QCoro::Task<decltype(work())>
{
    using Result = decltype(work());
    struct Outcome
    {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    QFuture<Outcome> future = QtConcurrent::run([work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

} // namespace ReportWorker
