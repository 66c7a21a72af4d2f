/*
 * Checks how ShiftTemplate works out its non-working window and its printed times from plain hour
 * and minute numbers, and how copyWith treats notes. The tests build their templates from shift
 * times and a window whose parts may be missing one by one. As a template holds no dates, a window
 * that ends at or before its start is read as running into the next day.
 */
#include "rota/shift_template.h"

#include <gtest/gtest.h>

namespace {

struct Window
{
    std::optional<int> startHour, startMinute, endHour, endMinute;
};

ShiftTemplate templateWith(int startHour, int startMinute, int endHour, int endMinute,
                           const Window &window)
{
    ShiftTemplate t;
    t.id = QStringLiteral("t1");
    t.companyId = QStringLiteral("c1");
    t.startHour = startHour;
    t.startMinute = startMinute;
    t.endHour = endHour;
    t.endMinute = endMinute;
    t.nonWorkingStartHour = window.startHour;
    t.nonWorkingStartMinute = window.startMinute;
    t.nonWorkingEndHour = window.endHour;
    t.nonWorkingEndMinute = window.endMinute;
    return t;
}

} // namespace

TEST(ShiftTemplate, NonWorkingWindowRunsPastMidnightWhenItEndsAtOrBeforeItsStart)
{
    // Minutes are end minus start, plus 1440 when that is zero or less: 23:30 to 00:30 is 30 -
    // 1410 + 1440 = 60, and 13:00 to 12:00 is 720 - 780 + 1440 = 1380.
    struct Case
    {
        const char *name;
        Window window;
        int wantMinutes;
        std::optional<QString> wantRange;
    } cases[] = {
        {"within the day", {12, 0, 12, 45}, 45, QStringLiteral("12:00–12:45")},
        {"across midnight", {23, 30, 0, 30}, 60, QStringLiteral("23:30–00:30")},
        {"equal ends make a whole day", {12, 0, 12, 0}, 1440, QStringLiteral("12:00–12:00")},
        {"end before start wraps", {13, 0, 12, 0}, 1380, QStringLiteral("13:00–12:00")},
        {"missing end minute is no window", {23, 30, 0, std::nullopt}, 0, std::nullopt},
        {"missing start hour is no window", {std::nullopt, 30, 0, 30}, 0, std::nullopt},
        {"no window", {}, 0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A window at 12:00 lies outside this 22:00 to 06:00 shift and still counts in full, so
        // the window is not clipped to the shift.
        const ShiftTemplate t = templateWith(22, 0, 6, 0, c.window);
        EXPECT_EQ(t.nonWorkingMinutes(), c.wantMinutes);
        EXPECT_EQ(t.formatNonWorkingRange(), c.wantRange);
        EXPECT_EQ(t.hasNonWorkingWindow(), c.wantRange.has_value());
    }
}

TEST(ShiftTemplate, TimeRangeIsPaddedAndJoinedByAnEnDash)
{
    EXPECT_EQ(templateWith(6, 0, 14, 30, {}).formatTimeRange(), QStringLiteral("06:00–14:30"));
    EXPECT_EQ(templateWith(0, 5, 9, 7, {}).formatTimeRange(), QStringLiteral("00:05–09:07"));
    // Out of range numbers are printed as they stand: two digits is a minimum width, and 120
    // minutes are not carried into hours.
    EXPECT_EQ(templateWith(100, 0, 6, 120, {}).formatTimeRange(), QStringLiteral("100:00–06:120"));
    const ShiftTemplate t = templateWith(6, 15, 14, 30, {});
    EXPECT_EQ(t.startTime(), (TimeOfDay{6, 15}));
    EXPECT_EQ(t.endTime(), (TimeOfDay{14, 30}));
}

TEST(ShiftTemplate, CopyingCanClearNotesOnlyThroughTheFlag)
{
    ShiftTemplate original = templateWith(6, 0, 14, 0, {});
    original.notes = QStringLiteral("Early");

    EXPECT_EQ(original.copyWith({}), original);
    EXPECT_EQ(original.copyWith({.notes = QStringLiteral("Late")}).notes, QStringLiteral("Late"));
    // Empty notes in the patch mean keep, so clearing needs its own flag, which wins over a note
    // given in the same call.
    EXPECT_EQ(original.copyWith({.notes = QStringLiteral("Late"), .clearNotes = true}).notes,
              std::nullopt);

    const ShiftTemplate stored = original.copyWith({.id = QStringLiteral("t2"), .active = false});
    EXPECT_EQ(stored.id, QStringLiteral("t2"));
    EXPECT_FALSE(stored.active);
    EXPECT_EQ(stored.notes, QStringLiteral("Early"));
    EXPECT_EQ(stored.startHour, 6);
}
