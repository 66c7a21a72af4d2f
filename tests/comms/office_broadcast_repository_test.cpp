/*
 * Runs the broadcast repository against the fixture's local backend, signed in as the office.
 * Calls go through awaitTask, after which the tests look at the parameters the backend received,
 * the parsed result or the stored rows. Some tests replace a function's answer with answer() to
 * see how unusual replies are read, while the others rely on the backend's own behaviour for
 * counting, replays and refusals.
 */
#include <functional>
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "comms/office_broadcast_repository.h"
#include "comms_backend_fixture.h"
#include "support/expect_error.h"

namespace {

using testsupport::awaitTask;

class OfficeBroadcastRepositoryTest : public testsupport::CommsBackendFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs before the sign-in, which works on the state the fixture prepares.
        CommsBackendFixture::SetUp();
        signInAs(office);
    }

    std::unique_ptr<OfficeBroadcastRepository> repository = RepositoryFactory::officeBroadcast();
};

TEST_F(OfficeBroadcastRepositoryTest, CountsTheNamedWorkplacesActiveDrivers)
{
    EXPECT_EQ(awaitTask(repository->countActiveDrivers(companyA)), 2);
    EXPECT_EQ(lastParams(QStringLiteral("count_active_company_drivers")),
              (Json{{"p_company_id", companyA}}));
}

TEST_F(OfficeBroadcastRepositoryTest, TheDriverCountReadsWholeNumbersFromAnyAnswer)
{
    // A JSON number loses its fraction, so 7.9 gives 7, but a string must be a whole number
    // throughout: "7" gives 7 while "7.9" gives 0. Null and words also give 0 instead of an error.
    const struct
    {
        Json answer;
        int expected;
    } cases[] = {{7, 7}, {7.9, 7}, {"7", 7}, {nullptr, 0}, {"seven", 0}, {"7.9", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer.dump());
        answer(QStringLiteral("count_active_company_drivers"), c.answer);
        EXPECT_EQ(awaitTask(repository->countActiveDrivers(companyA)), c.expected);
    }
}

TEST_F(OfficeBroadcastRepositoryTest, ABroadcastReachesTheDriversOnceForOneKey)
{
    const OfficeBroadcastResult first = awaitTask(repository->sendBroadcast(
        companyA, QStringLiteral("key-1"), QStringLiteral("Yard closes at 6 today.")));
    EXPECT_EQ(lastParams(QStringLiteral("send_office_driver_broadcast")),
              (Json{{"p_message", "Yard closes at 6 today."},
                    {"p_idempotency_key", "key-1"},
                    {"p_company_id", companyA}}));
    EXPECT_EQ(first.recipientCount, 2);
    EXPECT_FALSE(first.idempotentReplay);
    EXPECT_EQ(first.companyId, companyA);

    // The same key and message again must return the first broadcast's id, flagged as a replay,
    // and leave a single stored row. A retry after a lost reply therefore does not notify the
    // drivers twice.
    const OfficeBroadcastResult again = awaitTask(repository->sendBroadcast(
        companyA, QStringLiteral("key-1"), QStringLiteral("Yard closes at 6 today.")));
    EXPECT_TRUE(again.idempotentReplay);
    EXPECT_EQ(again.broadcastId, first.broadcastId);
    EXPECT_EQ(backend().rows(QStringLiteral("office_driver_broadcasts")).size(), 1);
}

TEST_F(OfficeBroadcastRepositoryTest, AnAnswerThatIsNotAnObjectIsNoData)
{
    // The array holds a usable object, yet it is not unwrapped; the error names the function that
    // was called.
    answer(QStringLiteral("send_office_driver_broadcast"),
           Json::array({Json{{"recipientCount", 2}}}));
    testsupport::expectStateError(
        [&] {
            awaitTask(repository->sendBroadcast(companyA, QStringLiteral("key-2"),
                                                QStringLiteral("Hello")));
        },
        "send_office_driver_broadcast returned no data");
}

TEST_F(OfficeBroadcastRepositoryTest, AnotherWorkplaceRefusesTheOfficeWithTheWriteSentence)
{
    // Reading the count and sending are both refused with the same sentence, although one of them
    // writes nothing.
    for (const auto &run : std::initializer_list<std::function<void()>>{
             [&] { awaitTask(repository->countActiveDrivers(companyB)); },
             [&] {
                 awaitTask(repository->sendBroadcast(companyB, QStringLiteral("key-3"),
                                                     QStringLiteral("Hello")));
             }})
        testsupport::expectStateError(run, "You do not have permission for this action.");
    // The refusal has to come before the insert, so no broadcast row may remain.
    EXPECT_TRUE(backend().rows(QStringLiteral("office_driver_broadcasts")).empty());
}

} // namespace
