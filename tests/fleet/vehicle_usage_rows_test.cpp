#include "fleet/vehicle_usage_rows.h"

#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "support/backend/demo_seed_rows.h"
#include "support/expect_error.h"
#include "time/company_clock.h"

using testsupport::stateErrorMessage;

using platform::Clock;
using platform::DateTime;
namespace rm = SupabaseRowMappers;

namespace {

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

Json offerRow()
{
    return Json::parse(R"({
        "id": "o1", "company_id": "c1", "driver_id": "d1",
        "start_at": "2025-03-08T00:00:00Z", "end_at": "2025-03-09T23:59:59Z",
        "notes": "Weekend", "status": "submitted", "kind": "available",
        "created_at": "2025-03-01T10:00:00Z", "updated_at": "2025-03-01T10:00:00Z"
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
    EXPECT_EQ(usage.endMileage, 12345.5);
    EXPECT_EQ(usage.walkaroundCheckIds, (QStringList{QStringLiteral("k1"), QStringLiteral("k2")}));
    EXPECT_EQ(usage.status, ShiftVehicleUsageStatus::completed);
    EXPECT_EQ(usage.duration(), std::chrono::seconds(30));
    EXPECT_EQ(usage.createdAt, DateTime::utc(2025, 3, 3, 8, 59));
}

TEST(ShiftVehicleUsageRows, MissingValuesStayAbsentOrTakeDefaults)
{
    const DateTime now = DateTime::utc(2025, 3, 3, 12);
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
    EXPECT_EQ(usage.duration(), std::nullopt);
    EXPECT_EQ(usage.driverNameSnapshot, QString());
    EXPECT_EQ(usage.startedAt, now);
    EXPECT_EQ(usage.status, ShiftVehicleUsageStatus::completed);
}

TEST(ShiftVehicleUsageRows, AnyMissingIdFailsWithTheFiveColumnMessage)
{
    struct Case
    {
        const char *column;
        Json value;
    } cases[] = {
        {"id", nullptr},   {"company_id", ""}, {"shift_id", nullptr},
        {"driver_id", ""}, {"vehicle_id", ""}, {"vehicle_id", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        Json row = usageRow();
        if (c.value.is_null())
            row.erase(c.column);
        else
            row[c.column] = c.value;
        EXPECT_EQ(stateErrorMessage([&] { rm::shiftVehicleUsageFromRow(row); }),
                  QStringLiteral(
                      "ShiftVehicleUsage id/company_id/shift_id/driver_id/vehicle_id is missing."));
    }
}

TEST(RotaWeekRows, WeekStartIsTheWrittenDateAtUtcMidnight)
{
    const DateTime now = DateTime::utc(2025, 3, 5, 15, 45, 10);
    Clock::setFixedNow(now);
    // A device zone far from UTC must not move the date.
    Clock::setDeviceTimeZone(QTimeZone(QByteArrayLiteral("Pacific/Auckland")));
    struct Case
    {
        const char *name;
        Json value;
        DateTime want;
    } cases[] = {
        {"a date", "2025-03-03", DateTime::utc(2025, 3, 3)},
        {"a date-time without offset keeps its date", "2025-03-03T23:30:00",
         DateTime::utc(2025, 3, 3)},
        {"a date-time with offset takes the UTC date", "2025-03-02T23:30:00-02:00",
         DateTime::utc(2025, 3, 3)},
        {"missing reads now, not a midnight", nullptr, now},
        {"unreadable reads now", "next monday", now},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json row = Json::parse(R"({"id": "w1", "company_id": "c1"})");
        row["week_start_date"] = c.value;
        const RotaWeek week = rm::rotaWeekFromRow(row);
        EXPECT_EQ(week.weekStartDate, c.want);
        EXPECT_TRUE(week.weekStartDate.isUtc());
    }
}

TEST(RotaWeekRows, PublishedFollowsTheLenientBooleanRule)
{
    struct Case
    {
        const char *name;
        Json value;
        bool want;
    } cases[] = {
        {"t", "t", true},      {"1", 1, true},    {"true", true, true},
        {"yes", "yes", false}, {"0", "0", false}, {"absent", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json row = Json::parse(R"({"id": "w1", "company_id": "c1", "week_start_date": "2025-03-03",
                                   "published_at": "2025-03-01T10:00:00Z",
                                   "created_at": "2025-02-28T10:00:00Z"})");
        row["published"] = c.value;
        const RotaWeek week = rm::rotaWeekFromRow(row);
        EXPECT_EQ(week.published, c.want);
        EXPECT_EQ(week.createdAt, DateTime::utc(2025, 2, 28, 10));
    }
}

TEST(RotaWeekRows, MissingIdsFail)
{
    EXPECT_EQ(stateErrorMessage([] { rm::rotaWeekFromRow(Json::parse(R"({"id": "w1"})")); }),
              QStringLiteral("RotaWeek id/company_id is missing."));
}

TEST(WorkAvailabilityOfferRows, ReadAnOffer)
{
    const WorkAvailabilityOffer offer = rm::workAvailabilityOfferFromRow(offerRow());
    EXPECT_EQ(offer.id, QStringLiteral("o1"));
    EXPECT_EQ(offer.startAt, DateTime::utc(2025, 3, 8));
    EXPECT_TRUE(offer.allDay);
    EXPECT_EQ(offer.notes, QStringLiteral("Weekend"));
    EXPECT_EQ(offer.status, WorkAvailabilityOfferStatus::submitted);
    EXPECT_EQ(offer.kind, WorkAvailabilityKind::available);
    EXPECT_EQ(offer.driverName, std::nullopt);
}

TEST(WorkAvailabilityOfferRows, StatusAndKindMatchExactly)
{
    Json row = offerRow();
    row["kind"] = "Unavailable";
    row["status"] = "cancelled";
    row["driver_name"] = "Sam Reid";
    row["all_day"] = false;
    WorkAvailabilityOffer offer = rm::workAvailabilityOfferFromRow(row);
    EXPECT_EQ(offer.kind, WorkAvailabilityKind::available);
    EXPECT_EQ(offer.status, WorkAvailabilityOfferStatus::submitted);
    EXPECT_EQ(offer.driverName, QStringLiteral("Sam Reid"));
    EXPECT_FALSE(offer.allDay);

    row["kind"] = "unavailable";
    row["status"] = "withdrawn";
    offer = rm::workAvailabilityOfferFromRow(row);
    EXPECT_EQ(offer.kind, WorkAvailabilityKind::unavailable);
    EXPECT_EQ(offer.status, WorkAvailabilityOfferStatus::withdrawn);
}

TEST(WorkAvailabilityOfferRows, AllDayMustBeABoolean)
{
    Json row = offerRow();
    row["all_day"] = "false";
    EXPECT_THROW(rm::workAvailabilityOfferFromRow(row), platform::TypeError);
}

TEST(WorkAvailabilityOfferRows, IdsAreCheckedOneAtATime)
{
    struct Case
    {
        const char *name;
        QStringList erased;
        QString want;
    } cases[] = {
        {"id first", {"id", "driver_id"}, QStringLiteral("Work availability offer id is missing.")},
        {"then company",
         {"company_id", "driver_id"},
         QStringLiteral("Work availability offer company_id is missing.")},
        {"then driver",
         {"driver_id"},
         QStringLiteral("Work availability offer driver_id is missing.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json row = offerRow();
        for (const QString &column : c.erased)
            row[column.toStdString()] = "";
        EXPECT_EQ(stateErrorMessage([&] { rm::workAvailabilityOfferFromRow(row); }), c.want);
    }
}

TEST(RotaWeekRows, WeekStartIsTheMondayOfTheCompanyWeek)
{
    const CompanyClock london = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    struct Case
    {
        const char *name;
        const char *weekStart;
        DateTime wantMidnight; // company-local midnight, as an instant
    } cases[] = {
        {"a winter week starts at midnight GMT", "2025-01-06", DateTime::utc(2025, 1, 6)},
        {"a summer week starts at 23:00 UTC on the Sunday", "2025-03-31",
         DateTime::utc(2025, 3, 30, 23)},
        {"the week after the clocks go back starts at midnight GMT", "2025-10-27",
         DateTime::utc(2025, 10, 27)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json row = Json::parse(R"({"id": "w1", "company_id": "c1"})");
        row["week_start_date"] = c.weekStart;
        const RotaWeek week = rm::rotaWeekFromRow(row);
        EXPECT_EQ(week.weekStartDate.weekday(), 1);
        const CompanyDateTime midnight = london.combineLocal(week.weekStartDate, 0, 0);
        EXPECT_EQ(midnight.instant(), c.wantMidnight);
        EXPECT_EQ(london.dateKey(midnight), QString::fromLatin1(c.weekStart));
        EXPECT_EQ(london.mondayOfWeek(midnight.instant().addDays(3)), midnight);
    }
}

namespace {

// The rows the demo's seed lays, as the local backend serves them to the app: every one reads.
TEST(VehicleUsageRecordedRows, EveryRowTheDemoSeedLaysReads)
{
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
