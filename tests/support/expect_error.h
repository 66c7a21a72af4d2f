#pragma once

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

#include "support/await_task.h"

namespace testsupport {

// The message of the StateError the call throws; a test failure when it throws none.
QString stateErrorMessage(const std::function<void()> &call);
void expectStateError(const std::function<void()> &call, const char *message);

// The message of the StateError the call throws, as text to compare: "<no failure>" when it
// throws none, "<not a StateError: ...>" when it throws something else.
QString stateFailureText(const std::function<void()> &call);

// stateFailureText of awaiting the task.
template <typename T> QString stateFailureOf(QCoro::Task<T> task)
{
    return stateFailureText([&task] { awaitTask(std::move(task)); });
}

} // namespace testsupport
