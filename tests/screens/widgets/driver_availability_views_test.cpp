/*
 * Checks the texts and the warning flag of the holiday balance card through a table of allowances
 * and requested days, with a fresh card built for each row.
 */
#include <gtest/gtest.h>

#include "widgets/driver_availability_views.h"

namespace driver_availability_views_test {

TEST(DriverHolidayBalanceCard, ShowsTheAllowanceAndWarnsWhenARequestOverdrawsIt)
{
    DriverHolidayAllowance allowance;
    allowance.holidayYear = 2026;
    allowance.entitlementDays = 20;
    allowance.usedDays = 17;
    allowance.remainingDays = 3;
    struct Case
    {
        const char *name;
        DriverHolidayAllowance allowance;
        std::optional<double> requestDays;
        const char *headline;
        const char *year;
        const char *impact;
        bool warns;
    };
    // The impact compares the request with the remaining days: 3 - 2 leaves 1 and does not warn,
    // while 5 against 3 is 2 over and warns. A default allowance gives an empty year line and a
    // different headline, and a request of 1 day is then 1 day over. Without a request the impact
    // line is empty.
    const Case cases[] = {
        {"no request", allowance, std::nullopt, "3 remaining", "2026 holiday year", "", false},
        {"within the balance", allowance, 2, "3 remaining", "2026 holiday year",
         "This request is 2 days · 1 left if approved.", false},
        {"over the balance", allowance, 5, "3 remaining", "2026 holiday year",
         "This request is 5 days (2 days over remaining). The office can still approve it.", true},
        {"all zeros", DriverHolidayAllowance{}, 1, "No holiday allowance set", "",
         "This request is 1 day (1 day over remaining). The office can still approve it.", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DriverHolidayBalanceCard card(c.allowance, c.requestDays);
        EXPECT_EQ(card.headline(), QString::fromUtf8(c.headline));
        EXPECT_EQ(card.yearLine(), QString::fromUtf8(c.year));
        EXPECT_EQ(card.impactLine(), QString::fromUtf8(c.impact));
        EXPECT_EQ(card.impactWarns(), c.warns);
    }
}

} // namespace driver_availability_views_test
