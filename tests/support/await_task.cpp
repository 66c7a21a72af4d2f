#include "support/await_task.h"

#include <QEventLoop>
#include <QTimer>

namespace testsupport {

bool pumpUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        // A short nested loop rather than a busy processEvents(): it sleeps until an event or
        // the tick arrives, and it runs deferred deletes, which processEvents() skips.
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace testsupport
