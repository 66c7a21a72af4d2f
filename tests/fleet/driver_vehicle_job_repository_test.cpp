/*
 * Checks how driver vehicle jobs cross the boundary to the backend: which functions are called,
 * with which parameters, and how the answers become jobs or errors. Each case sets an answer or a
 * refusal under a function name, awaits the call, then compares the request that was sent.
 * Requests are mostly compared as whole JSON objects, so a dropped null or an extra parameter
 * fails just as a wrong value does. An answer stays in force for later calls in the same test,
 * even after the request log is cleared.
 */
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "fleet/driver_vehicle_job_service.h"
#include "fleet/supabase_driver_vehicle_job_repository.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace {

using testsupport::awaitTask;

// The driver id defaults to a fixed text; the open-jobs case passes real user ids instead, because
// there the owner decides which rows are kept.
Json jobRow(const char *id, const QString &driverId = QStringLiteral("d1"))
{
    return Json{{"id", id},
                {"company_id", testsupport::kCompany},
                {"driver_id", driverId},
                {"vehicle_id", "v1"},
                {"kind", "run_out"},
                {"status", "open"}};
}

class DriverVehicleJobRepositoryTest : public testsupport::SignedInBackendFixture
{
protected:
    std::unique_ptr<DriverVehicleJobRepository> repository
        = RepositoryFactory::driverVehicleJobs(CompanyScope());
};

// An answer that is neither a list nor an object counts as no jobs, and an object is read as its
// values with the keys dropped.
TEST(DriverVehicleJobList, NullListAndObjectAnswersFollowTheJobListRule)
{
    const struct
    {
        const char *name;
        Json answer;
        QStringList ids;
    } cases[] = {
        {"null", Json(), {}},
        {"a number", Json(3), {}},
        {"an empty list", Json::array(), {}},
        {"a list", Json::array({jobRow("j1"), jobRow("j2")}), {"j1", "j2"}},
        {"an object of jobs",
         Json{{"first", jobRow("j1")}, {"second", jobRow("j2")}},
         {"j1", "j2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList ids;
        for (const DriverVehicleJob &job :
             SupabaseDriverVehicleJobRepository::_jobsFromRpc(c.answer))
            ids.append(job.id);
        EXPECT_EQ(ids, c.ids);
    }
    // Inside a list the rule is stricter: the stray 1 fails the whole read, so the good row before
    // it is not returned either.
    testsupport::expectStateError(
        [] {
            SupabaseDriverVehicleJobRepository::_jobsFromRpc(Json::array({jobRow("j1"), 1}));
        },
        "Driver job response was empty.");
}

TEST_F(DriverVehicleJobRepositoryTest, AllocationWithoutCoverIsOneCallAndWithAZoneTwo)
{
    answer(QStringLiteral("allocate_driver_vehicle_job"), jobRow("j1"));
    answer(QStringLiteral("set_driver_vehicle_job_clock_out"), jobRow("j1"));
    DriverVehicleJobAllocation allocation;
    allocation.driverId = amy;
    allocation.vehicleId = QStringLiteral("v1");
    allocation.kind = DriverVehicleJobKind::runOut;
    awaitTask(repository->allocateJob(allocation));
    EXPECT_EQ(sentOnceTo(QStringLiteral("allocate_driver_vehicle_job"))["p_kind"], "run_out");
    // With no clock-out field set, the second function must not be called at all, rather than
    // called with nulls.
    EXPECT_TRUE(sentTo(QStringLiteral("set_driver_vehicle_job_clock_out")).isEmpty());

    // Clearing the log lets the once-only check below count the second allocation alone.
    backend().clearRequestLog();
    allocation.clockOutZoneId = QStringLiteral("z1");
    awaitTask(repository->allocateJob(allocation));
    // The allocation carries no id, so p_id shows that the second call takes "j1" from the answer
    // to the first. The cover fields that were left unset travel as explicit nulls.
    EXPECT_EQ(sentOnceTo(QStringLiteral("set_driver_vehicle_job_clock_out")),
              (Json{{"p_id", "j1"},
                    {"p_extend_minutes", nullptr},
                    {"p_latitude", nullptr},
                    {"p_longitude", nullptr},
                    {"p_radius_metres", nullptr},
                    {"p_zone_id", "z1"},
                    {"p_company_id", testsupport::kCompany}}));

    // The first call still succeeds here and only the second is refused, with PostgreSQL's code
    // for insufficient privilege, which reaches the caller as a readable message.
    backend().clearRequestLog();
    refuse(QStringLiteral("set_driver_vehicle_job_clock_out"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    testsupport::expectStateError([&] { awaitTask(repository->allocateJob(allocation)); },
                                  "You do not have permission for this action.");
    // The two calls are not one transaction: the caller sees an error although the job was already
    // allocated, so repeating the whole allocation would send the first call again.
    EXPECT_EQ(sentTo(QStringLiteral("allocate_driver_vehicle_job")).size(), 1)
        << "the job stays allocated without its cover";
}

TEST_F(DriverVehicleJobRepositoryTest, DriverStepsSendGaugeNamesAndANullAnswerIsNoJob)
{
    signInAs(UserRole::driver, amy);
    answer(QStringLiteral("start_driver_vehicle_job"), jobRow("j1"));
    awaitTask(repository->startRunOut(QStringLiteral("j1"), 120345.5,
                                      FuelLevelReading::threeQuarter, std::nullopt));
    // Fuel levels are sent by their camel-case gauge name, while the kind of a job is sent in
    // snake case as "run_out". A reading that was not taken is sent as null.
    EXPECT_EQ(sentOnceTo(QStringLiteral("start_driver_vehicle_job")),
              (Json{{"p_id", "j1"},
                    {"p_start_mileage", 120345.5},
                    {"p_start_fuel_level", "threeQuarter"},
                    {"p_start_adblue_level", nullptr},
                    {"p_company_id", testsupport::kCompany}}));

    answer(QStringLiteral("allocate_end_of_use_sweeping_mopping"), Json());
    ShiftVehicleUsage usage;
    usage.id = QStringLiteral("u1");
    // For this function a null answer is a valid outcome and gives an empty optional, not an
    // error.
    EXPECT_FALSE(awaitTask(repository->allocateEndOfUseSweepingMopping(usage)).has_value());

    // Asking for one job by id is different: an empty list means the job was not found, and that
    // raises an error.
    answer(QStringLiteral("get_driver_vehicle_job"), Json::array());
    testsupport::expectStateError([&] { awaitTask(repository->getJob(QStringLiteral("j1"))); },
                                  "Driver job response was empty.");
}

TEST_F(DriverVehicleJobRepositoryTest, MyOpenJobsAreTheSignedInDriversOnlyAndNeedASignedInUser)
{
    signInAs(UserRole::driver, amy);
    // The answer deliberately holds another driver's job as well. Although the request asks for
    // the caller's own jobs, the client filters again, so two rows become one.
    answer(QStringLiteral("list_driver_vehicle_jobs"),
           Json::array({jobRow("j1", amy), jobRow("j2", ben)}));
    DriverVehicleJobService service;
    const QList<DriverVehicleJob> jobs = awaitTask(service.listMyOpenJobs());
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].id, "j1");
    EXPECT_EQ(sentOnceTo(QStringLiteral("list_driver_vehicle_jobs")),
              (Json{{"p_kind", nullptr},
                    {"p_status", "open"},
                    {"p_mine_only", true},
                    {"p_company_id", testsupport::kCompany}}));

    backend().clearRequestLog();
    // Without a user there is no driver to filter by, so the service gives an empty list and sends
    // no request, instead of raising an error.
    session.user.reset();
    EXPECT_TRUE(awaitTask(service.listMyOpenJobs()).isEmpty());
    EXPECT_TRUE(nothingSent());
}

} // namespace
