/*
 * Pins down three small rules for rota records: which shifts offer co-shifts, what name a co-shift
 * shows, and how two hours summaries add up. Each test builds its records in memory from fixed
 * values and compares plain results.
 */
#include "rota/depot_co_shift.h"
#include "rota/driver_hours_summary.h"

#include <gtest/gtest.h>

using platform::DateTime;

TEST(DepotCoShiftPolicy, OffersCoShiftsOnlyAtTheOneDepotForTimedShifts)
{
    struct Case
    {
        const char *name;
        ShiftKind kind;
        // Id and name are optional separately because each can turn co-shifts off alone. The empty
        // id row holds a value, QString(), so a check for presence only would wrongly let it
        // through.
        std::optional<QString> depotId;
        std::optional<QString> depotName;
        bool want;
    } cases[] = {
        {"the depot by its exact name", ShiftKind::timed, QStringLiteral("p1"),
         QStringLiteral("Marrowcombe International Port"), true},
        {"capitals and a trailing blank", ShiftKind::timed, QStringLiteral("p1"),
         QStringLiteral("MARROWCOMBE INTERNATIONAL PORT "), true},
        {"an empty depot id", ShiftKind::timed, QString(),
         QStringLiteral("MARROWCOMBE INTERNATIONAL PORT "), false},
        {"no depot id", ShiftKind::timed, std::nullopt,
         QStringLiteral("Marrowcombe International Port"), false},
        {"a standby shift", ShiftKind::standby, QStringLiteral("p1"),
         QStringLiteral("Marrowcombe International Port"), false},
        {"another depot", ShiftKind::timed, QStringLiteral("p2"), QStringLiteral("Marrowcombe"),
         false},
        {"no depot name", ShiftKind::timed, QStringLiteral("p1"), std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shift shift;
        shift.kind = c.kind;
        shift.depotId = c.depotId;
        shift.depotNameSnapshot = c.depotName;
        EXPECT_EQ(DepotCoShiftPolicy::showsCoShifts(shift), c.want);
    }
}

TEST(DepotCoShift, BlankColleagueNameShowsAsDriver)
{
    const DateTime start = DateTime::utc(2025, 3, 3, 6);
    const DateTime end = DateTime::utc(2025, 3, 3, 14);
    EXPECT_EQ(DepotCoShift::create(QStringLiteral("   "), start, end).displayName,
              QStringLiteral("Driver"));
    EXPECT_EQ(DepotCoShift::create(QString(), start, end).displayName, QStringLiteral("Driver"));
    // The blanks around the name are cut, while both instants come back as given.
    const DepotCoShift named = DepotCoShift::create(QStringLiteral(" Sam Reid "), start, end);
    EXPECT_EQ(named.displayName, QStringLiteral("Sam Reid"));
    EXPECT_EQ(named.scheduledStart, start);
    EXPECT_EQ(named.scheduledEnd, end);
}

TEST(DriverHoursSummary, AddsFieldByFieldStartingFromZero)
{
    const DriverHoursSummary completed{480, 470, 30, 15, 425, -55, 10, 1, 1, 0};
    EXPECT_EQ(DriverHoursSummary{} + completed, completed);

    // Non-zero only in the first, eighth and tenth fields, so the total shows 480 + 480 = 960, 1 +
    // 1 = 2 and 0 + 1 = 1, while the other fields, with the negative -55, pass through unchanged.
    const DriverHoursSummary missed{480, 0, 0, 0, 0, 0, 0, 1, 0, 1};
    const DriverHoursSummary total = completed + missed;
    EXPECT_EQ(total, (DriverHoursSummary{960, 470, 30, 15, 425, -55, 10, 2, 1, 1}));
}
