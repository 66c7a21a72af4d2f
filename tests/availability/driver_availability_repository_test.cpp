/*
 * Drives the driver availability repository against the fixture's backend and checks both
 * directions of a call: the parameters that go out to a named backend function, and how the answer
 * or failure comes back to the caller. Most tests set an answer with answer() or a failure with
 * refuse(), await the repository call, and then look at what was sent. The last test seeds table
 * rows instead, so the filtering and ordering it checks are worked out from those rows. The
 * signed-in user is shared fixture state, so signInAs has to come before the call whose role
 * matters.
 */
#include "availability/supabase_driver_availability_repository.h"

#include <gtest/gtest.h>
#include <tuple>

#include "backend/repository_factory.h"
#include "platform/errors/errors.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace driver_availability_repository_test {

namespace {

using testsupport::awaitTask;
using testsupport::kCompany;
using testsupport::stateFailureOf;

// Expected when the answer has a shape that cannot be read as a record, while an empty list gets a
// sentence naming the function. The text is compared exactly, so rewording it in the repository
// breaks these tests.
const QString kGenericSave = QStringLiteral("Unable to save. Check the details and try again.");
const QString kSettingsFunction = QStringLiteral("get_driver_availability_settings");

// block_approval differs from the warningOnly that default-built settings hold, so reading back
// blockApproval proves the value came from this row.
Json settingsRow(int minimumNoticeDays)
{
    return Json{{"minimum_notice_days", minimumNoticeDays},
                {"conflict_behaviour", "block_approval"}};
}

// Has no start or end time, and the tests below still read it, so a request can be read without
// them.
Json requestRow(const char *id)
{
    return Json{{"id", id},
                {"company_id", kCompany},
                {"driver_id", "d1"},
                {"availability_type_id", "t1"},
                {"requested_by", "d1"},
                {"status", "submitted"}};
}

class DriverAvailabilityRepositoryTest : public testsupport::SignedInBackendFixture
{
protected:
    // The initialiser runs while the fixture object is constructed, before SetUp, so creating the
    // repository cannot depend on anything SetUp prepares. GoogleTest constructs a new fixture for
    // each test, so no repository is carried over.
    std::unique_ptr<DriverAvailabilityRepository> repository
        = RepositoryFactory::driverAvailability();
};

TEST_F(DriverAvailabilityRepositoryTest, SingleRecordAnswersReadTheObjectOrTheFirstOfAList)
{
    // The optional number also picks the branch in the loop: a value means the read must succeed,
    // no value means it must fail with the given sentence. With rows 5 and 9 the expected result
    // is 5, so further rows are ignored and are not an error.
    struct Case
    {
        const char *name;
        Json answer;
        std::optional<int> minimumNoticeDays; // none: fails with the sentence below
        QString sentence;
    } cases[] = {
        {"an object", settingsRow(3), 3, {}},
        {"a one-element list", Json::array({settingsRow(3)}), 3, {}},
        {"the first of two rows", Json::array({settingsRow(5), settingsRow(9)}), 5, {}},
        {"an empty list", Json::array(), std::nullopt,
         QStringLiteral("No data returned from get_driver_availability_settings.")},
        {"null", nullptr, std::nullopt, kGenericSave},
        {"a list of text", Json::array({"x"}), std::nullopt, kGenericSave},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answer(kSettingsFunction, c.answer);
        if (c.minimumNoticeDays) {
            const DriverAvailabilitySettings settings = awaitTask(repository->getSettings());
            EXPECT_EQ(settings.minimumNoticeDays, *c.minimumNoticeDays);
            EXPECT_EQ(settings.conflictBehaviour, AvailabilityConflictBehaviour::blockApproval);
        } else {
            EXPECT_EQ(stateFailureOf(repository->getSettings()), c.sentence);
        }
    }
    // The loop has called the function six times by now, so the first recorded call is examined.
    // getSettings takes no argument, so the company id must be supplied by the repository.
    EXPECT_EQ(sentTo(kSettingsFunction).front(), (Json{{"p_company_id", testsupport::kCompany}}));
}

TEST_F(DriverAvailabilityRepositoryTest, TheEmptyListSentenceNamesTheFunctionCalled)
{
    // The same function is answered twice, first with no rows and then with one. That shows the
    // sentence depends on the answer and that a one-element list is unwrapped for this operation
    // too.
    answer(QStringLiteral("submit_driver_availability_request"), Json::array());
    EXPECT_EQ(stateFailureOf(repository->submitRequest(QStringLiteral("r1"))),
              QStringLiteral("No data returned from submit_driver_availability_request."));

    answer(QStringLiteral("submit_driver_availability_request"), Json::array({requestRow("r1")}));
    EXPECT_EQ(awaitTask(repository->submitRequest(QStringLiteral("r1"))).id, QStringLiteral("r1"));

    // A reader's own sentence reaches the caller unchanged.
    answer(QStringLiteral("get_driver_holiday_allowance"), Json{{"company_id", kCompany}});
    // The answer is an object, so it passes the single-record step. It fails later, when the
    // allowance is read and its id is not there.
    EXPECT_EQ(stateFailureOf(repository->getHolidayAllowance(QStringLiteral("d1"), std::nullopt)),
              QStringLiteral("Holiday allowance id is missing."));
}

TEST_F(DriverAvailabilityRepositoryTest, OfficeOperationsRefuseADriverBeforeSending)
{
    // The role is checked on the client. Default settings are enough for the second call because
    // the refusal comes before their content matters, and nothingSent covers both calls at once.
    signInAs(UserRole::driver, amy);
    EXPECT_EQ(stateFailureOf(
                  repository->approveRequest(QStringLiteral("r1"), std::nullopt, std::nullopt)),
              QStringLiteral("Office access is required for this operation."));
    EXPECT_EQ(stateFailureOf(repository->upsertSettings(DriverAvailabilitySettings{})),
              QStringLiteral("Office access is required for this operation."));
    EXPECT_TRUE(nothingSent());
}

TEST_F(DriverAvailabilityRepositoryTest, EveryParameterIsSentWithNullForWhatIsAbsent)
{
    answer(QStringLiteral("list_driver_availability_requests"), Json::array({requestRow("r1")}));
    DriverAvailabilityRequestFilter filter;
    filter.status = AvailabilityRequestStatus::recordedByOffice;
    EXPECT_EQ(awaitTask(repository->listRequests(filter)).size(), 1);
    // The whole object is compared, so a missing key fails as surely as a wrong value. Unset
    // filters go out as explicit nulls, but p_include_archived goes out as false, and the status
    // travels as recorded_by_office.
    EXPECT_EQ(sentOnceTo(QStringLiteral("list_driver_availability_requests")),
              (Json{{"p_driver_id", nullptr},
                    {"p_depot_id", nullptr},
                    {"p_availability_type_id", nullptr},
                    {"p_status", "recorded_by_office"},
                    {"p_from", nullptr},
                    {"p_to", nullptr},
                    {"p_has_conflict", nullptr},
                    {"p_return_to_work_outstanding", nullptr},
                    {"p_has_attachment", nullptr},
                    {"p_include_archived", false},
                    {"p_company_id", testsupport::kCompany}}));

    answer(QStringLiteral("list_my_availability_requests"), Json::array());
    // No driver id is among the parameters, so whose requests are meant has to follow from the
    // signed-in user.
    awaitTask(repository->listMyRequests(std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(sentOnceTo(QStringLiteral("list_my_availability_requests")),
              (Json{{"p_status", nullptr},
                    {"p_from", nullptr},
                    {"p_to", nullptr},
                    {"p_company_id", testsupport::kCompany}}));

    answer(QStringLiteral("upsert_driver_availability_settings"), settingsRow(7));
    // Only the allowance is changed, so the warning_only checked below is the default being sent.
    // A save therefore writes untouched settings as well. The ten keys are the company id and nine
    // more.
    DriverAvailabilitySettings settings;
    settings.annualHolidayAllowanceDays = 25.5;
    awaitTask(repository->upsertSettings(settings));
    const Json sent = sentOnceTo(QStringLiteral("upsert_driver_availability_settings"));
    EXPECT_EQ(sent.size(), 10u);
    EXPECT_EQ(sent["p_company_id"], testsupport::kCompany.toStdString());
    EXPECT_EQ(sent["p_annual_holiday_allowance_days"], Json(25.5));
    EXPECT_EQ(sent["p_conflict_behaviour"], Json("warning_only"));
}

TEST_F(DriverAvailabilityRepositoryTest, RawReadsPassTheBackendFailureOn)
{
    // The two failures surface as different types: P0002 on this read as RestError, and 42501, the
    // PostgreSQL code for insufficient privilege, on the next one as StateError. Callers that
    // catch only one of them miss the other.
    refuse(QStringLiteral("get_driver_availability_request"), QStringLiteral("Request not found."),
           QStringLiteral("P0002"));
    EXPECT_THROW(awaitTask(repository->getRequest(QStringLiteral("r1"))), platform::RestError);

    refuse(QStringLiteral("list_availability_types"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    EXPECT_THROW(awaitTask(repository->listAvailabilityTypes(false)), platform::StateError);
}

TEST_F(DriverAvailabilityRepositoryTest, ADriverListsOnlyTheirOwnRequestsAndTheOfficeIsRefused)
{
    seed(QStringLiteral("availability_types"),
         Json{{"id", "5a000000-0000-4000-8000-000000000001"},
              {"company_id", kCompany},
              {"type_key", "annual_leave"},
              {"name", "Annual leave"}});
    // Amy's rows are seeded earliest first but expected back latest first, so the order is part of
    // what is checked. Ben's row must not appear in her list.
    const std::tuple<const char *, QString, const char *, const char *> requests[] = {
        {"5b000000-0000-4000-8000-000000000001", amy, "2026-12-07T00:00:00Z", "submitted"},
        {"5b000000-0000-4000-8000-000000000002", amy, "2026-12-14T00:00:00Z", "approved"},
        {"5b000000-0000-4000-8000-000000000003", ben, "2026-12-08T00:00:00Z", "submitted"},
    };
    for (const auto &[id, driver, start, status] : requests)
        seed(QStringLiteral("driver_availability_requests"),
             Json{{"id", id},
                  {"company_id", kCompany},
                  {"driver_id", driver},
                  {"availability_type_id", "5a000000-0000-4000-8000-000000000001"},
                  {"start_at", start},
                  {"end_at", start},
                  {"status", status},
                  {"requested_by", driver}});

    signInAs(UserRole::driver, amy);
    const QList<DriverAvailabilityRequest> mine
        = awaitTask(repository->listMyRequests(std::nullopt, std::nullopt, std::nullopt));
    // ASSERT stops the test here on a wrong size, before the indexing below could run past the end
    // of the list.
    ASSERT_EQ(mine.size(), 2);
    EXPECT_EQ(mine[0].id, QStringLiteral("5b000000-0000-4000-8000-000000000002"));
    EXPECT_EQ(mine[1].id, QStringLiteral("5b000000-0000-4000-8000-000000000001"));
    // Two seeded rows are submitted, Amy's and Ben's. A result of one shows that the status filter
    // narrows her own list and does not replace the limit to her.
    const QList<DriverAvailabilityRequest> submitted = awaitTask(repository->listMyRequests(
        AvailabilityRequestStatus::submitted, std::nullopt, std::nullopt));
    ASSERT_EQ(submitted.size(), 1);
    EXPECT_EQ(submitted[0].driverId, amy);

    signInAs(UserRole::office, office);
    EXPECT_THROW(awaitTask(repository->listMyRequests(std::nullopt, std::nullopt, std::nullopt)),
                 platform::Error);
}

} // namespace

} // namespace driver_availability_repository_test
