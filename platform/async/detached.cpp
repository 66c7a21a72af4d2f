#include "platform/async/detached.h"

#include <QLoggingCategory>

#include "platform/errors/errors.h"

Q_LOGGING_CATEGORY(lcDetached, "plimsorra.async")

namespace platform {

namespace {
DetachedFailureHandler &handler()
{
    static DetachedFailureHandler h;
    return h;
}

std::function<void(std::exception_ptr)> &eventLoopHandler()
{
    static std::function<void(std::exception_ptr)> h;
    return h;
}

void report(std::exception_ptr error, const QString &context)
{
    if (handler()) {
        try {
            handler()(error, context);
            return;
        } catch (...) {
            // A failing handler must not take the event loop down with it.
        }
    }
    qCWarning(lcDetached) << "Detached task failed" << context << logSummaryOf(error);
}

QCoro::Task<> guarded(QCoro::Task<> task, QString context)
{
    try {
        co_await std::move(task);
    } catch (...) {
        report(std::current_exception(), context);
    }
}
} // namespace

void setDetachedFailureHandler(DetachedFailureHandler h)
{
    handler() = std::move(h);
}

void setEventLoopFailureHandler(std::function<void(std::exception_ptr)> h)
{
    eventLoopHandler() = std::move(h);
}

void reportEventLoopFailure(std::exception_ptr error)
{
    qCCritical(lcDetached) << "An exception reached the event loop:" << logSummaryOf(error);
    if (eventLoopHandler()) {
        try {
            eventLoopHandler()(error);
        } catch (...) {
            // The guard's own report must not throw past it.
        }
        return;
    }
    report(error, QString::fromLatin1(kEventLoopFailureContext));
}

void runDetached(QCoro::Task<> task, QString context)
{
    // Tasks start eagerly and free themselves when they finish, so dropping the wrapper is safe.
    [[maybe_unused]] auto running = guarded(std::move(task), std::move(context));
}

} // namespace platform
