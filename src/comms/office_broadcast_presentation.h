#pragma once

#include <QRandomGenerator>
#include <QString>
#include <functional>
#include <optional>

#include "comms/office_broadcast_result.h"
#include "platform/time/date_time.h"

// The words of the broadcast page.
namespace OfficeBroadcastPresentation {

// "Notification sent to 12 active drivers.", one driver without the plural, and " (already
// sent)" before the full stop when the backend recognised the key and sent nothing.
QString successSentence(const OfficeBroadcastResult &result);

// The recipient block's line: counting, the count, or that there is none to give.
QString recipientLine(bool counting, const std::optional<int> &count);

} // namespace OfficeBroadcastPresentation

// Makes the keys that let the backend tell a retried broadcast from a new one: microseconds
// since the epoch, "_", and a draw below 2^31 - 1 from a generator made for that key.
class OfficeBroadcastIdempotencyKeys
{
public:
    using Now = std::function<platform::DateTime()>;
    using GeneratorFactory = std::function<QRandomGenerator()>;

    static constexpr quint32 drawBound = 2147483647u;

    // None: platform::Clock::nowUtc, and a generator seeded from the system's source.
    explicit OfficeBroadcastIdempotencyKeys(Now now = {}, GeneratorFactory generators = {});

    QString next() const;

private:
    Now m_now;
    GeneratorFactory m_generators;
};
