/*
 * Checks the driver vehicle job record on its own, without a backend: the labels built for
 * display, the reading of kind and status texts, and the mapping of a JSON row to a job. Unknown
 * kind or status texts fall back to a default, while a value of the wrong JSON type in a text
 * column fails the read. The row tests run under a fixed clock, because a row without a creation
 * time is stamped with the current one.
 */
#include "fleet/driver_vehicle_job.h"
#include "fleet/driver_vehicle_job_rows.h"

#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/time/clock.h"

namespace {

// Sets only the fields that a task title is built from; the rest of the job keeps its defaults.
DriverVehicleJob job(DriverVehicleJobKind kind, std::optional<QString> registration,
                     std::optional<QString> jobName = std::nullopt)
{
    DriverVehicleJob j;
    j.kind = kind;
    j.vehicleRegistration = std::move(registration);
    j.jobTypeName = std::move(jobName);
    return j;
}

} // namespace

// A blank text counts the same as a missing one, both for the registration and for the job name. "
// AB12 CDE " is trimmed to give "Clean AB12 CDE", and a registration that is empty or absent gives
// "Clean Vehicle". A job name of two spaces is ignored, so the title goes back to "Run out".
TEST(DriverVehicleJob, TaskTitleNamesTheJobAndTheTrimmedVehicle)
{
    using K = DriverVehicleJobKind;
    struct Case
    {
        const char *name;
        DriverVehicleJob job;
        QString want;
    } cases[] = {
        {"cleaning, padded registration", job(K::cleaning, QStringLiteral("  AB12 CDE ")),
         QStringLiteral("Clean AB12 CDE")},
        {"cleaning, empty registration", job(K::cleaning, QString()),
         QStringLiteral("Clean Vehicle")},
        {"cleaning, no registration", job(K::cleaning, std::nullopt),
         QStringLiteral("Clean Vehicle")},
        {"run-out with a blank job name",
         job(K::runOut, QStringLiteral("AB12"), QStringLiteral("  ")),
         QStringLiteral("Run out \u00B7 AB12")},
        {"run-out without job name", job(K::runOut, std::nullopt),
         QStringLiteral("Run out \u00B7 Vehicle")},
        {"run-out with a job name",
         job(K::runOut, QStringLiteral("AB12"), QStringLiteral(" Airport shuttle ")),
         QStringLiteral("Airport shuttle \u00B7 AB12")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.job.taskTitle(), c.want);
    }
}

// The label is trimmed before it is tested for emptiness, so three spaces fall back to "Driver"
// just as a missing name does.
TEST(DriverVehicleJob, DriverLabelFallsBackToDriver)
{
    DriverVehicleJob j;
    EXPECT_EQ(j.driverLabel(), QStringLiteral("Driver"));
    j.driverDisplayName = QStringLiteral("   ");
    EXPECT_EQ(j.driverLabel(), QStringLiteral("Driver"));
    j.driverDisplayName = QStringLiteral(" Amy Driver ");
    EXPECT_EQ(j.driverLabel(), QStringLiteral("Amy Driver"));
}

// Matching is by exact text, with no folding of case or punctuation, and it never fails. A
// misspelt kind such as "run-out" therefore silently becomes cleaning, and an unknown status such
// as "done" becomes open.
TEST(DriverVehicleJob, OnlyTheExactWireTextsReadAsRunOutCompletedOrCancelled)
{
    EXPECT_EQ(driverVehicleJobKindFromString(QStringLiteral("run_out")),
              DriverVehicleJobKind::runOut);
    for (const char *text : {"RUN_OUT", "run-out", "cleaning", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(driverVehicleJobKindFromString(QString::fromLatin1(text)),
                  DriverVehicleJobKind::cleaning);
    }
    EXPECT_EQ(driverVehicleJobKindFromString(std::nullopt), DriverVehicleJobKind::cleaning);
    EXPECT_EQ(driverVehicleJobStatusFromString(QStringLiteral("completed")),
              DriverVehicleJobStatus::completed);
    EXPECT_EQ(driverVehicleJobStatusFromString(QStringLiteral("cancelled")),
              DriverVehicleJobStatus::cancelled);
    EXPECT_EQ(driverVehicleJobStatusFromString(QStringLiteral("done")),
              DriverVehicleJobStatus::open);
}

// Holds the clock still for the row tests, so that a default creation time can be compared
// exactly.
class DriverVehicleJobRows : public ::testing::Test
{
protected:
    void SetUp() override { platform::Clock::setFixedNow(kNow); }
    // The clock is set through static calls and would stay fixed for later tests in the same
    // process if it were not reset here.
    void TearDown() override { platform::Clock::reset(); }

    const platform::DateTime kNow = platform::DateTime::utc(2025, 3, 5, 9, 30);
};

// The id is the one column given. A numeric id is accepted and turned into text, so 42 reads as
// "42". Missing company, driver and vehicle ids become empty strings, whereas missing readings
// stay without a value.
TEST_F(DriverVehicleJobRows, ARowOfOnlyAnIdIsAnOpenCleaningJobCreatedNow)
{
    const DriverVehicleJob j = SupabaseRowMappers::driverVehicleJobFromRow(Json{{"id", 42}});
    EXPECT_EQ(j.id, QStringLiteral("42"));
    EXPECT_TRUE(j.companyId.isEmpty());
    EXPECT_TRUE(j.driverId.isEmpty());
    EXPECT_TRUE(j.vehicleId.isEmpty());
    EXPECT_EQ(j.kind, DriverVehicleJobKind::cleaning);
    EXPECT_EQ(j.status, DriverVehicleJobStatus::open);
    EXPECT_FALSE(j.startMileage.has_value());
    EXPECT_FALSE(j.startFuelLevel.has_value());
    EXPECT_FALSE(j.createdBy.has_value());
    // With no created_at in the row, the creation time comes from the clock that the fixture has
    // fixed.
    EXPECT_EQ(j.createdAt, kNow);
}

// Numbers may arrive as text, and a reading that makes no sense is dropped instead of failing the
// row: "lots" leaves the end mileage unset, and "3/4" is not a gauge name, so the end fuel level
// is unset too.
TEST_F(DriverVehicleJobRows, ReadsLooseNumbersAndReadingsLeniently)
{
    const DriverVehicleJob j = SupabaseRowMappers::driverVehicleJobFromRow(Json{
        {"id", "j1"},
        {"kind", "run_out"},
        {"status", "done"},
        {"start_mileage", "48210.5"},
        {"end_mileage", "lots"},
        {"start_fuel_level", "threeQuarter"},
        {"end_fuel_level", "3/4"},
        {"start_adblue_level", "na"},
        {"clock_out_extend_minutes", "180"},
        {"clock_out_radius_metres", 90.9},
        {"created_at", "2025-03-04T08:00:00+01:00"},
        {"created_by", 7},
        {"job_type_name", "Airport shuttle"},
    });
    EXPECT_EQ(j.kind, DriverVehicleJobKind::runOut);
    EXPECT_EQ(j.status, DriverVehicleJobStatus::open);
    EXPECT_EQ(j.startMileage, 48210.5);
    EXPECT_FALSE(j.endMileage.has_value());
    EXPECT_EQ(j.startFuelLevel, FuelLevelReading::threeQuarter);
    EXPECT_FALSE(j.endFuelLevel.has_value());
    EXPECT_EQ(j.startAdBlueLevel, AdBlueLevelReading::na);
    EXPECT_EQ(j.clockOutExtendMinutes, 180);
    EXPECT_EQ(j.clockOutRadiusMetres, 90.9);
    // The offset is applied and the result kept in UTC: 08:00 at +01:00 is 07:00 UTC.
    EXPECT_EQ(j.createdAt, platform::DateTime::utc(2025, 3, 4, 7, 0));
    EXPECT_TRUE(j.createdAt.isUtc());
    EXPECT_EQ(j.createdBy, QStringLiteral("7"));
    EXPECT_EQ(j.jobTypeName, QStringLiteral("Airport shuttle"));
    // Extension minutes are whole, and a fraction is cut off rather than rounded: 90.9 gives 90,
    // not 91. The radius above keeps its 90.9.
    EXPECT_EQ(SupabaseRowMappers::driverVehicleJobFromRow(
                  Json{{"id", "j1"}, {"clock_out_extend_minutes", 90.9}})
                  .clockOutExtendMinutes,
              90);
}

// The leniency ends at the JSON type. The number 1 in any of these columns throws, even in kind
// and status, where an unknown text would only have fallen back to a default. The id and
// created_by columns differ, since they take numbers as well.
TEST_F(DriverVehicleJobRows, ATextColumnHoldingAnotherKindFailsTheRead)
{
    for (const char *key : {"kind", "status", "notes", "start_fuel_level", "vehicle_registration",
                            "driver_display_name", "job_type_name"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(SupabaseRowMappers::driverVehicleJobFromRow(Json{{"id", "j1"}, {key, 1}}),
                     platform::TypeError);
    }
}
