/*
 * Runs the source of the plimsorra check against a seeded test backend. The company's requirement,
 * the driver's attendance and the vehicle used on the shift together decide whether the source
 * answers with a route to the vehicle choice or with nothing. The fixture provides vehicle, shift
 * and sign-in; each test then adds the rows its situation needs before it asks. The last test goes
 * through the whole collector instead, to show how this task stands beside those from other
 * sources.
 */
#include "tasks/driver_task_collector.h"

#include <gtest/gtest.h>

#include "platform/time/clock.h"
#include "support/backend/signed_in_backend_fixture.h"

namespace plimsorra_task_source_test {

namespace {

using platform::DateTime;
using testsupport::awaitTask;

// Lies within the shift and after the 09:30 clock-out that clockIn can record, so that clock-out
// is already in the past.
const DateTime kNow = DateTime::utc(2026, 12, 15, 10, 0);
const QString kShift = QStringLiteral("5a000000-0000-4000-8000-000000000001");
const QString kVehicle = QStringLiteral("5b000000-0000-4000-8000-000000000001");

// Amy, signed in as a driver, is on a shift from 08:00 to 16:00 today.
class PlimsorraTaskSourceTest : public testsupport::SignedInBackendFixture
{
protected:
    // The base set-up must come first, because the seeding and Amy's id used here come from it.
    // The time is fixed before the sign-in, so that whatever asks for today gets the day of the
    // shift.
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        platform::Clock::setFixedNow(kNow);
        seed(QStringLiteral("vehicles"),
             Json{{"id", kVehicle},
                  {"company_id", testsupport::kCompany},
                  {"registration", "AB12 CDE"}});
        seed(QStringLiteral("shifts"),
             Json{{"id", kShift},
                  {"company_id", testsupport::kCompany},
                  {"driver_id", amy},
                  {"scheduled_start", "2026-12-15T08:00:00Z"},
                  {"scheduled_end", "2026-12-15T16:00:00Z"}});
        signInAs(UserRole::driver, amy);
    }

    void TearDown() override
    {
        // The fixed time belongs to the process, not to the fixture, and would otherwise carry
        // over into later tests.
        platform::Clock::reset();
        SignedInBackendFixture::TearDown();
    }

    // Clearing the table first leaves exactly one company row, so the method can be called
    // repeatedly, as the loop over the cases does.
    void requireWalkaround(bool required)
    {
        backend().clearTable(QStringLiteral("companies"));
        seed(QStringLiteral("companies"),
             Json{{"id", testsupport::kCompany},
                  {"name", "Alpha Haulage"},
                  {"require_walkaround_for_shift", required}});
    }

    void clockIn(bool out = false)
    {
        Json row{{"shift_id", kShift},
                 {"company_id", testsupport::kCompany},
                 {"driver_id", amy},
                 {"scheduled_start", "2026-12-15T08:00:00Z"},
                 {"scheduled_end", "2026-12-15T16:00:00Z"},
                 {"actual_start", "2026-12-15T07:55:00Z"}};
        // Clocking out at 09:30 ends the attendance although the shift is scheduled until 16:00.
        if (out)
            row["actual_end"] = "2026-12-15T09:30:00Z";
        seed(QStringLiteral("attendance"), row);
    }

    void useVehicle(bool checked)
    {
        Json row{{"company_id", testsupport::kCompany},
                 {"shift_id", kShift},
                 {"driver_id", amy},
                 {"vehicle_id", kVehicle},
                 {"started_at", "2026-12-15T08:05:00Z"}};
        // For an unchecked vehicle the column is left out altogether; one id in the list is enough
        // to count as checked.
        if (checked)
            row["walkaround_check_ids"] = Json::array({"5c000000-0000-4000-8000-000000000001"});
        // The row is seeded without an id, so the id is read back from the stored row. The test of
        // the route needs it for the usageId parameter.
        usageId = platform::json::stringAt(seed(QStringLiteral("shift_vehicle_usage"), row).front(),
                                           "id");
    }

    std::optional<QString> route()
    {
        return awaitTask(DriverTaskSources::overSession().plimsorraCheck());
    }

    QString usageId;
};

} // namespace

// Apart from the flag, the set-up equals that of the next test, which does get a route.
TEST_F(PlimsorraTaskSourceTest, AWorkplaceWithoutTheRequirementNeverAsksForTheCheck)
{
    requireWalkaround(false);
    clockIn();
    EXPECT_EQ(route(), std::nullopt);
}

TEST_F(PlimsorraTaskSourceTest, AClockedInDriverWithoutAVehicleIsSentToChooseOneForTheShift)
{
    requireWalkaround(true);
    clockIn();
    EXPECT_EQ(route(), QStringLiteral("/driver/select-vehicle?shiftId=") + kShift);
}

TEST_F(PlimsorraTaskSourceTest, AnUncheckedVehicleOfTheShiftIsCarriedIntoTheRoute)
{
    requireWalkaround(true);
    clockIn();
    useVehicle(false);
    EXPECT_EQ(route(),
              QStringLiteral("/driver/select-vehicle?shiftId=%1&usageId=%2&usageVehicleId=%3")
                  .arg(kShift, usageId, kVehicle));
}

TEST_F(PlimsorraTaskSourceTest, NoCheckIsAskedOnceDoneOrOutsideTheClockedInTime)
{
    const struct
    {
        const char *name;
        bool clockedIn;
        bool clockedOut;
        bool checkedVehicle;
    } cases[] = {
        {"not clocked in", false, false, false},
        {"clocked out", true, true, false},
        {"the shift's vehicle is checked", true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is set up once per test, not per row. Without clearing, the attendance of
        // the clocked-out row would still be there for the checked vehicle.
        backend().clearTable(QStringLiteral("attendance"));
        backend().clearTable(QStringLiteral("shift_vehicle_usage"));
        requireWalkaround(true);
        if (c.clockedIn)
            clockIn(c.clockedOut);
        if (c.checkedVehicle)
            useVehicle(true);
        EXPECT_EQ(route(), std::nullopt);
    }
}

TEST_F(PlimsorraTaskSourceTest, TheWholeInboxOverTheSessionCarriesOnPastASourceThatFails)
{
    requireWalkaround(true);
    clockIn();
    // Ben gets the same record as Amy. A second compliance entry in the result would mean that
    // another driver's records had slipped in.
    for (const QString &driver : {amy, ben}) {
        seed(QStringLiteral("driver_compliance_records"),
             Json{{"company_id", testsupport::kCompany},
                  {"driver_id", driver},
                  {"compliance_type_id", "5d000000-0000-4000-8000-000000000001"},
                  {"status", "missing"},
                  {"created_by", office}});
    }
    // Makes the announcement source fail while the others can still answer; the collect has to
    // finish with their tasks.
    refuse(QStringLiteral("list_driver_announcements"), QStringLiteral("timeout"),
           QStringLiteral("57014"));
    const QList<DriverTask> tasks = awaitTask(DriverTaskCollector().collect());
    QStringList ids;
    // Keeps the part before the first colon, the kind of source, because the rest of the id
    // depends on the seeded rows.
    for (const DriverTask &task : tasks)
        ids.append(task.id.section(QLatin1Char(':'), 0, 0));
    // Amy's own compliance item only, after today's check: both high, so by title.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("plimsorra"), QStringLiteral("compliance")}));
}

} // namespace plimsorra_task_source_test
