#pragma once

#include <qcoro/qcorotask.h>

class QTimer;

namespace testsupport {

// Waits for the timer's next timeout, whether it is running yet or is started later: a test
// holds a step back on a timer and lets it go by starting it. (Awaiting QTimer::timeout itself
// through qCoro's signal awaiter is undefined behaviour: the signal's private tag reaches the
// awaiter's slot as a reference bound through a null pointer.)
QCoro::Task<> nextTimeout(QTimer *timer);

} // namespace testsupport
