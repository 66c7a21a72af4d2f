#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "fleet/driver_vehicle_job_service.h"
#include "fleet/fleet_usage_service.h"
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
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        const Json vehicle = seed(QStringLiteral("vehicles"),
                                  Json{{"company_id", kCompany}, {"registration", "AB12 CDE"}});
        vehicleId = platform::json::stringAt(vehicle.front(), "id");
        usage = std::make_unique<FleetUsageService>(RepositoryFactory::fleetUsage(), preferences);
    }

    QString vehicleId;
    std::unique_ptr<FleetUsageService> usage;
};

TEST_F(FleetFunctionsTest, AJobAllocatedByTheOfficeIsCarriedOutByItsDriver)
{
    DriverVehicleJobService jobs;
    DriverVehicleJobAllocation allocation;
    allocation.driverId = amy;
    allocation.vehicleId = vehicleId;
    allocation.kind = DriverVehicleJobKind::runOut;
    allocation.clockOutExtendMinutes = 30;
    const DriverVehicleJob allocated = awaitTask(jobs.allocateJob(allocation));
    EXPECT_EQ(allocated.clockOutExtendMinutes, 30);

    signInAs(UserRole::driver, ben);
    EXPECT_TRUE(awaitTask(jobs.listMyOpenJobs()).isEmpty());
    signInAs(UserRole::driver, amy);
    ASSERT_EQ(awaitTask(jobs.listMyOpenJobs()).size(), 1);
    awaitTask(jobs.startRunOut(allocated.id, 1200, FuelLevelReading::half));
    const DriverVehicleJob done = awaitTask(jobs.completeJob(allocated.id, std::nullopt, 1260.5));
    EXPECT_EQ(done.status, DriverVehicleJobStatus::completed);
    EXPECT_EQ(done.startFuelLevel, FuelLevelReading::half);
    EXPECT_TRUE(awaitTask(jobs.listMyOpenJobs()).isEmpty());
}

TEST_F(FleetFunctionsTest, AReadingBelowTheLastNeedsTheDriversConfirmation)
{
    signInAs(UserRole::driver, amy);
    awaitTask(usage->recordMileage(vehicleId, 1200, MileageHistorySource::usageStart, false));
    const MileageValidationResult lower = awaitTask(usage->validateMileage(vehicleId, 1100));
    EXPECT_FALSE(lower.isValid);
    EXPECT_EQ(lower.previousMileage, 1200);
    EXPECT_THROW(
        awaitTask(usage->recordMileage(vehicleId, 1100, MileageHistorySource::usageEnd, false)),
        platform::StateError);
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
    const MileageValidationResult next = awaitTask(usage->validateMileage(lorryId, 1100));
    EXPECT_FALSE(next.requiresOverride);
    EXPECT_EQ(next.previousMileage, 1000);
}

} // namespace
