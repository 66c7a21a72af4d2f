#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

#include "comms/notification_test.h"
#include "platform/time/date_time.h"

// Follows one queued test message until it is final, the time limit has passed or its result is
// no longer wanted, reporting every status it learns. The reader, the pause and the clock are
// given, so a caller (or a test) decides how time passes.
class TestNotificationMonitor
{
public:
    using StatusReader
        = std::function<QCoro::Task<NotificationTestStatus>(NotificationChannel, QString)>;
    using Wait = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
    using Now = std::function<platform::DateTime()>;
    using StatusCallback = std::function<void(NotificationTestStatus)>;
    using StillCurrent = std::function<bool()>;

    static constexpr std::chrono::milliseconds defaultInterval{1500};
    static constexpr std::chrono::milliseconds defaultLimit{30'000};

    struct Options
    {
        StatusReader read;
        std::chrono::milliseconds interval = defaultInterval;
        std::chrono::milliseconds limit = defaultLimit;
        // None: platform::Clock::nowUtc.
        Now now;
        // None: platform::sleepFor.
        Wait wait;
    };

    explicit TestNotificationMonitor(Options options);

    // Reports queued at once, then each status read one interval apart; ends at sent or failed,
    // or with stillQueued once the limit has passed. Once stillCurrent turns false nothing more
    // is reported. A failed read ends the monitoring with that failure. The monitor may be
    // dropped while this runs: the task keeps its own copy of what it needs.
    QCoro::Task<> monitor(NotificationChannel channel, StatusCallback onStatus, QString outboxId,
                          StillCurrent stillCurrent) const;

private:
    Options m_options;
};
