/*
 * Runs the fleet services against the functions of the local backend, with no prepared answers, so
 * each test follows real state from one call to the next. Rows are seeded first, the session is
 * switched between office and drivers, and the effect of a call is read back through another
 * service call. The tests cover the life of an allocated job, the rule for the previous mileage
 * reading, and what keeps a vehicle off the road. Order matters within a test, because every
 * recorded reading changes what the next one is compared with.
 */
#include <QDate>
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "fleet/driver_vehicle_job_service.h"
#include "fleet/fleet_usage_service.h"
#include "fleet/shift_vehicle_usage_service.h"
#include "maintenance/maintenance_service.h"
#include "platform/errors/errors.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace {

using testsupport::awaitTask;
using testsupport::kCompany;

// The local backend's own fleet functions, as the demo runs them.
class FleetFunctionsTest : public testsupport::SignedInBackendFixture
{
protected:
    // The base set-up has to run first, since the seeding and the service below rely on what the
    // fixture prepares.
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        const Json vehicle = seed(QStringLiteral("vehicles"),
                                  Json{{"company_id", kCompany}, {"registration", "AB12 CDE"}});
        // Seeding answers with a list of the stored rows, and the id of the first is kept, as the
        // tests need it to refer to the vehicle.
        vehicleId = platform::json::stringAt(vehicle.front(), "id");
        usage = std::make_unique<FleetUsageService>(RepositoryFactory::fleetUsage(), preferences);
    }

    QString vehicleId;
    std::unique_ptr<FleetUsageService> usage;
};

// Follows one job through both roles: allocated in the session the fixture starts with, hidden
// from a driver it does not belong to, then started and completed by its own driver.
TEST_F(FleetFunctionsTest, AJobAllocatedByTheOfficeIsCarriedOutByItsDriver)
{
    DriverVehicleJobService jobs;
    DriverVehicleJobAllocation allocation;
    allocation.driverId = amy;
    allocation.vehicleId = vehicleId;
    allocation.kind = DriverVehicleJobKind::runOut;
    allocation.clockOutExtendMinutes = 30;
    const DriverVehicleJob allocated = awaitTask(jobs.allocateJob(allocation));
    // The extension minutes are read from the returned job, so this shows that the clock-out cover
    // was stored along with the allocation.
    EXPECT_EQ(allocated.clockOutExtendMinutes, 30);

    // The other driver is tried while the job is still open, so the empty list can only come from
    // the job belonging to someone else.
    signInAs(UserRole::driver, ben);
    EXPECT_TRUE(awaitTask(jobs.listMyOpenJobs()).isEmpty());
    signInAs(UserRole::driver, amy);
    ASSERT_EQ(awaitTask(jobs.listMyOpenJobs()).size(), 1);
    awaitTask(jobs.startRunOut(allocated.id, 1200, FuelLevelReading::half));
    // The missing argument before the mileage is passed as an empty optional; 1260.5 is above the
    // starting 1200.
    const DriverVehicleJob done = awaitTask(jobs.completeJob(allocated.id, std::nullopt, 1260.5));
    EXPECT_EQ(done.status, DriverVehicleJobStatus::completed);
    EXPECT_EQ(done.startFuelLevel, FuelLevelReading::half);
    // Completing the job takes it out of the open list without any further call.
    EXPECT_TRUE(awaitTask(jobs.listMyOpenJobs()).isEmpty());
}

TEST_F(FleetFunctionsTest, AReadingBelowTheLastNeedsTheDriversConfirmation)
{
    signInAs(UserRole::driver, amy);
    // Gives the vehicle its first reading; without it there would be nothing for 1100 to fall
    // below.
    awaitTask(usage->recordMileage(vehicleId, 1200, MileageHistorySource::usageStart, false));
    // Validating only reports. The lower reading comes back as not valid, together with the 1200
    // it was compared with, and nothing is thrown.
    const MileageValidationResult lower = awaitTask(usage->validateMileage(vehicleId, 1100));
    EXPECT_FALSE(lower.isValid);
    EXPECT_EQ(lower.previousMileage, 1200);
    // Recording enforces the same rule: 1100 after 1200 is refused while the confirmation flag is
    // false.
    EXPECT_THROW(
        awaitTask(usage->recordMileage(vehicleId, 1100, MileageHistorySource::usageEnd, false)),
        platform::StateError);
    // The same reading is accepted once it is confirmed and given a reason, and the entry is
    // marked as an override.
    const VehicleMileageHistoryEntry overridden = awaitTask(usage->recordMileage(
        vehicleId, 1100, MileageHistorySource::override, true, QStringLiteral("Clock replaced")));
    EXPECT_TRUE(overridden.isOverride);
}

TEST_F(FleetFunctionsTest, TheVehiclesRecordedMileageIsThePreviousReadingUntilAnotherIsTaken)
{
    // A lorry that joined the fleet at 268,341 miles and has no reading of its own yet.
    const Json lorry = seed(
        QStringLiteral("vehicles"),
        Json{{"company_id", kCompany}, {"registration", "SF22 KTR"}, {"latest_mileage", 268341}});
    const QString lorryId = platform::json::stringAt(lorry.front(), "id");
    signInAs(UserRole::driver, amy);
    // The comparison is strict: 268341 after 268341 is not lower and needs no override. Validating
    // stores nothing, so each case is still measured against the vehicle's own mileage.
    const struct
    {
        const char *name;
        double reading;
        bool lower;
    } cases[] = {
        {"a slip of three digits", 1000, true},
        {"the same reading", 268341, false},
        {"a later one", 268400.5, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const MileageValidationResult result
            = awaitTask(usage->validateMileage(lorryId, row.reading));
        EXPECT_EQ(result.requiresOverride, row.lower);
        EXPECT_EQ(result.isValid, !row.lower);
        EXPECT_EQ(result.previousMileage, 268341);
    }
    EXPECT_THROW(
        awaitTask(usage->recordMileage(lorryId, 1000, MileageHistorySource::usageEnd, false)),
        platform::StateError);

    // An odometer replaced: the reading taken under the override is the one the next is
    // measured against.
    awaitTask(usage->recordMileage(lorryId, 1000, MileageHistorySource::override, true,
                                   QStringLiteral("Odometer replaced")));
    // 1100 is far below the original 268341 and yet needs no override, since the check uses the
    // reading taken last and not the highest one ever seen.
    const MileageValidationResult next = awaitTask(usage->validateMileage(lorryId, 1100));
    EXPECT_FALSE(next.requiresOverride);
    EXPECT_EQ(next.previousMileage, 1000);
}

TEST_F(FleetFunctionsTest, AReadingTakenOnTheRoadIsThePreviousReadingOfTheNextCheck)
{
    // A tractor unit at 412,806 miles goes out on a run-out and comes back at 412,851; a use of
    // it then ends at 412,900, and a later slip below that moves nothing.
    const Json unit = seed(
        QStringLiteral("vehicles"),
        Json{{"company_id", kCompany}, {"registration", "SF71 HGV"}, {"latest_mileage", 412806}});
    const QString unitId = platform::json::stringAt(unit.front(), "id");
    const Json shift = seed(QStringLiteral("shifts"),
                            Json{{"company_id", kCompany},
                                 {"driver_id", amy},
                                 {"scheduled_start", "2026-12-17T08:00:00Z"},
                                 {"scheduled_end", "2026-12-17T16:00:00Z"}});
    // Opens a new active use on each call, so that every ending below has a use of its own to
    // close.
    const auto openUse = [&] {
        const Json use = seed(QStringLiteral("shift_vehicle_usage"),
                              Json{{"company_id", kCompany},
                                   {"shift_id", platform::json::stringAt(shift.front(), "id")},
                                   {"driver_id", amy},
                                   {"vehicle_id", unitId},
                                   {"status", "active"},
                                   {"started_at", "2026-12-17T09:00:00Z"}});
        return platform::json::stringAt(use.front(), "id");
    };
    // Reads the current previous mileage by validating a reading of 1. Validation records nothing,
    // so asking does not disturb the sequence being tested.
    const auto previous
        = [&] { return awaitTask(usage->validateMileage(unitId, 1)).previousMileage; };
    DriverVehicleJobService jobs;
    DriverVehicleJobAllocation allocation;
    allocation.driverId = amy;
    allocation.vehicleId = unitId;
    allocation.kind = DriverVehicleJobKind::runOut;
    const DriverVehicleJob allocated = awaitTask(jobs.allocateJob(allocation));
    signInAs(UserRole::driver, amy);

    // Starting a run-out is itself a reading: the previous mileage moves from 412806 to 412830
    // before the job is finished, and completing it moves it on to 412851.
    awaitTask(jobs.startRunOut(allocated.id, 412830, FuelLevelReading::half));
    EXPECT_EQ(previous(), 412830);
    awaitTask(jobs.completeJob(allocated.id, std::nullopt, 412851));
    EXPECT_EQ(previous(), 412851);

    ShiftVehicleUsageService usages;
    awaitTask(usages.endUsage(openUse(), 412900.5));
    EXPECT_EQ(previous(), 412900.5);
    // Ending a use with a lower reading is accepted without an error, but 412000 does not replace
    // 412900.5. This differs from recording a mileage directly, where an unconfirmed lower reading
    // is refused.
    awaitTask(usages.endUsage(openUse(), 412000));
    EXPECT_EQ(previous(), 412900.5);
}

TEST_F(FleetFunctionsTest, AVehicleMayBeDrivenOnlyWhenNothingKeepsItOffTheRoad)
{
    // The backend's clock reads its own day: the cases are laid around it.
    const QDate today = backend().now().toUTC().date();
    const auto iso = [](const QDate &day) { return day.toString(Qt::ISODate); };
    const auto vehicle = [&](const char *registration, const char *status, const QDate &mot) {
        const Json row = seed(QStringLiteral("vehicles"),
                              Json{{"company_id", kCompany},
                                   {"registration", registration},
                                   {"operational_status", status},
                                   {"mot_expiry", iso(mot)}});
        return platform::json::stringAt(row.front(), "id");
    };
    // Except in the two MOT cases, the expiry lies three months ahead, so each vehicle has at most
    // one thing that could block it.
    const QString fit = vehicle("SF70 ART", "available", today.addMonths(3));
    const QString restricted = vehicle("SF19 RGD", "restricted", today.addMonths(3));
    const QString offRoad = vehicle("SF21 EVN", "outOfService", today.addMonths(3));
    const QString motGone = vehicle("SF68 TRL", "available", today.addDays(-1));
    const QString motToday = vehicle("SF23 VAN", "available", today);
    const QString overdue = vehicle("SF22 KTR", "available", today.addMonths(3));
    const QString marked = vehicle("SF72 MAN", "available", today.addMonths(3));
    // Every schedule is of the MOT type but stands apart from the expiry date on the vehicle; the
    // two are varied independently.
    const auto schedule = [&](const QString &vehicleId, const QDate &due, const Json &detail) {
        seed(QStringLiteral("vehicle_maintenance_items"),
             Json{{"company_id", kCompany},
                  {"vehicle_id", vehicleId},
                  {"created_by", office},
                  {"schedule_type", "mot"},
                  {"title", "MOT"},
                  {"next_due_date", iso(due)},
                  {"status_detail", detail}});
    };
    // The vehicle that is fit also has a schedule, due in two months, which shows that merely
    // having one does not block use.
    schedule(fit, today.addMonths(2), Json());
    schedule(overdue, today.addDays(-3), Json());
    // This due date is still two months away, so only the text of the status detail can cause the
    // block.
    schedule(marked, today.addMonths(2), "Blocking: brake test failed");
    signInAs(UserRole::driver, amy);
    MaintenanceService maintenance;
    using S = EffectiveVehicleStatus;
    // The edge lies between yesterday and today: an MOT still counts on its last day and blocks
    // from the day after. A restricted vehicle is reported as available and does not block.
    const struct
    {
        const char *name;
        QString vehicleId;
        S status;
        bool blocks;
    } cases[] = {
        {"fit to drive", fit, S::available, false},
        {"restricted, which the driver confirms", restricted, S::available, false},
        {"out of service", offRoad, S::offRoad, true},
        {"an MOT that ran out yesterday", motGone, S::complianceBlocked, true},
        {"an MOT that runs out today", motToday, S::available, false},
        {"an overdue schedule", overdue, S::scheduledMaintenance, true},
        {"a schedule marked blocking", marked, S::scheduledMaintenance, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const VehicleEffectiveStatus status
            = awaitTask(maintenance.getVehicleEffectiveStatus(c.vehicleId));
        EXPECT_EQ(status.status, c.status);
        EXPECT_EQ(status.blocksUse, c.blocks);
        // A message for the driver must be there exactly when use is blocked, so a vehicle that
        // may be driven carries none.
        EXPECT_EQ(status.driverMessage.has_value(), c.blocks);
    }
}

} // namespace
