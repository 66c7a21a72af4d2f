/*
 * Checks a calendar date picker's month grid and its two-tap choice of a start and an end. The
 * grid is computed from a month alone, while the other tests build a selection from an initial
 * range and the first and last selectable dates. They then drive it by taps or month shifts, and
 * the steps build on one another, so their order matters.
 */
#include <gtest/gtest.h>

#include "availability/driver_availability_date_range.h"

namespace driver_availability_date_range_test {

using Selection = DriverAvailabilityDateRangeSelection;

TEST(DateRangeSelection, MonthGridsHoldWholeWeeksFromMonday)
{
    struct Case
    {
        QDate month;
        int cells;
        int leadingBlanks;
    };
    // Blanks plus days round up to whole weeks: March 2026 needs 6 + 31 = 37, hence 42 cells, and
    // July needs 2 + 31 = 33, hence 35.
    const Case cases[] = {
        {QDate(2027, 2, 1), 28, 0}, // starts on a Monday, 28 days
        {QDate(2026, 3, 1), 42, 6}, // starts on a Sunday, 31 days
        {QDate(2026, 7, 1), 35, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString());
        const QList<std::optional<QDate>> grid = Selection::monthGridDays(c.month);
        // Asserted rather than expected, because the loop below indexes the grid.
        ASSERT_EQ(grid.size(), c.cells);
        int leading = 0;
        while (!grid[leading])
            ++leading;
        EXPECT_EQ(leading, c.leadingBlanks);
        EXPECT_EQ(*grid[leading], c.month);
    }
}

TEST(DateRangeSelection, TapsSetTheStartThenTheEnd)
{
    Selection selection({QDate(2026, 3, 20), QDate(2026, 3, 22)}, QDate(2026, 3, 15),
                        QDate(2026, 4, 20));
    EXPECT_EQ(selection.hint(), QStringLiteral("Tap a start date, then an end date."));
    EXPECT_EQ(selection.headline(), QStringLiteral("3 days selected"));
    // The initial range is complete, so this tap begins a new one, with both ends on the tapped
    // day until an end is chosen.
    selection.select(QDate(2026, 3, 25));
    EXPECT_EQ(selection.range(),
              (DriverAvailabilityDateRange{QDate(2026, 3, 25), QDate(2026, 3, 25)}));
    EXPECT_EQ(selection.headline(), QStringLiteral("1 day selected"));
    EXPECT_EQ(selection.hint(), QStringLiteral("Tap an end date, or save for a single day."));
    selection.select(QDate(2026, 3, 24)); // before the start: a new start
    EXPECT_TRUE(selection.awaitingEnd());
    selection.select(QDate(2026, 3, 24)); // the start itself ends a one-day range
    EXPECT_FALSE(selection.awaitingEnd());
    EXPECT_EQ(selection.range(),
              (DriverAvailabilityDateRange{QDate(2026, 3, 24), QDate(2026, 3, 24)}));
    // Both taps fall one day outside the bounds. The range is complete, so an accepted tap would
    // have moved the start.
    selection.select(QDate(2026, 3, 14)); // disabled
    selection.select(QDate(2026, 4, 21));
    EXPECT_EQ(selection.range().start, QDate(2026, 3, 24));
    EXPECT_EQ(selection.rangeText(), QStringLiteral("24/03/2026"));
}

TEST(DateRangeSelection, MonthNavigationStopsAtTheBounds)
{
    Selection selection({QDate(2026, 3, 16), QDate(2026, 3, 16)}, QDate(2026, 3, 15),
                        QDate(2026, 4, 20));
    EXPECT_EQ(selection.visibleMonth(), QDate(2026, 3, 1));
    EXPECT_FALSE(selection.canGoPrevious());
    selection.shiftMonth(-1);
    EXPECT_EQ(selection.visibleMonth(), QDate(2026, 3, 1));
    ASSERT_TRUE(selection.canGoNext());
    selection.shiftMonth(1);
    EXPECT_EQ(selection.visibleMonth(), QDate(2026, 4, 1));
    EXPECT_FALSE(selection.canGoNext());
    EXPECT_TRUE(selection.canGoPrevious());
    // Both bounds are themselves selectable.
    EXPECT_TRUE(selection.isDisabled(QDate(2026, 3, 14)));
    EXPECT_TRUE(selection.isDisabled(QDate(2026, 4, 21)));
    EXPECT_FALSE(selection.isDisabled(QDate(2026, 4, 20)));
}

} // namespace driver_availability_date_range_test
