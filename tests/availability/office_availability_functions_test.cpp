/*
 * Runs the availability service on seeded tables, so conflict detection, decisions, history,
 * dashboard counts and access rules are checked through their effects and not through prepared
 * answers. The fixture seeds types, requests and shifts with times counted from today in UTC, then
 * makes the service on top of them. Tests read a state, make a decision and read again, so their
 * steps depend on order: once a request has been decided it is no longer pending. Where a test
 * reuses a request, it first puts the seeded rows back.
 */
#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>

#include "availability/driver_availability_service.h"
#include "backend/supabase_client_provider.h"
#include "platform/errors/errors.h"
#include "platform/supabase/supabase_client.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace office_availability_functions_test {

using testsupport::awaitTask;
using testsupport::kCompany;

const QString kHoliday = QStringLiteral("a3000000-0000-4000-8000-000000000001");
const QString kSickness = QStringLiteral("a3000000-0000-4000-8000-000000000002");
const QString kClash = QStringLiteral("a4000000-0000-4000-8000-000000000001");
const QString kFree = QStringLiteral("a4000000-0000-4000-8000-000000000002");
const QString kOtherCompany = QStringLiteral("a5000000-0000-4000-8000-000000000001");

// Amy's holiday clashes with a shift of hers; Ben's does not; Cal is off sick today.
class OfficeAvailabilityFunctionsTest : public testsupport::SignedInBackendFixture
{
protected:
    // The types go in before the requests because the requests refer to their ids.
    void seedWorkplace() override
    {
        seed(QStringLiteral("companies"), Json{{"id", kOtherCompany}, {"name", "Other"}});
        // The test that adds two types counts on there being exactly two here, so a third one
        // would change its expected total of four.
        seed(QStringLiteral("availability_types"),
             Json::array({Json{{"id", kHoliday},
                               {"company_id", kCompany},
                               {"type_key", "holiday"},
                               {"name", "Holiday"},
                               {"is_builtin", true}},
                          Json{{"id", kSickness},
                               {"company_id", kCompany},
                               {"type_key", "sickness"},
                               {"name", "Sickness"},
                               {"counts_as_sickness", true}}}));
        seedRequests();
        // From 06:00 to 14:00 on the tenth day from now, inside Amy's holiday, which runs from
        // 00:00 to 23:59 that day. This overlap is the only clash in the seeded data.
        seed(QStringLiteral("shifts"),
             Json{{"company_id", kCompany},
                  {"driver_id", amy},
                  {"scheduled_start", at(10, 6)},
                  {"scheduled_end", at(10, 14)},
                  {"depot_name_snapshot", "Leeds"}});
        // A cancelled shift clashes with nothing.
        seed(QStringLiteral("shifts"),
             Json{{"company_id", kCompany},
                  {"driver_id", ben},
                  {"scheduled_start", at(12, 6)},
                  {"scheduled_end", at(12, 14)},
                  {"status", "cancelled"}});
    }

    // Kept apart from seedWorkplace so that a test can clear the requests and seed them again
    // without touching the types and shifts.
    void seedRequests()
    {
        request(kClash, amy, kHoliday, "submitted", at(10, 0), at(10, 23, 59));
        request(kFree, ben, kHoliday, "submitted", at(12, 0), at(12, 23, 59));
        // Runs from yesterday to the end of tomorrow, so it covers today. The dashboard counts for
        // sickness, return to work and unavailability all rest on this one row.
        request(QStringLiteral("a4000000-0000-4000-8000-000000000003"), cal, kSickness,
                "recorded_by_office", at(-1, 0), at(1, 23, 59),
                Json{{"return_to_work_required", true}});
    }

    // The day so many days from today (UTC), at the time, as the backend stores it.
    static std::string at(int days, int hour, int minute = 0)
    {
        // If today is 1 March 2027, at(10, 6) gives 2027-03-11T06:00:00.000Z. A negative number of
        // days gives a past date. Counting from the current day keeps upcoming requests upcoming
        // whenever the tests run.
        return QDateTime(QDateTime::currentDateTimeUtc().date().addDays(days), QTime(hour, minute),
                         QTimeZone::utc())
            .toString(Qt::ISODateWithMs)
            .toStdString();
    }

    void request(const QString &id, const QString &driver, const QString &type, const char *status,
                 const std::string &start, const std::string &end, Json extra = Json::object())
    {
        Json row{{"id", id},
                 {"company_id", kCompany},
                 {"driver_id", driver},
                 {"availability_type_id", type},
                 {"start_at", start},
                 {"end_at", end},
                 {"status", status},
                 {"requested_by", driver}};
        // Keys in extra are added to the row or replace those of the same name, so a caller can
        // also override a value set above.
        row.update(extra);
        seed(QStringLiteral("driver_availability_requests"), row);
    }

    // Adds a settings row and does not change an existing one, so a test that switches behaviour
    // has to clear the table first.
    void behave(const char *behaviour)
    {
        seed(QStringLiteral("driver_availability_settings"),
             Json{{"company_id", kCompany}, {"conflict_behaviour", behaviour}});
    }

    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        made = std::make_unique<DriverAvailabilityService>();
    }
    void TearDown() override
    {
        // The service goes before the base class takes down what it was built on, the reverse of
        // the order in SetUp.
        made.reset();
        SignedInBackendFixture::TearDown();
    }

    // Made once the platform services it reads are registered.
    std::unique_ptr<DriverAvailabilityService> made;
};

TEST_F(OfficeAvailabilityFunctionsTest, ARequestCarriesItsNamesAndTheShiftsItClashesWith)
{
    const DriverAvailabilityRequest clash = awaitTask(made->getRequest(kClash));
    // The seeded request holds only ids. The names, and the answer on conflicts below, are put
    // together when the request is read.
    EXPECT_EQ(clash.driverName, QStringLiteral("Amy Driver"));
    EXPECT_EQ(clash.availabilityTypeName, QStringLiteral("Holiday"));
    EXPECT_EQ(clash.hasConflict, true);
    const QList<AvailabilityConflict> conflicts = awaitTask(made->listConflicts(kClash));
    ASSERT_EQ(conflicts.size(), 1);
    EXPECT_EQ(conflicts.front().depotName, QStringLiteral("Leeds"));
    // The expected start is worked out again with at() and parsed, so two points in time are
    // compared and not two spellings of one.
    EXPECT_EQ(conflicts.front().shiftStart,
              platform::DateTime::parseIso8601(QString::fromStdString(at(10, 6))));
    // Ben has a shift inside his holiday too, but it is cancelled. The empty list therefore shows
    // that the shift's status counts as well as its times.
    EXPECT_TRUE(awaitTask(made->listConflicts(kFree)).isEmpty());
    EXPECT_EQ(awaitTask(made->getRequest(kFree)).hasConflict, false);
}

TEST_F(OfficeAvailabilityFunctionsTest, ApprovalFollowsTheConflictBehaviour)
{
    // Every case decides the clashing request. Blocking holds even when a reason is given, a
    // warning needs no reason, and an override needs one that is not blank: two spaces are refused
    // just like no reason at all.
    const struct
    {
        const char *behaviour;
        std::optional<QString> reason;
        bool approves;
    } cases[] = {
        {"warning_only", std::nullopt, true},
        {"block_approval", QStringLiteral("Cover found"), false},
        {"allow_with_override", std::nullopt, false},
        {"allow_with_override", QStringLiteral("  "), false},
        {"allow_with_override", QStringLiteral("Cover found"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.behaviour) + " " + c.reason.value_or(QString()).toStdString());
        // Without this the settings row of the previous case would still be there beside the new
        // one.
        backend().clearTable(QStringLiteral("driver_availability_settings"));
        behave(c.behaviour);
        if (c.approves) {
            const DriverAvailabilityRequest approved
                = awaitTask(made->approveRequest(kClash, c.reason));
            EXPECT_EQ(approved.status, AvailabilityRequestStatus::approved);
            // The reason is stored as it was given, and stays unset when a warning alone allowed
            // the approval.
            EXPECT_EQ(approved.conflictOverrideReason, c.reason);
            // Back to pending for the next case.
            backend().clearTable(QStringLiteral("driver_availability_requests"));
            // Seeding again brings back the pending request under the same id. The shifts were not
            // cleared, so the clash is there again for the next case.
            seedRequests();
        } else {
            EXPECT_THROW(awaitTask(made->approveRequest(kClash, c.reason)), platform::StateError);
            // A refused approval must change nothing, which is also why this branch does not need
            // to seed again.
            EXPECT_EQ(awaitTask(made->getRequest(kClash)).status,
                      AvailabilityRequestStatus::submitted);
        }
    }
    // A request without clashes is approved whatever the behaviour.
    EXPECT_EQ(awaitTask(made->approveRequest(kFree)).status, AvailabilityRequestStatus::approved);
}

TEST_F(OfficeAvailabilityFunctionsTest, DecisionsNeedAPendingRequestAndAResponseAndLeaveHistory)
{
    // The response comes first and the id second, while approveRequest takes the id first. Both
    // are strings, so a swap would compile. The blank response is refused and the request stays
    // pending, which the next step needs.
    EXPECT_THROW(awaitTask(made->rejectRequest(QStringLiteral("   "), kFree)),
                 platform::StateError);
    const DriverAvailabilityRequest asked
        = awaitTask(made->requestMoreInformation(QStringLiteral("Which day?"), kFree));
    // Back with the driver to amend and submit again.
    EXPECT_EQ(asked.status, AvailabilityRequestStatus::draft);
    EXPECT_EQ(asked.officeResponse, QStringLiteral("Which day?"));
    // The request is a draft now, so it can no longer be rejected even with a proper response.
    EXPECT_THROW(awaitTask(made->rejectRequest(QStringLiteral("No"), kFree)), platform::StateError);
    const QList<AvailabilityHistoryEntry> history = awaitTask(made->listHistory(kFree));
    // Three decisions were tried and one went through, so a single entry shows that refused
    // attempts leave no history.
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.front().eventType, AvailabilityHistoryEventType::moreInformationRequested);
    EXPECT_EQ(history.front().actorName, QStringLiteral("Olive Office"));

    // Uses the other request, because the first one is no longer pending.
    const DriverAvailabilityRequest rejected
        = awaitTask(made->rejectRequest(QStringLiteral("Short that week."), kClash));
    EXPECT_EQ(rejected.status, AvailabilityRequestStatus::rejected);
    EXPECT_TRUE(rejected.rejectedAt.has_value());
}

TEST_F(OfficeAvailabilityFunctionsTest, TheDashboardCountsTheCompanysRequests)
{
    // Amy's and Ben's submitted requests make two pending, and Amy's is the one rota conflict.
    // Cal's recorded absence gives the sickness, return-to-work and unavailable-today counts
    // without being pending. Nothing is approved, so nothing approved is upcoming.
    const AvailabilityDashboardSummary summary = awaitTask(made->getDashboardSummary());
    EXPECT_EQ(summary.pending, 2);
    EXPECT_EQ(summary.sicknessOpen, 1);
    EXPECT_EQ(summary.returnToWorkOutstanding, 1);
    EXPECT_EQ(summary.rotaConflicts, 1);
    EXPECT_EQ(summary.unavailableToday, 1);
    EXPECT_EQ(summary.approvedUpcoming, 0);
}

TEST_F(OfficeAvailabilityFunctionsTest, TheRotaConflictCountIsTheListItOpensBeforeAndAfterADecision)
{
    // The last argument asks only for requests with a conflict. The dashboard number and this list
    // must agree, or the office would open a list that does not match its count.
    const auto listed = [this] {
        return awaitTask(made->listRequests(std::nullopt, std::nullopt, std::nullopt, true)).size();
    };
    EXPECT_EQ(awaitTask(made->getDashboardSummary()).rotaConflicts, 1);
    EXPECT_EQ(listed(), 1);
    // Denied, the holiday takes Amy off no shift: it conflicts with nothing any more.
    awaitTask(made->rejectRequest(QStringLiteral("Short that week."), kClash));
    EXPECT_EQ(awaitTask(made->getDashboardSummary()).rotaConflicts, 0);
    EXPECT_EQ(listed(), 0);
    // The shift is still there, so the conflict has gone because of the request's status alone.
    // The count, the list and the request itself must all follow that rule.
    EXPECT_EQ(awaitTask(made->getRequest(kClash)).hasConflict, false);
}

TEST_F(OfficeAvailabilityFunctionsTest, SettingsAreWrittenWholeAndAnUnsetAllowanceStaysUnset)
{
    // No settings are seeded by this fixture, so reading them has to work without a stored row and
    // leave the allowance unset.
    DriverAvailabilitySettings settings = awaitTask(made->getSettings());
    EXPECT_FALSE(settings.annualHolidayAllowanceDays.has_value());
    // Each of the three new values differs from its default, so the comparison below would fail if
    // one of them were not stored.
    settings.requireReason = false;
    settings.minimumNoticeDays = 3;
    settings.conflictBehaviour = AvailabilityConflictBehaviour::allowWithOverride;
    awaitTask(made->upsertSettings(settings));
    const DriverAvailabilitySettings stored = awaitTask(made->getSettings());
    EXPECT_EQ(stored, settings);
    settings.annualHolidayAllowanceDays = 22.5;
    awaitTask(made->upsertSettings(settings));
    EXPECT_EQ(awaitTask(made->getSettings()).annualHolidayAllowanceDays, 22.5);
    // Two saves leave one row, so the second updated the first and did not add another.
    EXPECT_EQ(backend().rows(QStringLiteral("driver_availability_settings")).size(), 1);
}

TEST_F(OfficeAvailabilityFunctionsTest, ANewTypeIsCustomWithAKeyOfItsOwn)
{
    // The key is made from the name in lower case with an underscore for the gap. "Jury  Service"
    // with two blanks leads to the same jury_service, which is taken, so it becomes
    // jury_service_2. Names may repeat in this way, but keys stay distinct.
    const AvailabilityType first
        = awaitTask(made->upsertAvailabilityType(QStringLiteral("Jury service")));
    const AvailabilityType second
        = awaitTask(made->upsertAvailabilityType(QStringLiteral("Jury  Service")));
    EXPECT_EQ(first.typeKey, QStringLiteral("jury_service"));
    EXPECT_EQ(second.typeKey, QStringLiteral("jury_service_2"));
    EXPECT_FALSE(first.isBuiltin);
    EXPECT_TRUE(first.active);
    EXPECT_EQ(first.payCategory, AvailabilityPayCategory::notApplicable);
    EXPECT_EQ(awaitTask(made->listAvailabilityTypes(true)).size(), 4);
}

TEST_F(OfficeAvailabilityFunctionsTest, DriversCannotDecideOrWriteTheOfficesSettings)
{
    signInAs(UserRole::driver, amy);
    // These calls go straight to the backend functions, because the repository already refuses a
    // driver's office operations before sending. This way the backend's own role check is tested.
    // All four get the same parameters, and the refusal is expected whichever of them a function
    // uses.
    for (const char *function :
         {"approve_driver_availability_request", "upsert_driver_availability_settings",
          "upsert_availability_type", "get_driver_availability_dashboard"}) {
        SCOPED_TRACE(function);
        EXPECT_THROW(
            awaitTask(SupabaseClientProvider::client().rpc(
                QString::fromLatin1(function), Json{{"p_request_id", kFree}, {"p_name", "X"}})),
            platform::RestError);
    }
    // A driver reads only their own request.
    EXPECT_THROW(
        awaitTask(SupabaseClientProvider::client().rpc(
            QStringLiteral("get_driver_availability_request"), Json{{"p_request_id", kFree}})),
        platform::RestError);
}

} // namespace office_availability_functions_test
