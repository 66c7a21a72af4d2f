/*
 * Checks that a failed soft assert is counted and reported to its caller, which carries on with a
 * fallback.
 */
#include "platform/diagnostics/soft_assert.h"

#include <gtest/gtest.h>

namespace {
int guarded(int value)
{
    if (!PLIM_SOFT_ASSERT(value >= 0))
        return 0;
    return value * 2;
}
} // namespace

TEST(SoftAssert, CountsABrokenInvariantAndLetsTheCallerRecover)
{
    // The failure count may already be above zero, so the test measures the change.
    const int before = platform::softAssertFailureCount();
    EXPECT_EQ(guarded(4), 8);
    EXPECT_EQ(platform::softAssertFailureCount(), before);
    EXPECT_EQ(guarded(-1), 0);
    EXPECT_EQ(platform::softAssertFailureCount(), before + 1);
}

TEST(SoftAssert, EvaluatesTheConditionOnce)
{
    int evaluations = 0;
    EXPECT_TRUE(PLIM_SOFT_ASSERT(++evaluations > 0));
    EXPECT_EQ(evaluations, 1);
}
