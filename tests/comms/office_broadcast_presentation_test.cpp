/*
 * Checks the office broadcast texts and the keys that make a send repeatable. The text tests pass
 * plain values to static functions and compare whole strings, so a changed word or bracket fails.
 * The key tests first inject a fixed clock and a counting seed, which makes every part of a key
 * predictable, and then use the default construction, where only the format's time part and the
 * difference between two keys can be tested.
 */
#include "comms/office_broadcast_presentation.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include "platform/time/clock.h"

namespace office_broadcast_presentation_test {

TEST(OfficeBroadcastPresentation, TheSuccessSentenceCountsDriversAndNamesAReplay)
{
    // Zero takes the plural like 12 does, and a replay appends its note after the count without
    // changing the singular or plural.
    const struct
    {
        int recipients;
        bool replay;
        const char *sentence;
    } cases[] = {
        {1, false, "Notification sent to 1 active driver."},
        {12, false, "Notification sent to 12 active drivers."},
        {0, false, "Notification sent to 0 active drivers."},
        {1, true, "Notification sent to 1 active driver (already sent)."},
        {12, true, "Notification sent to 12 active drivers (already sent)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sentence);
        OfficeBroadcastResult result;
        result.recipientCount = c.recipients;
        result.idempotentReplay = c.replay;
        EXPECT_EQ(OfficeBroadcastPresentation::successSentence(result), c.sentence);
    }
    // A reply that names no count reads as none reached.
    EXPECT_EQ(OfficeBroadcastPresentation::successSentence(
                  OfficeBroadcastResult::fromMap(Json{{"sentAt", "2026-12-16T09:00:00Z"}})),
              "Notification sent to 0 active drivers.");
}

TEST(OfficeBroadcastPresentation, TheRecipientLineFollowsTheCount)
{
    // While the first argument is true the count is ignored, so a known 4 does not show yet.
    EXPECT_EQ(OfficeBroadcastPresentation::recipientLine(true, 4), "Calculating recipients…");
    EXPECT_EQ(OfficeBroadcastPresentation::recipientLine(false, 4), "All active drivers (4)");
    EXPECT_EQ(OfficeBroadcastPresentation::recipientLine(false, 0), "All active drivers (0)");
    // An absent count differs from a count of 0, which still gets the normal line.
    EXPECT_EQ(OfficeBroadcastPresentation::recipientLine(false, std::nullopt),
              "Recipients unavailable");
}

TEST(OfficeBroadcastIdempotencyKeys, AKeyIsTheMicrosecondsAndADrawBelowTwoToTheThirtyFirstLessOne)
{
    const platform::DateTime now = platform::DateTime::utc(2026, 12, 16, 9, 30, 5, 123, 456);
    // Raised before each use, so after next() it holds the seed that key was drawn with, and the
    // loop can rebuild the same generator.
    quint32 seed = 0;
    const OfficeBroadcastIdempotencyKeys keys([now] { return now; },
                                              [&seed] { return QRandomGenerator(++seed); });
    // Both parts are plain decimals without sign or leading zeros, joined by one underscore.
    static const QRegularExpression format(QStringLiteral("^(0|[1-9][0-9]*)_(0|[1-9][0-9]*)$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString key = keys.next();
        const QRegularExpressionMatch match = format.match(key);
        ASSERT_TRUE(match.hasMatch()) << key.toStdString();
        EXPECT_EQ(match.captured(1), QString::number(now.microsecondsSinceEpoch()));
        bool ok = false;
        const qulonglong draw = match.captured(2).toULongLong(&ok);
        ASSERT_TRUE(ok);
        // The bound given to bounded() is exclusive, so 2147483647 allows 2147483646 at most.
        EXPECT_LE(draw, 2147483646ull);
        // Each key draws from a generator of its own: the same seed gives the same draw.
        QRandomGenerator again(seed);
        EXPECT_EQ(draw, again.bounded(OfficeBroadcastIdempotencyKeys::drawBound));
        seen.insert(key);
    }
    // The clock stands still, so keys differ by their draw alone; at least 191 of the 200 must be
    // distinct, which leaves room for a few equal draws.
    EXPECT_GT(seen.size(), 190);
    EXPECT_EQ(OfficeBroadcastIdempotencyKeys::drawBound, 2147483647u);
}

TEST(OfficeBroadcastIdempotencyKeys, TheDefaultKeysFollowTheClockAndDiffer)
{
    const QString first = OfficeBroadcastIdempotencyKeys().next();
    const QString second = OfficeBroadcastIdempotencyKeys().next();
    EXPECT_NE(first, second);
    const qint64 micros = first.section(QLatin1Char('_'), 0, 0).toLongLong();
    // The limit is one minute in microseconds, in either direction, so a slow run does not fail.
    EXPECT_LE(qAbs(platform::Clock::nowUtc().microsecondsSinceEpoch() - micros), 60'000'000);
}

} // namespace office_broadcast_presentation_test
