/*
 * Checks zero padding of whole numbers and the date keys in year-month-day form.
 */
#include "platform/text/padding.h"

#include <QDate>
#include <gtest/gtest.h>
#include <limits>

#include "platform/time/date_time.h"

using platform::text::zeroPadded;

TEST(Padding, ZeroFillsToTheWidthWithTheSignInFront)
{
    struct Case
    {
        qint64 value;
        int width;
        const char *text;
    };
    // The width counts digits and leaves out the sign: -5 at width 4 gives "-0005", five
    // characters. Longer numbers are not cut. The smallest qint64 has no positive counterpart, so
    // plain negation would overflow.
    const Case cases[] = {
        {7, 2, "07"},
        {0, 3, "000"},
        {42, 2, "42"},
        {12345, 4, "12345"},
        {-5, 4, "-0005"},
        {-12345, 4, "-12345"},
        {std::numeric_limits<qint64>::min(), 2, "-9223372036854775808"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zeroPadded(c.value, c.width), QString::fromLatin1(c.text));
    }
}

TEST(DateKey, WritesYearMonthAndDayZeroPadded)
{
    EXPECT_EQ(platform::time::dateKey(812, 3, 5), QStringLiteral("0812-03-05"));
    EXPECT_EQ(platform::time::dateKey(-5, 1, 1), QStringLiteral("-0005-01-01"));
    EXPECT_EQ(platform::time::dateKey(QDate(2025, 12, 31)), QStringLiteral("2025-12-31"));
}
