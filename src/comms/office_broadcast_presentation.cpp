/*
 * Builds the sentences about a broadcast's recipients and outcome, and the keys sent along with
 * broadcasts. The sentence functions depend on their arguments alone. The key maker holds a clock
 * and a generator factory, both replaceable, so a fixed clock and seed give a predictable key.
 */
#include "comms/office_broadcast_presentation.h"

#include "platform/time/clock.h"

namespace OfficeBroadcastPresentation {

QString successSentence(const OfficeBroadcastResult &result)
{
    QString sentence = QStringLiteral("Notification sent to %1 active driver")
                           .arg(QString::number(result.recipientCount));
    // Only exactly one goes without the plural: 0 gives "0 active drivers".
    if (result.recipientCount != 1)
        sentence += QLatin1Char('s');
    if (result.idempotentReplay)
        sentence += QStringLiteral(" (already sent)");
    return sentence + QLatin1Char('.');
}

QString recipientLine(bool counting, const std::optional<int> &count)
{
    // Counting is tested first, so a count left from before is not shown while a new one is being
    // worked out. A count of 0 is still a count and gives "All active drivers (0)".
    if (counting)
        return QStringLiteral("Calculating recipients…");
    if (count)
        return QStringLiteral("All active drivers (%1)").arg(QString::number(*count));
    return QStringLiteral("Recipients unavailable");
}

} // namespace OfficeBroadcastPresentation

OfficeBroadcastIdempotencyKeys::OfficeBroadcastIdempotencyKeys(Now now, GeneratorFactory generators)
    : m_now(std::move(now))
    , m_generators(std::move(generators))
{
    // Calling an empty std::function throws, so both are filled in here and next() can call them
    // unchecked.
    if (!m_now)
        m_now = [] { return platform::Clock::nowUtc(); };
    if (!m_generators)
        m_generators = [] { return QRandomGenerator(QRandomGenerator::system()->generate()); };
}

// Each call makes a new key, so a caller that retries a broadcast has to keep the first key and
// send it again. bounded() excludes its limit, which makes 2147483646 the highest draw.
QString OfficeBroadcastIdempotencyKeys::next() const
{
    QRandomGenerator generator = m_generators();
    const quint32 draw = generator.bounded(drawBound);
    return QStringLiteral("%1_%2").arg(QString::number(m_now().microsecondsSinceEpoch()),
                                       QString::number(draw));
}
