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

// Runs a task without awaiting it. Nothing it throws escapes: failures go to the handler (or
// the debug log when none is set).
void runDetached(QCoro::Task<> task, QString context = {});

} // namespace platform
