/*
 * Follows a test notification by polling its status until it is sent or failed, the time limit
 * passes, or the caller says the test is no longer current. The clock, the wait and the status
 * read come from the options; the first two have defaults, but read must be supplied.
 */
#include "comms/test_notification_monitor.h"

#include "platform/time/clock.h"
#include "platform/time/timer.h"

namespace test_notification_monitor_detail {

QCoro::Task<> followTestStatus(TestNotificationMonitor::Options options,
                               NotificationChannel channel,
                               TestNotificationMonitor::StatusCallback onStatus, QString outboxId,
                               TestNotificationMonitor::StillCurrent stillCurrent)
{
    onStatus(NotificationTestStatus::queued());
    const platform::DateTime deadline = options.now().addMicroseconds(
        std::chrono::duration_cast<std::chrono::microseconds>(options.limit).count());
    // The deadline is checked only before a wait. With a limit of 10 seconds, an interval of 3 and
    // instant reads, checks pass at 0, 3, 6 and 9, so the last read falls at 12.
    while (stillCurrent() && options.now().isBefore(deadline)) {
        co_await options.wait(options.interval);
        if (!stillCurrent())
            co_return;
        const NotificationTestStatus status = co_await options.read(channel, outboxId);
        // A newer test of the channel, or the page closing, while the read was out.
        if (!stillCurrent())
            co_return;
        onStatus(status);
        if (status.status == NotificationDeliveryStatus::sent
            || status.status == NotificationDeliveryStatus::failed)
            co_return;
    }
    // Reached when the limit passes without a final status; a test that has been superseded ends
    // silently.
    if (stillCurrent())
        onStatus(NotificationTestStatus::stillQueued());
}

} // namespace test_notification_monitor_detail

TestNotificationMonitor::TestNotificationMonitor(Options options)
    : m_options(std::move(options))
{
    if (!m_options.now)
        m_options.now = [] { return platform::Clock::nowUtc(); };
    if (!m_options.wait)
        m_options.wait = [](std::chrono::milliseconds delay) { return platform::sleepFor(delay); };
}

QCoro::Task<> TestNotificationMonitor::monitor(NotificationChannel channel, StatusCallback onStatus,
                                               QString outboxId, StillCurrent stillCurrent) const
{
    // The options are copied into the coroutine, so following a test does not depend on this
    // monitor staying alive.
    return test_notification_monitor_detail::followTestStatus(
        m_options, channel, std::move(onStatus), std::move(outboxId), std::move(stillCurrent));
}
