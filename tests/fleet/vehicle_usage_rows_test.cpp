/*
 * Checks how a shift_vehicle_usage row from Supabase becomes a ShiftVehicleUsage, and which gaps
 * in the row are tolerated. Three tests start from one complete JSON row, and two of them then
 * erase or overwrite columns: absent optional values stay empty or take defaults, while an absent
 * id is an error. The last test runs the seeded demo rows of three tables through their mappers.
 */
#include "fleet/vehicle_usage_rows.h"

#include <functional>
#include <gtest/gtest.h>

#include "availability/work_availability_offer_rows.h"
#include "platform/time/clock.h"
#include "rota/rota_week_rows.h"
#include "support/backend/demo_seed_rows.h"
#include "support/expect_error.h"

using testsupport::stateErrorMessage;

using platform::Clock;
using platform::DateTime;
namespace rm = SupabaseRowMappers;

namespace {

// Returned by value, so a test can alter its copy freely. The row mixes forms on purpose: one
// mileage is a number and the other a string, and the list of check ids contains a null.
Json usageRow()
{
    return Json::parse(R"({
        "id": "u1", "company_id": "c1", "shift_id": "s1", "driver_id": "d1", "vehicle_id": "v1",
        "driver_name_snapshot": "Sam Reid", "vehicle_registration_snapshot": "AB12 CDE",
        "started_at": "2025-03-03T09:00:00Z", "ended_at": "2025-03-03T09:00:30Z",
        "start_mileage": 12345, "end_mileage": "12345.5",
        "walkaround_check_ids": ["k1", null, "k2"], "status": "completed",
        "created_at": "2025-03-03T08:59:00Z", "updated_at": "2025-03-03T09:01:00Z"
    })");
}

} // namespace

TEST(ShiftVehicleUsageRows, ReadEveryColumn)
{
    const ShiftVehicleUsage usage = rm::shiftVehicleUsageFromRow(usageRow());
    EXPECT_EQ(usage.id, QStringLiteral("u1"));
    EXPECT_EQ(usage.shiftId, QStringLiteral("s1"));
    EXPECT_EQ(usage.vehicleRegistrationSnapshot, QStringLiteral("AB12 CDE"));
    EXPECT_EQ(usage.startMileage, 12345.0);
    // The column holds the string "12345.5", so the mapper has to convert text as well as numbers.
    EXPECT_EQ(usage.endMileage, 12345.5);
    // The null between k1 and k2 is skipped, not turned into an empty id.
    EXPECT_EQ(usage.walkaroundCheckIds, (QStringList{QStringLiteral("k1"), QStringLiteral("k2")}));
    EXPECT_EQ(usage.status, ShiftVehicleUsageStatus::completed);
    EXPECT_EQ(usage.duration(), std::chrono::seconds(30));
    EXPECT_EQ(usage.createdAt, DateTime::utc(2025, 3, 3, 8, 59));
}

TEST(ShiftVehicleUsageRows, MissingValuesStayAbsentOrTakeDefaults)
{
    const DateTime now = DateTime::utc(2025, 3, 3, 12);
    // A missing started_at takes the current time, so the clock has to be fixed before the row is
    // mapped for the exact comparison below to hold.
    Clock::setFixedNow(now);
    Json row = usageRow();
    row.erase("ended_at");
    row.erase("end_mileage");
    row.erase("driver_name_snapshot");
    row.erase("started_at");
    row["status"] = "Active";
    const ShiftVehicleUsage usage = rm::shiftVehicleUsageFromRow(row);
    EXPECT_EQ(usage.endedAt, std::nullopt);
    EXPECT_EQ(usage.endMileage, std::nullopt);
    // Without an end time there is no duration at all, rather than zero or the time elapsed so
    // far.
    EXPECT_EQ(usage.duration(), std::nullopt);
    EXPECT_EQ(usage.driverNameSnapshot, QString());
    EXPECT_EQ(usage.startedAt, now);
    // "Active" with a capital isn't matched, and the status falls back to completed.
    EXPECT_EQ(usage.status, ShiftVehicleUsageStatus::completed);
}

TEST(ShiftVehicleUsageRows, AnyMissingIdFailsWithTheFiveColumnMessage)
{
    struct Case
    {
        const char *column;
        // A nullptr here means that the column is erased, not set to JSON null; the other cases
        // store "", which must fail in the same way.
        Json value;
    } cases[] = {
        {"id", nullptr},   {"company_id", ""}, {"shift_id", nullptr},
        {"driver_id", ""}, {"vehicle_id", ""}, {"vehicle_id", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        // A fresh row for each case leaves just one id bad at a time.
        Json row = usageRow();
        if (c.value.is_null())
            row.erase(c.column);
        else
            row[c.column] = c.value;
        // The message is the same whichever id is bad, so the trace above is what identifies the
        // column.
        EXPECT_EQ(stateErrorMessage([&] { rm::shiftVehicleUsageFromRow(row); }),
                  QStringLiteral(
                      "ShiftVehicleUsage id/company_id/shift_id/driver_id/vehicle_id is missing."));
    }
}

namespace {

// The rows the demo's seed lays, as the local backend serves them to the app: every one reads.
TEST(VehicleUsageRecordedRows, EveryRowTheDemoSeedLaysReads)
{
    // Each reader discards the object it maps, so what counts is that the mapping completes, not
    // which values it yields.
    const struct
    {
        const char *table;
        std::function<void(const Json &)> read;
    } tables[] = {
        {"shift_vehicle_usage",
         [](const Json &row) { SupabaseRowMappers::shiftVehicleUsageFromRow(row); }},
        {"rota_weeks", [](const Json &row) { SupabaseRowMappers::rotaWeekFromRow(row); }},
        {"work_availability_offers",
         [](const Json &row) { SupabaseRowMappers::workAvailabilityOfferFromRow(row); }},
    };
    for (const auto &t : tables) {
        SCOPED_TRACE(t.table);
        testsupport::expectEveryDemoRowReads(QString::fromLatin1(t.table), t.read);
    }
}

} // namespace
