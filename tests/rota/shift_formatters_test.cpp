/*
 * Checks the texts shown for shifts and attendance: times, standby, depot, break, vehicle and
 * non-working time. The formatters take a CompanyClock and print UTC instants in its zone, so the
 * device's own zone must not show through. Some of them answer nullopt when there is nothing to
 * show, while others put a fixed wording in its place, and the tests cover both kinds.
 */
#include "rota/shift_formatters.h"

#include <gtest/gtest.h>

#include "platform/time/clock.h"

namespace shift_formatters_test {

using platform::DateTime;

TEST(ShiftFormatters, ScheduleDepotAndVehicleReadTheSameInEveryZone)
{
    const CompanyClock london = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    Shift timed;
    timed.scheduledStart = DateTime::utc(2025, 7, 1, 5); // 06:00 BST
    timed.scheduledEnd = DateTime::utc(2025, 7, 1, 13);
    // A depot name made of blanks has to count as no depot, not as an empty label.
    timed.depotNameSnapshot = QStringLiteral("   ");
    // Copies the timed shift, so the standby shifts still carry 06:00 to 14:00. Their labels below
    // show that the kind takes precedence over the times and the separator.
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
    // The dash comes out although this shift has the depot name Dock: for a standby shift the
    // fallback label does not use the snapshot.
    EXPECT_EQ(ShiftFormatters::depotLabelOrFallback(standby), QStringLiteral("—"));
    EXPECT_EQ(ShiftFormatters::breakLabel(0), QStringLiteral("No break"));
    EXPECT_EQ(ShiftFormatters::breakLabel(45), QStringLiteral("45 min break"));

    Shift fixed = timed;
    fixed.vehicleAssignmentMode = VehicleAssignmentMode::fixed;
    fixed.assignedVehicleIds = {QStringLiteral("v-9")};
    // The second argument maps vehicle ids to registrations. An id missing from it is shown as it
    // is, so the label still identifies the vehicle.
    EXPECT_EQ(ShiftFormatters::vehicleDisplay(fixed, {}), QStringLiteral("v-9"));
    EXPECT_EQ(ShiftFormatters::vehicleDisplay(
                  fixed, {{QStringLiteral("v-9"), QStringLiteral("AB12 CDE")}}),
              QStringLiteral("AB12 CDE"));
    EXPECT_EQ(ShiftFormatters::vehicleDisplay(timed, {}), std::nullopt);

    // Passing the shift along lets its standby kind replace the attendance wording. The same
    // status without a shift reads Missed.
    EXPECT_EQ(AttendanceFormatters::statusLabel(AttendanceStatus::missed, standby),
              QStringLiteral("Standby"));
    EXPECT_EQ(AttendanceFormatters::statusLabel(AttendanceStatus::missed),
              QStringLiteral("Missed"));
    EXPECT_EQ(AttendanceFormatters::statusLabel(AttendanceStatus::expected),
              QStringLiteral("Not started"));
}

TEST(ShiftFormatters, NonWorkingWindowsAndSeparatorsReadAlikeWhateverTheDeviceZone)
{
    // New York is five hours behind London in December, so a label that used the device zone would
    // start at 01:00 instead of 06:00.
    platform::Clock::setDeviceTimeZone(QTimeZone(QByteArrayLiteral("America/New_York")));
    const CompanyClock london = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    Shift shift;
    shift.scheduledStart = DateTime::utc(2025, 12, 1, 6);
    shift.scheduledEnd = DateTime::utc(2025, 12, 1, 14);
    // Has a start but no end for the non-working time. Both values are needed before a window is
    // shown.
    Shift startOnly = shift;
    startOnly.nonWorkingStart = DateTime::utc(2025, 12, 1, 10);
    Shift window = startOnly;
    window.nonWorkingEnd = DateTime::utc(2025, 12, 1, 10, 30);
    // The labels are computed while this array is being built, so the device zone has to be set
    // before it.
    const struct
    {
        const char *name;
        QString got;
        std::optional<QString> expected;
    } cases[] = {
        {"em dash separator", ShiftFormatters::scheduleLabel(shift, london, QStringLiteral(" — ")),
         QStringLiteral("06:00 — 14:00")},
        {"only a start: no window", ShiftFormatters::nonWorkingLabel(startOnly, london),
         QStringLiteral("No non-working time")},
        {"a window", ShiftFormatters::nonWorkingLabel(window, london),
         QStringLiteral("10:00–10:30")},
        {"the rota's wording", ShiftFormatters::rotaNonWorkingLabel(window, london).value_or("-"),
         QStringLiteral("Non working 10:00–10:30")},
    };
    for (const auto &row : cases)
        EXPECT_EQ(row.got, row.expected) << row.name;
    // The rota's variant answers nothing for an incomplete window, where nonWorkingLabel above
    // gives a sentence.
    EXPECT_EQ(ShiftFormatters::rotaNonWorkingLabel(startOnly, london), std::nullopt);
    // The device zone is shared by the whole process and would otherwise carry over into tests
    // that run later.
    platform::Clock::reset();
}

} // namespace shift_formatters_test
