#include "support/await_task.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

#include "platform/supabase/requests_in_flight.h"
#include "support/sanitizer.h"

namespace testsupport {

namespace {

// A short nested loop rather than a busy processEvents(): it sleeps until an event or the tick
// arrives, and it runs deferred deletes, which processEvents() skips. It ends as soon as it has
// run what arrived, so a reply that lands is looked at at once rather than on the next tick
// (thousands of requests in a test would otherwise each wait a tick out). The callers' conditions
// are only ever called between loops: some conditions act, and must not run in the middle of
// the loop's work.
void awaitTaskPumpOnce()
{
    QEventLoop loop;
    int rounds = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, [&] {
                         // The first is the loop's start; a later one follows what it ran.
                         if (++rounds > 1)
                             loop.quit();
                     });
    QTimer::singleShot(2, &loop, &QEventLoop::quit);
    loop.exec();
}

// Whether work the event loop does not see is still going: an answer on its way back from the
// backend, or a task in the thread pool.
bool awaitTaskBusyOffTheLoop()
{
    return platform::supabase::requestsInFlight() > 0
        || QThreadPool::globalInstance()->activeThreadCount() > 0;
}

// Runs what is ready on the event loop now, deferred deletes included, without waiting; whether
// anything was ready.
bool awaitTaskRunReady()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    bool ran = false;
    for (;;) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            return ran;
        ran = true;
    }
}

} // namespace

bool pumpUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(waitLimit(timeout));
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        awaitTaskPumpOnce();
    }
    return true;
}

bool pumpUntilOrAtRest(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(waitLimit(timeout));
    bool rested = false;
    while (!condition()) {
        if (rested || deadline.hasExpired())
            return condition();
        if (awaitTaskBusyOffTheLoop()) {
            awaitTaskPumpOnce();
            continue;
        }
        // Nothing comes from elsewhere: at rest once the loop has nothing ready either. What it
        // runs may send a request, so the look off the loop is taken again after it.
        rested = !awaitTaskRunReady() && !awaitTaskBusyOffTheLoop();
    }
    return true;
}

bool pumpUntilShown(QWidget *widget, std::chrono::milliseconds timeout)
{
    const QPointer<QWidget> watched(widget);
    return pumpUntil([&] { return !watched || watched->isVisible(); }, timeout) && watched
        && watched->isVisible();
}

bool pumpUntilAtRest(std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(waitLimit(timeout));
    for (;;) {
        if (awaitTaskBusyOffTheLoop())
            awaitTaskPumpOnce();
        else if (!awaitTaskRunReady() && !awaitTaskBusyOffTheLoop())
            return true;
        if (deadline.hasExpired())
            return false;
    }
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
