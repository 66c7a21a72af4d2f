/*
 * Checks what the fleet usage service sends for events, alerts and mileage readings, and how it
 * treats the answers and refusals it gets back. Answers are prepared by function name, so no real
 * backend logic runs and the rows need not match what was sent. The service also adds behaviour of
 * its own: it refuses some calls by role before anything is sent, and it follows a successful
 * mileage recording with a maintenance recalculation whose failure is ignored.
 */
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "fleet/fleet_usage_service.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace {

using testsupport::awaitTask;

// The sample rows leave out the optional columns, so they hold little more than the mappers need
// in order to read them.
const Json kAlert = Json::parse(R"({"id": "al1", "company_id": "c1",
    "alert_type": "large_mileage_jump", "message": "Mileage jumped.", "status": "acknowledged",
    "detected_at": "2026-12-14T08:00:00Z"})");

const Json kEvent = Json::parse(R"({"id": "e1", "company_id": "c1", "vehicle_id": "v1",
    "driver_id": "d1", "event_type": "fuel_purchase", "odometer": 120345.5,
    "event_date": "2026-12-14T07:30:00Z", "created_at": "2026-12-14T07:31:00Z",
    "updated_at": "2026-12-14T07:31:00Z"})");

const Json kMileage = Json::parse(R"({"id": "mh1", "company_id": "c1", "vehicle_id": "v1",
    "mileage": 120400, "recorded_at": "2026-12-14T07:30:00Z"})");

class FleetUsageServiceTest : public testsupport::SignedInBackendFixture
{
protected:
    // The service is built anew for each test once the base set-up has run, so no state passes
    // between tests.
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        service = std::make_unique<FleetUsageService>(RepositoryFactory::fleetUsage(), preferences);
    }

    std::unique_ptr<FleetUsageService> service;
};

TEST_F(FleetUsageServiceTest, AFuelPurchaseSendsItsAmountsTheClientIdAndNullForTheRest)
{
    signInAs(UserRole::driver, amy);
    answer(QStringLiteral("upsert_fleet_usage_event"), kEvent);
    FleetUsageEventDraft event;
    event.vehicleId = QStringLiteral("v1");
    event.eventType = FleetUsageEventType::fuelPurchase;
    // Given in UTC, so it is sent as the same time of day, with milliseconds added.
    event.eventDate = platform::DateTime::utc(2026, 12, 14, 7, 30);
    event.odometer = 120345.5;
    event.clientOperationId = QStringLiteral("fuel-7f3a");
    event.fuelLitres = 61.2;
    event.fuelTotalCost = 92.4;
    awaitTask(service->upsertEvent(event));

    const Json sent = sentOnceTo(QStringLiteral("upsert_fleet_usage_event"));
    // Counting the keys catches a parameter that is left out because it has no value; unset
    // amounts must be present as null.
    EXPECT_EQ(sent.size(), 20u);
    EXPECT_EQ(sent["p_company_id"], testsupport::kCompany.toStdString());
    EXPECT_TRUE(sent["p_id"].is_null());
    EXPECT_EQ(sent["p_event_type"], "fuel_purchase");
    EXPECT_EQ(sent["p_event_date"], "2026-12-14T07:30:00.000Z");
    EXPECT_EQ(sent["p_fuel_litres"], 61.2);
    EXPECT_EQ(sent["p_fuel_total_cost"], 92.4);
    for (const char *unset : {"p_adblue_cost", "p_ev_cost", "p_other_cost", "p_other_cost_subtype"})
        EXPECT_TRUE(sent[unset].is_null()) << unset;
    // The client's operation id has to be sent unchanged from the draft.
    EXPECT_EQ(sent["p_client_operation_id"], "fuel-7f3a");

    // The same draft that was just accepted from a driver is now refused for an office user, so
    // the role alone makes the difference. Checking a mileage is refused in the same way, and
    // neither attempt reaches the backend.
    signInAs(UserRole::office, office);
    testsupport::expectStateError([&] { awaitTask(service->upsertEvent(event)); },
                                  "Driver access is required for this operation.");
    testsupport::expectStateError(
        [&] { awaitTask(service->validateMileage(QStringLiteral("v1"), 10)); },
        "Driver access is required for this operation.");
    EXPECT_TRUE(nothingSent());
}

TEST_F(FleetUsageServiceTest, OnlyOpenAlertsAreAskedForAndASingleAnswerMayBeAOneElementList)
{
    signInAs(UserRole::office, office);
    answer(QStringLiteral("list_fleet_usage_alerts"), Json::array({kAlert}));
    EXPECT_EQ(awaitTask(service->listAlerts()).size(), 1);
    // The caller gave no filter, so the "open" status is the service's own default; the other
    // filters are sent as nulls.
    EXPECT_EQ(sentOnceTo(QStringLiteral("list_fleet_usage_alerts")),
              (Json{{"p_vehicle_id", nullptr},
                    {"p_status", "open"},
                    {"p_alert_type", nullptr},
                    {"p_from", nullptr},
                    {"p_to", nullptr},
                    {"p_company_id", testsupport::kCompany}}));

    // A function that returns one record may answer with a list of one, and the record is taken
    // out of it.
    answer(QStringLiteral("acknowledge_fleet_usage_alert"), Json::array({kAlert}));
    EXPECT_EQ(awaitTask(service->acknowledgeAlert(QStringLiteral("al1"))).id, "al1");
    // An empty list has no record to take, so it raises an error that names the function that was
    // called.
    answer(QStringLiteral("acknowledge_fleet_usage_alert"), Json::array());
    testsupport::expectStateError(
        [&] { awaitTask(service->acknowledgeAlert(QStringLiteral("al1"))); },
        "No data returned from acknowledge_fleet_usage_alert.");
}

TEST_F(FleetUsageServiceTest, RecordingAMileageRecalculatesMaintenanceAndIgnoresItsFailure)
{
    signInAs(UserRole::office, office);
    answer(QStringLiteral("record_vehicle_mileage"), kMileage);
    // XX000 is PostgreSQL's code for an internal error. The recalculation fails, yet the recording
    // must still return its entry, because the mileage has already been stored by then.
    refuse(QStringLiteral("recalculate_maintenance_for_vehicle"), QStringLiteral("boom"),
           QStringLiteral("XX000"));
    // The two empty values are the override reason and the usage event id; "u1" after them is the
    // vehicle usage. Swapping them would show up in the parameters checked below.
    const VehicleMileageHistoryEntry entry = awaitTask(
        service->recordMileage(QStringLiteral("v1"), 120400, MileageHistorySource::usageEnd, false,
                               std::nullopt, std::nullopt, QStringLiteral("u1")));
    EXPECT_EQ(entry.id, "mh1");
    const Json recorded = sentOnceTo(QStringLiteral("record_vehicle_mileage"));
    EXPECT_EQ(recorded["p_source"], "usage_end");
    EXPECT_EQ(recorded["p_shift_vehicle_usage_id"], "u1");
    EXPECT_EQ(recorded["p_override_confirmed"], false);
    EXPECT_TRUE(recorded["p_override_reason"].is_null());
    EXPECT_TRUE(recorded["p_fleet_usage_event_id"].is_null());
    // The recalculation was really attempted, once and for the same vehicle, so its failure was
    // ignored rather than avoided.
    EXPECT_EQ(sentOnceTo(QStringLiteral("recalculate_maintenance_for_vehicle")),
              (Json{{"p_vehicle_id", "v1"}, {"p_company_id", testsupport::kCompany}}));
}

TEST_F(FleetUsageServiceTest, AFailedRecordingRecalculatesNothing)
{
    signInAs(UserRole::office, office);
    refuse(QStringLiteral("record_vehicle_mileage"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    // An answer is prepared even though no call is expected, so a recalculation made by mistake
    // would succeed quietly and be caught by the check on the log.
    answer(QStringLiteral("recalculate_maintenance_for_vehicle"), Json());
    testsupport::expectStateError(
        [&] {
            awaitTask(service->recordMileage(QStringLiteral("v1"), 120400,
                                             MileageHistorySource::walkaround, false));
        },
        "You do not have permission for this action.");
    // Recording comes first and its error ends the operation, so maintenance is not recalculated
    // from a reading that was never stored.
    EXPECT_TRUE(sentTo(QStringLiteral("recalculate_maintenance_for_vehicle")).isEmpty());
}

} // namespace
