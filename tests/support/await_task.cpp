#include "support/await_task.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <stdexcept>

namespace testsupport {

bool pumpUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        // A short nested loop rather than a busy processEvents(): it sleeps until an event or
        // the tick arrives, and it runs deferred deletes, which processEvents() skips. It ends
        // as soon as it has run what arrived, so a reply that lands is looked at at once rather
        // than on the next tick (thousands of requests in a test would otherwise each wait a
        // tick out). The condition itself is only ever called here, between loops: some
        // conditions act, and must not run in the middle of the loop's work.
        QEventLoop loop;
        int rounds = 0;
        QObject::connect(QAbstractEventDispatcher::instance(),
                         &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
                             // The first is the loop's start; a later one follows what it ran.
                             if (++rounds > 1)
                                 loop.quit();
                         });
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void detail::settle(const TaskEnd &end, std::chrono::milliseconds timeout)
{
    if (!pumpUntil([&end] { return end.done; }, timeout))
        throw std::runtime_error("awaitTask: the task did not finish in time");
    if (end.error)
        std::rethrow_exception(end.error);
}

template void awaitTask(QCoro::Task<void>, std::chrono::milliseconds);
template bool awaitTask(QCoro::Task<bool>, std::chrono::milliseconds);
template int awaitTask(QCoro::Task<int>, std::chrono::milliseconds);
template QString awaitTask(QCoro::Task<QString>, std::chrono::milliseconds);
template QStringList awaitTask(QCoro::Task<QStringList>, std::chrono::milliseconds);
template QByteArray awaitTask(QCoro::Task<QByteArray>, std::chrono::milliseconds);
template Json awaitTask(QCoro::Task<Json>, std::chrono::milliseconds);
template QList<Json> awaitTask(QCoro::Task<QList<Json>>, std::chrono::milliseconds);
template std::optional<QString> awaitTask(QCoro::Task<std::optional<QString>>,
                                          std::chrono::milliseconds);
template std::optional<Json> awaitTask(QCoro::Task<std::optional<Json>>, std::chrono::milliseconds);

} // namespace testsupport
