/*
 * Holds back a full walkaround until its minimum time has passed and tells the driver when sending
 * opens. remaining and readyAtLabel look only at the start, so they answer for readings-only
 * records too; canSubmit asks appliesTo first and lets those through.
 */
#include "checks/walkaround_submit_gate.h"

#include "checks/operational_readings_constants.h"
#include "platform/time/clock.h"

namespace {
constexpr qint64 kMinimumMicros = WalkaroundSubmitGate::minimumSeconds * 1'000'000;
} // namespace

std::chrono::microseconds WalkaroundSubmitGate::remaining(const platform::DateTime &startedAt)
{
    const qint64 elapsed = platform::Clock::nowUtc().microsecondsSince(startedAt);
    // A start 14 minutes ago leaves 60 seconds; a start 5 minutes ahead makes elapsed negative and
    // so leaves 20 minutes.
    if (elapsed >= kMinimumMicros)
        return std::chrono::microseconds(0);
    return std::chrono::microseconds(kMinimumMicros - elapsed);
}

QString WalkaroundSubmitGate::readyAtLabel(const platform::DateTime &startedAt)
{
    const platform::DateTime readyAt = startedAt.addSeconds(minimumSeconds).toLocal();
    return QStringLiteral("Send from %1:%2")
        .arg(readyAt.hour(), 2, 10, QLatin1Char('0'))
        .arg(readyAt.minute(), 2, 10, QLatin1Char('0'));
}

bool WalkaroundSubmitGate::canSubmit(std::optional<qint64> durationSeconds,
                                     const platform::DateTime &startedAt,
                                     const std::optional<platform::DateTime> &submittedAt,
                                     const std::optional<QString> &templateKey)
{
    if (!appliesTo(templateKey))
        return true;
    const platform::DateTime end = submittedAt.value_or(platform::Clock::nowUtc());
    if (end.microsecondsSince(startedAt) < kMinimumMicros)
        return false;
    // The stated duration can only refuse: 899 fails even when the two instants are 15 minutes
    // apart, and none leaves the decision to the instants.
    return !durationSeconds || *durationSeconds >= minimumSeconds;
}

bool WalkaroundSubmitGate::appliesTo(const std::optional<QString> &templateKey)
{
    // No key differs from both constants, so a record without a template counts as a full
    // walkaround.
    return templateKey != OperationalReadingsConstants::operationalReadingsKey
        && templateKey != OperationalReadingsConstants::tyreTreadReadingsKey;
}
