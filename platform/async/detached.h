#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <qcoro/qcorotask.h>

namespace platform {

// Receives every failure that escapes a detached task, with the context it was started with.
// The app routes these to the crash reporter and a transient message.
using DetachedFailureHandler = std::function<void(std::exception_ptr, const QString &context)>;

void setDetachedFailureHandler(DetachedFailureHandler handler);

// The context an exception that reached the event loop's edge is reported with.
inline constexpr char kEventLoopFailureContext[] = "event loop";

// Reports an exception that a slot, timer or event handler let escape, as the last guard at the
// event loop's edge does: logged, then to the event-loop handler when one is set, else to the
// same handler as detached tasks with kEventLoopFailureContext. Never throws.
void reportEventLoopFailure(std::exception_ptr error);

// Takes the event loop's failures instead of the detached-task handler; null gives them back to
// it. The program sets none; tests set one that fails the case.
void setEventLoopFailureHandler(std::function<void(std::exception_ptr)> handler);

// Runs a task without awaiting it. Nothing it throws escapes: failures go to the handler (or
// the debug log when none is set).
void runDetached(QCoro::Task<> task, QString context = {});

} // namespace platform
