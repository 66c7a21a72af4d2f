#pragma once

#include <QString>
#include <chrono>
#include <optional>

#include "platform/time/date_time.h"

// A full walkaround may be sent only 15 minutes after it started; readings-only records are
// exempt.
class WalkaroundSubmitGate
{
public:
    WalkaroundSubmitGate() = delete;

    static constexpr qint64 minimumSeconds = 900;
    static inline const QString tooEarlyMessage = QStringLiteral(
        "Plimsorra checks must take at least 15 minutes before they can be submitted.");

    // Zero once 900 seconds have passed; more than 900 seconds for a start in the future.
    static std::chrono::microseconds remaining(const platform::DateTime &startedAt);
    // "Send from HH:MM" in device-local time.
    static QString readyAtLabel(const platform::DateTime &startedAt);
    // Measured against the submission time (now when none); a stated duration below the minimum
    // refuses too.
    static bool canSubmit(std::optional<qint64> durationSeconds,
                          const platform::DateTime &startedAt,
                          const std::optional<platform::DateTime> &submittedAt,
                          const std::optional<QString> &templateKey);
    static bool appliesTo(const std::optional<QString> &templateKey);
};
