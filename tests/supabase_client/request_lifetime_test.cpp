/*
 * Holds calls open on a stalling server and checks how they end when the process-wide functions
 * endAllRequests and closeNetwork run. startCall launches a call whose result lands in a shared
 * outcome, pumpUntil turns the event loop until the server has the request, and failureOf turns
 * the outcome into text to compare. Most checks then read the outcomes without turning the loop
 * again, so a failure that came late would show as still running. The last two tests share one
 * static record and work only in their written order within one process.
 */
#include <QCoreApplication>
#include <QNetworkReply>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

#include "platform/errors/errors.h"
#include "platform/storage/secure_store.h"
#include "platform/supabase/client_core.h"
#include "platform/supabase/requests_in_flight.h"
#include "platform/supabase/supabase_client.h"
#include "scripted_http_server.h"
#include "support/await_task.h"

using platform::supabase::ClientOptions;
using platform::supabase::SupabaseClient;
using testsupport::pumpUntil;
using testsupport::ScriptedHttpServer;
using Reply = ScriptedHttpServer::Reply;
using Request = ScriptedHttpServer::Request;

namespace {

SupabaseClient lifetimeClientFor(const QUrl &url)
{
    ClientOptions options;
    options.secureStore = std::make_shared<platform::InMemorySecureStore>();
    return SupabaseClient(url, QStringLiteral("sb_publishable_test"), options);
}

using Outcome = testsupport::detail::TaskOutcome<Json>;

// Starts a server function call and leaves it running; the outcome tells when and how it ended.
std::shared_ptr<Outcome> startCall(const SupabaseClient &client, const char *function)
{
    // Shared, because the call goes on writing to it after this function has returned and its
    // local driver is gone.
    auto outcome = std::make_shared<Outcome>();
    [[maybe_unused]] auto driver
        = testsupport::detail::drive<Json>(client.rpc(QString::fromLatin1(function)), outcome);
    return outcome;
}

QString failureOf(const Outcome &outcome)
{
    // Asked first, since a call still running has no error either and would otherwise read as
    // answered. The texts in angle brackets cannot be mistaken for an error message, so a failed
    // comparison tells which of the ways the call went.
    if (!outcome.done)
        return QStringLiteral("<still running>");
    if (!outcome.error)
        return QStringLiteral("<answered>");
    // Rethrowing is how the type behind an exception_ptr is found out. An exception of neither
    // kind leaves this function and fails the test that asked.
    try {
        std::rethrow_exception(outcome.error);
    } catch (const platform::NetworkError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QStringLiteral("<not a NetworkError: %1>").arg(QString::fromUtf8(error.what()));
    }
}

} // namespace

TEST(SupabaseRequestLifetime, EndingAllRequestsFailsEachAwaiterAtOnceAndDropsTheManager)
{
    ScriptedHttpServer server([](const Request &) {
        Reply reply;
        reply.stall = true;
        return reply;
    });
    const SupabaseClient first = lifetimeClientFor(server.url());
    const SupabaseClient second = lifetimeClientFor(server.url());
    const QList<std::shared_ptr<Outcome>> calls
        = {startCall(first, "slow_a"), startCall(first, "slow_b"), startCall(second, "slow_c")};
    // The requests must have reached the server first; otherwise the test would end calls that
    // were never really on the wire.
    ASSERT_TRUE(pumpUntil([&] { return server.requests().size() == 3; }));

    platform::supabase::endAllRequests();

    // Without a turn of the loop: every awaiter has its failure when the call returns.
    for (const std::shared_ptr<Outcome> &call : calls)
        EXPECT_EQ(failureOf(*call), QStringLiteral("Network request failed: request cancelled"));
    // Both clients are checked because the one call to endAllRequests has to reach every client,
    // not just the one that sent last.
    EXPECT_FALSE(first.core()->holdsNetwork());
    EXPECT_FALSE(second.core()->holdsNetwork());
    EXPECT_EQ(platform::supabase::requestsInFlight(), 0);

    // The clients carry on: a later request makes a manager of its own and is answered.
    server.setHandler([](const Request &) { return Reply{200, "7"}; });
    // The body 7 is a complete JSON document, so the call yields the number 7. The first client is
    // used again on purpose: ending its requests must not have spoiled it.
    EXPECT_EQ(testsupport::awaitTask(first.rpc(QStringLiteral("quick"))), Json(7));
}

TEST(SupabaseRequestLifetime, AClosedNetworkRefusesEveryLaterRequestAtOnce)
{
    ScriptedHttpServer server([](const Request &) {
        Reply reply;
        reply.stall = true;
        return reply;
    });
    const SupabaseClient client = lifetimeClientFor(server.url());
    const std::shared_ptr<Outcome> pending = startCall(client, "slow");
    ASSERT_TRUE(pumpUntil([&] { return server.requests().size() == 1; }));

    // One call is waiting before the network closes and two start after it. The first must be
    // cancelled, the others refused, and the two messages below tell these apart.
    platform::supabase::closeNetwork();
    const std::shared_ptr<Outcome> later = startCall(client, "later");
    const std::shared_ptr<Outcome> fromNewClient
        = startCall(lifetimeClientFor(server.url()), "from_a_new_client");
    // Reopened before the outcomes are examined, because closing also hits clients made afterwards
    // and would carry over into later tests.
    platform::supabase::reopenNetworkForTests();

    EXPECT_EQ(failureOf(*pending), QStringLiteral("Network request failed: request cancelled"));
    EXPECT_EQ(failureOf(*later),
              QStringLiteral("Network request failed: the application is closing"));
    EXPECT_EQ(failureOf(*fromNewClient),
              QStringLiteral("Network request failed: the application is closing"));
    EXPECT_FALSE(client.core()->holdsNetwork());
    // Still the one request from before the closing: neither refused call got as far as the
    // server.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(SupabaseRequestLifetime, AnAwaiterThatSendsAgainWhileRequestsEndIsRefusedNotSent)
{
    ScriptedHttpServer server([](const Request &) {
        Reply reply;
        reply.stall = true;
        return reply;
    });
    const SupabaseClient client = lifetimeClientFor(server.url());
    // A caller that retries on failure, as a refresh after an error might.
    auto retried = std::make_shared<Outcome>();
    // The client is taken by value so that the coroutine owns its copy across each suspension, and
    // the lambda captures nothing, so no closure has to outlive the call.
    const auto retrying = [](SupabaseClient client) -> QCoro::Task<Json> {
        try {
            co_return co_await client.rpc(QStringLiteral("first"));
        } catch (const platform::NetworkError &) { }
        // Sent after the handler has ended, because co_await is not allowed inside a catch block.
        // This line runs while endAllRequests is still at work, which is the moment under test.
        co_return co_await client.rpc(QStringLiteral("retry"));
    };
    [[maybe_unused]] auto driver = testsupport::detail::drive<Json>(retrying(client), retried);
    ASSERT_TRUE(pumpUntil([&] { return server.requests().size() == 1; }));

    platform::supabase::endAllRequests();

    // This is the failure of the second call, as the first one was caught. A retry that had been
    // let through would show as still running.
    EXPECT_EQ(failureOf(*retried), QStringLiteral("Network request failed: request cancelled"));
    EXPECT_FALSE(client.core()->holdsNetwork());
    EXPECT_EQ(server.requests().size(), 1);
}

namespace {

// What the first of the two cases below leaves running, for the second to look at.
struct LeftRunning
{
    std::shared_ptr<Outcome> call;
    // Weak, so that this record does not itself keep the core alive and distort what the second
    // case finds.
    std::weak_ptr<platform::supabase::detail::ClientCore> core;
    // Owned by the application, so that it goes with it when the second case is filtered out.
    QPointer<ScriptedHttpServer> server;
};

LeftRunning &leftByTheEarlierCase()
{
    // A function static outlives the test objects, which is what lets one case hand its state to
    // the next.
    static LeftRunning left;
    return left;
}

} // namespace

TEST(SupabaseRequestLifetimeAcrossCases, ACaseEndsLeavingItsRequestWaiting)
{
    // On the heap because it must outlive this test: were it destroyed here, the closed connection
    // would end the request and the second case would prove nothing.
    auto *server = new ScriptedHttpServer([](const Request &) {
        Reply reply;
        reply.stall = true;
        return reply;
    });
    server->setParent(QCoreApplication::instance());
    const SupabaseClient client = lifetimeClientFor(server->url());
    LeftRunning &left = leftByTheEarlierCase();
    left = {startCall(client, "slow"), client.core(), server};
    ASSERT_TRUE(pumpUntil([&] { return server->requests().size() == 1; }));
    EXPECT_FALSE(left.call->done);
}

TEST(SupabaseRequestLifetimeAcrossCases, TheNextCaseStartsWithThatRequestEnded)
{
    LeftRunning &left = leftByTheEarlierCase();
    // Also covers a shuffled run in which this case comes first.
    if (!left.call)
        GTEST_SKIP() << "runs after ACaseEndsLeavingItsRequestWaiting, which was not run";
    // Takes over from the application. A QObject leaves its parent when deleted, so the
    // application will not delete it a second time.
    const std::unique_ptr<ScriptedHttpServer> server(left.server.data());
    // Ended as the earlier case ended, while its server still held the request: nothing of it
    // can reach this case.
    EXPECT_EQ(failureOf(*left.call), QStringLiteral("Network request failed: request cancelled"));
    EXPECT_EQ(platform::supabase::requestsInFlight(), 0);
    const std::shared_ptr<platform::supabase::detail::ClientCore> core = left.core.lock();
    // Either result will do: the core is gone, or it lives on without its network.
    EXPECT_TRUE(!core || !core->holdsNetwork());
    // Emptied so that a repeated run in the same process starts afresh.
    left = {};
}
