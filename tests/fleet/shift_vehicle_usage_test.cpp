/*
 * Pins down the plain value behaviour of a shift vehicle usage and its exception, with no backend
 * involved: how status text is read, how a duration is derived from two times, and how the
 * exception presents itself through its base type.
 */
#include "fleet/shift_vehicle_usage.h"
#include "fleet/shift_vehicle_usage_exception.h"

#include <gtest/gtest.h>

using platform::DateTime;

// Matching is case-sensitive, so "Active" is as unknown as "in_progress". Unknown or absent text
// reads as completed, which keeps it from being taken for an open usage.
TEST(ShiftVehicleUsage, StatusReadsExactNamesAndOtherwiseCompleted)
{
    EXPECT_EQ(shiftVehicleUsageStatusFromString(QStringLiteral("active")),
              ShiftVehicleUsageStatus::active);
    EXPECT_EQ(shiftVehicleUsageStatusFromString(QStringLiteral("cancelled")),
              ShiftVehicleUsageStatus::cancelled);
    EXPECT_EQ(shiftVehicleUsageStatusFromString(QStringLiteral("Active")),
              ShiftVehicleUsageStatus::completed);
    EXPECT_EQ(shiftVehicleUsageStatusFromString(QStringLiteral("in_progress")),
              ShiftVehicleUsageStatus::completed);
    EXPECT_EQ(shiftVehicleUsageStatusFromString(std::nullopt), ShiftVehicleUsageStatus::completed);
    EXPECT_EQ(shiftVehicleUsageStatusWireValue(ShiftVehicleUsageStatus::active),
              QStringLiteral("active"));
}

TEST(ShiftVehicleUsage, DurationRunsFromStartToEndUnrounded)
{
    ShiftVehicleUsage usage;
    usage.startedAt = DateTime::utc(2025, 3, 3, 9, 0, 0);
    usage.status = ShiftVehicleUsageStatus::completed;
    // The end time decides, not the status: a completed usage without one has no duration.
    EXPECT_EQ(usage.duration(), std::nullopt);

    usage.endedAt = DateTime::utc(2025, 3, 3, 9, 0, 30);
    EXPECT_EQ(usage.duration(), std::chrono::seconds(30));

    // An end before the start gives a negative duration, 08:59 minus 09:00 being -60 seconds; it
    // is neither clamped to zero nor dropped.
    usage.endedAt = DateTime::utc(2025, 3, 3, 8, 59, 0);
    EXPECT_EQ(usage.duration(), std::chrono::seconds(-60));
}

TEST(ShiftVehicleUsageException, IsADomainExceptionNamedAfterItsType)
{
    try {
        throw ShiftVehicleUsageException(QStringLiteral("This vehicle is already in use."));
    } catch (const platform::DomainException &e) {
        EXPECT_EQ(e.typeName(), QStringLiteral("ShiftVehicleUsageException"));
        EXPECT_EQ(e.message(), QStringLiteral("This vehicle is already in use."));
        EXPECT_EQ(platform::textFormOf(e),
                  QStringLiteral("ShiftVehicleUsageException: This vehicle is already in use."));
    }
}
