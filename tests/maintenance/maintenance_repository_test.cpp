/*
 * Checks how the repository and the service above it talk to the backend: which parameters are
 * sent, when a call is repeated, how answers are read and which errors reach the caller. Tests
 * replace a backend function with a prepared answer or failure, make the call, then look at the
 * parameters that were recorded. The wording of errors is compared exactly, so changing a message
 * means changing it here too.
 */
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "maintenance/maintenance_service.h"
#include "maintenance/supabase_maintenance_repository.h"
#include "platform/errors/errors.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace maintenance_repository_test {

namespace {

using testsupport::awaitTask;
using testsupport::kCompany;

// Function names used both to register a handler and to look up what was sent to it, so the two
// cannot drift apart.
const QString kAvailability = QStringLiteral("list_driver_vehicle_availability");
const QString kStatus = QStringLiteral("get_vehicle_effective_status");

const Json kNotice = Json::parse(R"({"vehicle_id": "v1", "registration": "AB12 CDE",
    "kind": "vehicle_cleared", "message": "Cleared for use.",
    "occurred_at": "2026-12-14T07:30:00Z"})");
const Json kStatusObject
    = Json::parse(R"({"vehicle_id": "v1", "status": "available", "blocks_use": false})");

// A schedule row as the backend would answer it, with only the id left to the caller. It belongs
// to vehicle v1, which the PMI test later expects to find in the parameters sent.
Json itemRow(const char *id)
{
    return Json{{"id", id},
                {"company_id", kCompany},
                {"vehicle_id", "v1"},
                {"schedule_type", "preventative_maintenance_inspection"},
                {"title", "PMI"},
                {"reminder_days", 14},
                {"status", "current"},
                {"created_by", "o1"},
                {"created_at", "2026-12-01T08:00:00Z"},
                {"updated_at", "2026-12-01T08:00:00Z"},
                {"trigger_method", "calendar_weeks"}};
}

class MaintenanceRepositoryTest : public testsupport::SignedInBackendFixture
{
protected:
    // The first call fails as given; the second answers the rows.
    void failFirstCall(const QString &function, platform::RestError error, Json then)
    {
        // Held through a shared pointer because the handler outlives this function, and because a
        // lambda's by-value captures are constant when it is called.
        auto calls = std::make_shared<int>(0);
        backend().registerRpc(function, [calls, error, then](const localbackend::RpcCall &) {
            if ((*calls)++ == 0)
                throw error;
            return then;
        });
    }

    std::unique_ptr<MaintenanceRepository> repository = RepositoryFactory::maintenance();
};

TEST_F(MaintenanceRepositoryTest, AMissingSignatureIsRetriedOnceWithoutTheCompanyId)
{
    signInAs(UserRole::driver, amy);
    // The retry is meant for a backend that does not know the function with a company parameter.
    // PGRST202 is PostgREST's code for that. Otherwise the phrase "could not find the function"
    // counts, here in the hint and in other capitals. The permission error also mentions a
    // function, but repeating it would change nothing.
    const struct
    {
        const char *name;
        platform::RestError error;
        bool retried;
    } cases[] = {
        {"PGRST202", platform::RestError(QStringLiteral("not found"), QStringLiteral("PGRST202")),
         true},
        {"the phrase in the hint, any case",
         platform::RestError(QStringLiteral("oops"), QStringLiteral("42883"), QString(),
                             QStringLiteral("Could Not Find The Function public.x")),
         true},
        {"a permission error",
         platform::RestError(QStringLiteral("permission denied for function"),
                             QStringLiteral("42501")),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the calls counted below belong to this case alone.
        backend().clearRequestLog();
        failFirstCall(kAvailability, c.error, Json::array({kNotice}));
        if (c.retried) {
            const QList<DriverVehicleAvailability> notices
                = awaitTask(repository->listDriverVehicleAvailability());
            ASSERT_EQ(notices.size(), 1);
            EXPECT_EQ(notices[0].registration, "AB12 CDE");
            const QList<Json> calls = sentTo(kAvailability);
            ASSERT_EQ(calls.size(), 2);
            EXPECT_EQ(calls[0], (Json{{"p_company_id", kCompany}}));
            // The company id was the only parameter, so the second call carries none.
            EXPECT_TRUE(calls[1].empty());
        } else {
            EXPECT_THROW(awaitTask(repository->listDriverVehicleAvailability()),
                         platform::RestError);
            EXPECT_EQ(sentTo(kAvailability).size(), 1);
        }
    }
}

TEST_F(MaintenanceRepositoryTest, TheStatusRetryKeepsTheVehicleAndASecondFailureReachesTheCaller)
{
    auto calls = std::make_shared<int>(0);
    // The return type is spelled out because the body only throws, and the lambda would otherwise
    // be taken to return nothing.
    backend().registerRpc(kStatus, [calls](const localbackend::RpcCall &) -> Json {
        ++*calls;
        throw platform::RestError(QStringLiteral("not found"), QStringLiteral("PGRST202"));
    });
    EXPECT_THROW(awaitTask(repository->getVehicleEffectiveStatus(QStringLiteral("v1"))),
                 platform::RestError);
    EXPECT_EQ(*calls, 2) << "no third attempt";
    // Only the company id is dropped. value(1) gives an empty entry if there was no second call,
    // so the comparison fails without reading past the end.
    EXPECT_EQ(sentTo(kStatus).value(1), (Json{{"p_vehicle_id", "v1"}}));
}

// Calls the normalising function directly, so no fixture or signed-in user is needed.
TEST(MaintenanceEffectiveStatus, OneObjectIsFoundInAnObjectItsTextOrAList)
{
    const struct
    {
        const char *name;
        Json raw;
        // The type name that ends the error message. For a list it describes what was found
        // inside, so a list holding 1 reports "number", while an empty list reports "array". Text
        // that yields no object reports "string", even when it parses as a list.
        const char *failure; // null: reads the status object
    } cases[] = {
        {"an object", kStatusObject, nullptr},
        {"its JSON text", Json(" " + kStatusObject.dump() + " "), nullptr},
        {"a list of it", Json::array({kStatusObject}), nullptr},
        {"an empty list", Json::array(), "array"},
        {"a blank text", Json("   "), "string"},
        {"the text of an empty list", Json("[]"), "string"},
        {"a list of a number", Json::array({1}), "number"},
        {"null", Json(), "null"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.failure) {
            EXPECT_EQ(SupabaseMaintenanceRepository::normalizeRpcObject(c.raw), kStatusObject);
            continue;
        }
        testsupport::expectStateError(
            [&] { SupabaseMaintenanceRepository::normalizeRpcObject(c.raw); },
            (std::string("Unexpected get_vehicle_effective_status response: ") + c.failure)
                .c_str());
    }
}

TEST_F(MaintenanceRepositoryTest, DashboardCountsAreCutTowardZeroAndMissingOnesAreZero)
{
    // Covers the three ways a count can be off: 3.7 is cut to 3, null becomes 0, and a key that is
    // absent, such as the mileage count, becomes 0 as well.
    answer(QStringLiteral("get_pmi_dashboard_metrics"),
           Json{{"pmis_overdue", 3.7}, {"pmis_due_soon", nullptr}, {"pmi_failures", 2}});
    const PmiDashboardMetrics metrics = awaitTask(repository->getPmiDashboardMetrics());
    EXPECT_EQ(metrics.pmisOverdue, 3);
    EXPECT_EQ(metrics.pmisDueSoon, 0);
    EXPECT_EQ(metrics.pmisDueByMileage, 0);
    EXPECT_EQ(metrics.pmiFailures, 2);

    // Keys the summary does not know are ignored.
    answer(QStringLiteral("get_maintenance_dashboard_summary"),
           Json{{"vehicles_off_road", 4}, {"something_else", 9}});
    EXPECT_EQ(awaitTask(repository->getDashboardSummary()).vehiclesOffRoad, 4);
    answer(QStringLiteral("get_maintenance_dashboard_summary"), Json::object());
    EXPECT_EQ(awaitTask(repository->getDashboardSummary()).vehiclesOffRoad, 0);
}

TEST_F(MaintenanceRepositoryTest, APmiIsCompletedOnlyForAnActiveItemOfTheWorkplace)
{
    // The workplace has m1 only, so the first attempt with m9 finds no match and must stop before
    // anything is saved.
    answer(QStringLiteral("list_vehicle_maintenance_items"), Json::array({itemRow("m1")}));
    // A null answer to the save itself: the request goes out, but no record comes back to read.
    answer(QStringLiteral("complete_pmi"), Json());
    PmiInspection inspection;
    inspection.maintenanceItemId = QStringLiteral("m9");
    inspection.inspectionDate = platform::DateTime::utc(2026, 12, 14);
    testsupport::expectStateError([&] { awaitTask(repository->completePmi(inspection)); },
                                  "PMI maintenance item not found in active company.");
    // The lookup leaves archived schedules out, so an archived PMI is reported as not found in the
    // same way.
    EXPECT_TRUE(sentTo(QStringLiteral("complete_pmi")).isEmpty());
    EXPECT_EQ(sentOnceTo(QStringLiteral("list_vehicle_maintenance_items"))["p_include_archived"],
              false);

    inspection.maintenanceItemId = QStringLiteral("m1");
    inspection.result = PmiInspectionResult::passedWithAdvisories;
    testsupport::expectStateError([&] { awaitTask(repository->completePmi(inspection)); },
                                  "Unable to save. Check the details and try again.");
    // The save failed, yet its parameters were recorded and can be checked. The inspection names
    // no vehicle, so "v1" comes from the schedule found by the lookup. The date is sent without a
    // time, and having no linked defects is sent as an empty list, not as null.
    const Json sent = sentOnceTo(QStringLiteral("complete_pmi"));
    EXPECT_EQ(sent.size(), 15u);
    EXPECT_EQ(sent["p_company_id"], kCompany.toStdString());
    EXPECT_EQ(sent["p_vehicle_id"], "v1");
    EXPECT_EQ(sent["p_result"], "passed_with_advisories");
    EXPECT_EQ(sent["p_inspection_date"], "2026-12-14");
    EXPECT_EQ(sent["p_defect_links"], Json::array());
}

TEST_F(MaintenanceRepositoryTest, AScheduleCompletionWithoutARecordLeavesItsFieldsEmpty)
{
    // A completion key that is absent and one that is null must read the same.
    for (const Json &answerObject :
         {Json{{"item", itemRow("m1")}}, Json{{"item", itemRow("m1")}, {"completion", nullptr}}}) {
        answer(QStringLiteral("complete_vehicle_maintenance_schedule"), answerObject);
        MaintenanceCompletionDraft completion;
        completion.maintenanceItemId = QStringLiteral("m1");
        completion.completedDate = platform::DateTime::utc(2026, 12, 14);
        const MaintenanceScheduleCompleteOutcome outcome
            = awaitTask(repository->completeMaintenanceSchedule(completion));
        EXPECT_EQ(outcome.item.id, "m1");
        // Each of these is an optional, so the whole expression is true as soon as one of them
        // holds a value.
        EXPECT_FALSE(outcome.completionId || outcome.externalProviderId || outcome.advisories
                     || outcome.certificateStoragePath || outcome.certificateFilename);
    }
    // The schedule itself is not optional: without an item in the answer the save counts as
    // failed.
    answer(QStringLiteral("complete_vehicle_maintenance_schedule"), Json{{"completion", nullptr}});
    MaintenanceCompletionDraft completion;
    completion.maintenanceItemId = QStringLiteral("m1");
    testsupport::expectStateError(
        [&] { awaitTask(repository->completeMaintenanceSchedule(completion)); },
        "Unable to save. Check the details and try again.");
}

// The draft asks for an inactive provider, but the service sends it as active. Archiving is a
// separate call on the repository, not something a save can do.
TEST_F(MaintenanceRepositoryTest, TheFacadeSavesEveryProviderAsActive)
{
    answer(QStringLiteral("upsert_external_repair_provider"),
           Json{{"id", "p1"},
                {"company_id", kCompany},
                {"company_name", "Acme Fleet Repairs"},
                {"created_by", office},
                {"created_at", "2026-12-01T08:00:00Z"},
                {"updated_at", "2026-12-01T08:00:00Z"}});
    // Given a repository of its own, apart from the fixture's. Both reach the same backend, so the
    // request log sees this call too.
    MaintenanceService service(RepositoryFactory::maintenance());
    ExternalRepairProviderDraft provider;
    provider.id = QStringLiteral("p1");
    provider.companyName = QStringLiteral("Acme Fleet Repairs");
    provider.active = false;
    awaitTask(service.upsertProvider(provider));
    const Json sent = sentOnceTo(QStringLiteral("upsert_external_repair_provider"));
    EXPECT_EQ(sent["p_active"], true);
    // A field the draft leaves unset is still sent by name, as null.
    EXPECT_TRUE(sent["p_phone"].is_null());
}

// The change is refused on the client, before any request goes out, which is why nothing was sent
// to the update function.
TEST_F(MaintenanceRepositoryTest, SettingsAreReadByAnyoneAndChangedByTheOfficeOnly)
{
    signInAs(UserRole::driver, amy);
    // Answered as a list with one row, which the repository has to unwrap.
    answer(QStringLiteral("get_maintenance_settings"),
           Json::array({Json{{"company_id", kCompany},
                             {"mode", "disabled"},
                             {"updated_at", "2026-12-01T08:00:00Z"}}}));
    awaitTask(repository->getSettings());
    testsupport::expectStateError(
        [&] { awaitTask(repository->updateSettings(MaintenanceMode::internalWorkshop)); },
        "Office access is required for this operation.");
    EXPECT_TRUE(sentTo(QStringLiteral("update_maintenance_settings")).isEmpty());
}

} // namespace

} // namespace maintenance_repository_test
