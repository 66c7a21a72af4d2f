/*
 * Tables of inputs run through the readers and writers of BoundaryNumberText, followed by two
 * single checks of its coordinate and metre writers. Each row runs under its own trace, so a
 * failure names the input, and the non-fatal expectations let the later rows still run.
 */
#include "sites/boundary_number_text.h"

#include <gtest/gtest.h>
#include <limits>

namespace boundary_number_text_test {

TEST(BoundaryNumberText, ReadsTrimmedWholeNumbersOnly)
{
    const struct
    {
        const char *text;
        // An empty optional means the text is refused, which keeps "0" apart from no number. The
        // eleven-digit row lies beyond a 32-bit int and must be refused, not wrapped.
        std::optional<int> expected;
    } cases[] = {
        {" 5 ", 5},
        {"0", 0},
        {"-1", -1},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"2.5", std::nullopt},
        {"5a", std::nullopt},
        {"1e3", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(BoundaryNumberText::wholeNumber(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(BoundaryNumberText, ReadsFiniteDecimalsOnly)
{
    const struct
    {
        const char *text;
        // Exponents are read here, so "1e2" gives 100, while 1e400 is past the largest finite
        // double and must give nothing.
        std::optional<double> expected;
    } cases[] = {
        {" 51.5 ", 51.5},        {"-0.12", -0.12},           {"25", 25.0},
        {"1e2", 100.0},          {"", std::nullopt},         {"NaN", std::nullopt},
        {"nan", std::nullopt},   {"Infinity", std::nullopt}, {"-inf", std::nullopt},
        {"1e400", std::nullopt}, {"12,5", std::nullopt},     {"abc", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(BoundaryNumberText::decimal(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(BoundaryNumberText, WritesFixedDecimalsWithHalvesAwayFromZero)
{
    const struct
    {
        double value;
        int decimals;
        // At six decimals -0.0000004 rounds to zero and must lose its minus sign. At none, 2.5
        // gives "3", where rounding halves to even would give "2".
        const char *expected;
    } cases[] = {
        {51.5, 6, "51.500000"},
        {-0.12, 6, "-0.120000"},
        {0, 6, "0.000000"},
        // 1/128 is stored exactly, so its seventh decimal is an exact half.
        {0.0078125, 6, "0.007813"},
        {-0.0078125, 6, "-0.007813"},
        {0.0000004, 6, "0.000000"},
        {-0.0000004, 6, "0.000000"},
        {179.9999996, 6, "180.000000"},
        {51.5, 5, "51.50000"},
        {-0.12, 5, "-0.12000"},
        {149.6, 0, "150"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.49, 0, "0"},
        {999.5, 0, "1000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.decimals);
        EXPECT_EQ(BoundaryNumberText::fixed(c.value, c.decimals), QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(BoundaryNumberText::coordinate(53.8008), QStringLiteral("53.800800"));
    EXPECT_EQ(BoundaryNumberText::wholeMetres(12.6), QStringLiteral("13"));
}

} // namespace boundary_number_text_test
