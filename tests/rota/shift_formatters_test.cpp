#include "rota/shift_formatters.h"

#include <gtest/gtest.h>

namespace shift_formatters_test {

using platform::DateTime;

TEST(ShiftFormatters, ScheduleDepotAndVehicleReadTheSameInEveryZone)
{
    const CompanyClock london = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    Shift timed;
    timed.scheduledStart = DateTime::utc(2025, 7, 1, 5); // 06:00 BST
    timed.scheduledEnd = DateTime::utc(2025, 7, 1, 13);
    timed.depotNameSnapshot = QStringLiteral("   ");
    Shift standby = timed;
    standby.kind = ShiftKind::standby;
    standby.depotNameSnapshot = QStringLiteral("Dock");
    Shift evening = standby;
    evening.standbyPeriod = StandbyPeriod::evening;

    EXPECT_EQ(ShiftFormatters::scheduleLabel(timed, london), QStringLiteral("06:00–14:00"));
    EXPECT_EQ(ShiftFormatters::scheduleLabel(timed, london, QStringLiteral(" – ")),
              QStringLiteral("06:00 – 14:00"));
    EXPECT_EQ(ShiftFormatters::scheduleLabel(standby, london), QStringLiteral("Standby"));
    EXPECT_EQ(ShiftFormatters::scheduleLabel(evening, london, QStringLiteral(" — ")),
              QStringLiteral("Evening standby"));
    EXPECT_EQ(ShiftFormatters::depotLabel(timed), std::nullopt);
    EXPECT_EQ(ShiftFormatters::depotLabelOrFallback(timed), QStringLiteral("No depot"));
    EXPECT_EQ(ShiftFormatters::depotLabelOrFallback(standby), QStringLiteral("—"));
    EXPECT_EQ(ShiftFormatters::breakLabel(0), QStringLiteral("No break"));
    EXPECT_EQ(ShiftFormatters::breakLabel(45), QStringLiteral("45 min break"));

    Shift fixed = timed;
    fixed.vehicleAssignmentMode = VehicleAssignmentMode::fixed;
    fixed.assignedVehicleIds = {QStringLiteral("v-9")};
    EXPECT_EQ(ShiftFormatters::vehicleDisplay(fixed, {}), QStringLiteral("v-9"));
    EXPECT_EQ(ShiftFormatters::vehicleDisplay(
                  fixed, {{QStringLiteral("v-9"), QStringLiteral("AB12 CDE")}}),
              QStringLiteral("AB12 CDE"));
    EXPECT_EQ(ShiftFormatters::vehicleDisplay(timed, {}), std::nullopt);

    EXPECT_EQ(AttendanceFormatters::statusLabel(AttendanceStatus::missed, standby),
              QStringLiteral("Standby"));
    EXPECT_EQ(AttendanceFormatters::statusLabel(AttendanceStatus::missed),
              QStringLiteral("Missed"));
    EXPECT_EQ(AttendanceFormatters::statusLabel(AttendanceStatus::expected),
              QStringLiteral("Not started"));
}

} // namespace shift_formatters_test
