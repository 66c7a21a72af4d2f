#include "support/timer_gate.h"

#include <QTimer>
#include <qcoro/qcorosignal.h>

#include "platform/async/time_limit.h"

QCoro::Task<> testsupport::nextTimeout(QTimer *timer)
{
    // The timeout goes to a slot that takes no arguments, and on to a signal of our own that
    // carries none, which is what the coroutine waits for.
    platform::detail::Settled fired;
    QObject::connect(timer, &QTimer::timeout, &fired, &platform::detail::Settled::notify);
    co_await qCoro(&fired, &platform::detail::Settled::settled);
}
