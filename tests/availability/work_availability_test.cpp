/*
 * Runs the work availability service and repository against a test backend, signed in as drivers
 * or as the office. Most tests go through the service and check both the offers that come back and
 * the exact arguments sent to the backend function. The role checks call the repository directly,
 * to show that it refuses a caller itself before sending a request. Sessions matter throughout: an
 * operation acts for whoever signed in last, so tests sign in again when they change sides.
 */
#include <functional>
#include <gtest/gtest.h>

#include "availability/work_availability_repository.h"
#include "availability/work_availability_service.h"
#include "backend/repository_factory.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace {

using platform::DateTime;
using testsupport::awaitTask;

// Midnight UTC, which is why it appears in the expected arguments as 2026-12-21T00:00:00.000Z.
const DateTime kMonday = DateTime::utc(2026, 12, 21);

class WorkAvailabilityTest : public testsupport::SignedInBackendFixture
{
protected:
    // Saves an offer of `days` days for the given driver. It leaves that driver signed in, so a
    // caller that goes on as someone else must sign in again.
    WorkAvailabilityOffer offerAs(const QString &driverId, DateTime start, int days,
                                  WorkAvailabilityKind kind = WorkAvailabilityKind::available)
    {
        signInAs(UserRole::driver, driverId);
        return awaitTask(service.upsertMyOffer(start, start.addDays(days), kind, std::nullopt));
    }

    // Used only where a test has to reach the repository without the service in between.
    std::unique_ptr<WorkAvailabilityRepository> repository = RepositoryFactory::workAvailability();
    WorkAvailabilityService service;
};

} // namespace

TEST_F(WorkAvailabilityTest, ASavedOfferIsAlwaysANewAllDayOfferSentInUtc)
{
    signInAs(UserRole::driver, amy);
    // The offset makes the conversion visible: 08:00 at +01:00 must be sent as 07:00 UTC.
    const DateTime localEight
        = DateTime::parseIso8601(QStringLiteral("2026-12-21T08:00:00+01:00")).value();
    const WorkAvailabilityOffer offer = awaitTask(
        service.upsertMyOffer(localEight, localEight.addDays(1), WorkAvailabilityKind::unavailable,
                              QStringLiteral("Dentist")));
    // Comparing the whole argument object also catches an extra or missing argument. A null p_id
    // marks the offer as new, and p_all_day is true although the start is not at midnight.
    EXPECT_EQ(sentOnceTo(QStringLiteral("upsert_my_work_availability_offer")).dump(),
              (Json{{"p_id", nullptr},
                    {"p_start_at", "2026-12-21T07:00:00.000Z"},
                    {"p_end_at", "2026-12-22T07:00:00.000Z"},
                    {"p_all_day", true},
                    {"p_notes", "Dentist"},
                    {"p_kind", "unavailable"},
                    {"p_company_id", testsupport::kCompany}})
                  .dump());
    EXPECT_FALSE(offer.id.isEmpty());
    EXPECT_EQ(offer.driverId, amy);
    EXPECT_TRUE(offer.allDay);
    EXPECT_TRUE(offer.isUnavailable());
    // The start must come back as the same instant even though it was sent in UTC.
    EXPECT_EQ(offer.startAt, localEight);
}

TEST_F(WorkAvailabilityTest, AWithdrawnOfferLeavesTheDriversAndTheOfficesLists)
{
    // Amy saves two offers and Ben one. After one of Amy's is withdrawn, she should see one offer
    // and the office two.
    const WorkAvailabilityOffer kept = offerAs(amy, kMonday, 2);
    const WorkAvailabilityOffer dropped = offerAs(amy, kMonday.addDays(3), 1);
    offerAs(ben, kMonday, 1);
    // The last offer left Ben signed in, and a driver can withdraw only their own.
    signInAs(UserRole::driver, amy);
    awaitTask(service.withdrawMyOffer(dropped.id));

    // Drops the requests made while setting up, so the checks below concern the listings alone.
    backend().clearRequestLog();
    const QList<WorkAvailabilityOffer> mine = awaitTask(service.listMyOffers(kMonday));
    // The test must stop here on an empty list, because the next line reads its first element.
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine.front().id, kept.id);
    EXPECT_EQ(sentOnceTo(QStringLiteral("list_my_work_availability_offers")).dump(),
              (Json{{"p_from", "2026-12-21T00:00:00.000Z"},
                    {"p_to", nullptr},
                    {"p_include_withdrawn", false},
                    {"p_company_id", testsupport::kCompany}})
                  .dump());

    // The office listing takes the same range but adds p_driver_id, sent as null here so that
    // offers of all drivers are returned.
    signInAs(UserRole::office, office);
    const QList<WorkAvailabilityOffer> everyone = awaitTask(service.listOffers(kMonday));
    EXPECT_EQ(sentOnceTo(QStringLiteral("list_work_availability_offers")).dump(),
              (Json{{"p_from", "2026-12-21T00:00:00.000Z"},
                    {"p_to", nullptr},
                    {"p_driver_id", nullptr},
                    {"p_include_withdrawn", false},
                    {"p_company_id", testsupport::kCompany}})
                  .dump());
    ASSERT_EQ(everyone.size(), 2);
    QStringList names;
    for (const WorkAvailabilityOffer &offer : everyone)
        names.append(offer.driverName.value_or(QString()));
    // Sorting keeps the check independent of the order in which the offers are returned.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Amy Driver"), QStringLiteral("Ben Driver")}));
}

TEST_F(WorkAvailabilityTest, ADriverCannotWithdrawAnotherDriversOffer)
{
    const WorkAvailabilityOffer bens = offerAs(ben, kMonday, 1);
    signInAs(UserRole::driver, amy);
    // Only the presence of an error message is checked, not its wording.
    EXPECT_FALSE(testsupport::stateErrorMessage([&] {
                     awaitTask(service.withdrawMyOffer(bens.id));
                 }).isEmpty());
    // An error alone would not prove that the offer survived, so Ben signs in again and must still
    // find it.
    signInAs(UserRole::driver, ben);
    EXPECT_EQ(awaitTask(service.listMyOffers(kMonday)).size(), 1);
}

// Each case replaces the answer of one backend function and then runs the operation that calls it.
// An empty answer to a withdrawal produces a sentence naming the function, while a list of the
// wrong shape produces the general one, so parsing details do not reach the user.
TEST_F(WorkAvailabilityTest, AnswersOfTheWrongShapeFailWithASentence)
{
    signInAs(UserRole::driver, amy);
    const struct
    {
        const char *name;
        // Must name the function that `run` calls, or the prepared answer would not be used.
        const char *function;
        Json answer;
        std::function<void(WorkAvailabilityService &)> run;
        const char *message;
    } cases[] = {
        {"withdrawal answered with nothing", "withdraw_my_work_availability_offer", Json::array(),
         [](WorkAvailabilityService &s) { awaitTask(s.withdrawMyOffer(QStringLiteral("o1"))); },
         "No data returned from withdraw_my_work_availability_offer."},
        {"a list of texts", "list_my_work_availability_offers", Json::array({"o1"}),
         [](WorkAvailabilityService &s) { awaitTask(s.listMyOffers(kMonday)); },
         "Unable to save. Check the details and try again."},
        {"an object for a list", "list_my_work_availability_offers", Json::object(),
         [](WorkAvailabilityService &s) { awaitTask(s.listMyOffers(kMonday)); },
         "Unable to save. Check the details and try again."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        answer(QString::fromLatin1(c.function), c.answer);
        testsupport::expectStateError([&] { c.run(service); }, c.message);
    }
}

TEST_F(WorkAvailabilityTest, AnOfferEndingBeforeItStartsIsRefusedWithTheServersSentence)
{
    signInAs(UserRole::driver, amy);
    testsupport::expectStateError(
        [&] {
            // The end falls on 20 December, one day before the start. The refusal has to reach the
            // caller as a state error with this sentence.
            awaitTask(service.upsertMyOffer(kMonday, kMonday.addDays(-1),
                                            WorkAvailabilityKind::available, std::nullopt));
        },
        "An availability offer must end after it starts.");
}

// Own-offer operations need a driver and the full list needs the office, so each case signs in
// with the role that must be turned away.
TEST_F(WorkAvailabilityTest, EachOperationChecksItsRoleBeforeAnythingIsSent)
{
    using Operation = std::function<void(WorkAvailabilityRepository &)>;
    const struct
    {
        const char *name;
        UserRole caller;
        Operation run;
        const char *message;
    } cases[] = {
        {"own offers as office", UserRole::office,
         [](WorkAvailabilityRepository &r) {
             awaitTask(r.listMyOffers(kMonday, std::nullopt, false));
         },
         "Driver access is required for this operation."},
        {"saving as office", UserRole::office,
         [](WorkAvailabilityRepository &r) {
             awaitTask(r.upsertMyOffer(std::nullopt, kMonday, kMonday.addDays(1), true,
                                       std::nullopt, WorkAvailabilityKind::available));
         },
         "Driver access is required for this operation."},
        {"withdrawing as office", UserRole::office,
         [](WorkAvailabilityRepository &r) { awaitTask(r.withdrawMyOffer(QStringLiteral("o1"))); },
         "Driver access is required for this operation."},
        {"everyone's offers as driver", UserRole::driver,
         [](WorkAvailabilityRepository &r) {
             awaitTask(r.listOffers(std::nullopt, kMonday, false, std::nullopt));
         },
         "Office access is required for this operation."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        signInAs(c.caller, c.caller == UserRole::office ? office : amy);
        testsupport::expectStateError([&] { c.run(*repository); }, c.message);
        // Checked after every case, so a request sent by one operation cannot be hidden by the
        // next.
        EXPECT_TRUE(nothingSent());
    }
    // With no user there is no role to test, so the error concerns the missing profile instead of
    // driver access.
    session.user.reset();
    testsupport::expectStateError(
        [&] { awaitTask(repository->withdrawMyOffer(QStringLiteral("o1"))); },
        "No authenticated PlimSorra user profile is available.");
}
