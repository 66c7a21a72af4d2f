#include "platform/time/date_time.h"

#include <gtest/gtest.h>

#include "platform/time/clock.h"

using platform::Clock;
using platform::DateTime;

TEST(DateTime, ParsesOffsetIntoUtc)
{
    const auto parsed = DateTime::parseIso8601(QStringLiteral("2024-03-05T10:15:30+01:00"));
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->isUtc());
    EXPECT_EQ(parsed->toIso8601String(), QStringLiteral("2024-03-05T09:15:30.000Z"));
}
