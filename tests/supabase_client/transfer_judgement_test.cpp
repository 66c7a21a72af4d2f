/*
 * Checks when the client must refuse to treat an exchange as good: a body that ends early or
 * stalls, a redirect, or a project URL that may not carry the key. The transfer and redirect tests
 * run a real client against scripted local servers and look at the error it throws. The stalled
 * cases hand their task to a helper that pumps events until the headers are in and then moves
 * manual time past the client's limit, so no real waiting is needed. The length and URL rules are
 * also tested directly, as tables of inputs with the expected verdict.
 */
#include <QNetworkReply>
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/storage/secure_store.h"
#include "platform/supabase/client_core.h"
#include "platform/supabase/supabase_auth_client.h"
#include "platform/supabase/supabase_client.h"
#include "scripted_http_server.h"
#include "support/await_task.h"
#include "support/manual_time.h"

using platform::supabase::ClientOptions;
using platform::supabase::SupabaseClient;
using testsupport::awaitTask;
using testsupport::ScriptedHttpServer;
using Reply = ScriptedHttpServer::Reply;
using Request = ScriptedHttpServer::Request;

namespace {

// Every call builds a new in-memory store, so no session passes from one client to another. The
// time-out is a parameter because the stalled cases need the client's limit to equal the span by
// which they advance time.
SupabaseClient clientFor(const QUrl &url, int timeoutMs = 2000)
{
    ClientOptions options;
    options.requestTimeoutMs = timeoutMs;
    options.secureStore = std::make_shared<platform::InMemorySecureStore>();
    return SupabaseClient(url, QStringLiteral("sb_publishable_test"), options);
}

// Whether one of the client's requests has its answer's headers but not the rest.
bool transferJudgementHeadersIn(const SupabaseClient &client)
{
    // Replies are found as children of the client's network object. The status attribute becomes
    // valid when the headers have arrived, and a finished reply is skipped, so what is left is a
    // transfer waiting for its body.
    for (const QNetworkReply *reply : client.core()->network().findChildren<QNetworkReply *>()) {
        if (!reply->isFinished()
            && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return true;
    }
    return false;
}

// Runs the task to its end, returning its value or rethrowing what it threw. Each time an answer
// has gone silent after its headers, manual time moves on by the span, as it would pass while
// a stalled server says nothing more.
template <typename T>
T transferJudgementAwaitStalled(QCoro::Task<T> task, const SupabaseClient &client,
                                testsupport::ManualTimers &manual, std::chrono::milliseconds span)
{
    // The outcome is shared between the driver, which fills it in as the task runs, and the loop
    // below, which watches its done flag.
    auto outcome = std::make_shared<testsupport::detail::TaskOutcome<T>>();
    [[maybe_unused]] auto driver = testsupport::detail::drive<T>(std::move(task), outcome);
    // One pass may not be enough: after time has moved on, the task may still be running with its
    // headers in, and then another span is passed. If neither condition comes true while pumping,
    // the throw ends the loop instead of letting it hang.
    while (!outcome->done) {
        if (!testsupport::pumpUntil(
                [&] { return outcome->done || transferJudgementHeadersIn(client); }))
            throw std::runtime_error("the request neither ended nor had its headers in time");
        if (!outcome->done)
            manual.advance(span);
    }
    // This must come before the value is read, since a task that threw has its exception rethrown
    // here and leaves no value to move out.
    testsupport::detail::settle(*outcome, std::chrono::seconds(10));
    return std::move(*outcome->value);
}

} // namespace

TEST(SupabaseTransfer, AnAnswerCutShortIsANetworkErrorNeverASuccess)
{
    // The server announces a body of 1000 bytes but stops after 10, so both cases have a valid
    // status and a partial body.
    const QByteArray whole(1000, 'x');
    struct Case
    {
        const char *name;
        bool stallBody;
        platform::NetworkError::Cause cause;
    };
    const Case cases[] = {
        {"connection dropped mid-body", false, platform::NetworkError::Cause::Other},
        {"transfer timed out after the headers", true, platform::NetworkError::Cause::TimedOut},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHttpServer server([&](const Request &) {
            Reply reply;
            reply.body = whole;
            reply.contentType = "application/octet-stream";
            reply.cutAfter = 10;
            reply.stallBody = c.stallBody;
            return reply;
        });
        // The transfer time-out runs on manual time: a silent server's wait is passed at once.
        testsupport::ManualTimers manual;
        // One constant serves as the client's limit and as the span advanced, so a single step
        // reaches the time-out.
        constexpr std::chrono::milliseconds timeout(400);
        // The client is rebuilt for each case, after the server whose URL it needs.
        SupabaseClient client = clientFor(server.url(), int(timeout.count()));
        // A dropped connection ends by itself; only a silent one has time passed for it.
        const auto run = [&](auto task) {
            // The lambda is generic because the download and the table read return tasks of
            // different types.
            return c.stallBody
                ? transferJudgementAwaitStalled(std::move(task), client, manual, timeout)
                : awaitTask(std::move(task));
        };
        // An exception of another type is not caught here and so fails the test as well.
        try {
            const QByteArray bytes = run(client.storage().from("photos").download("a.jpg"));
            ADD_FAILURE() << "the download succeeded with " << bytes.size() << " bytes";
        } catch (const platform::NetworkError &error) {
            EXPECT_EQ(error.cause(), c.cause);
        }
        // The table read goes through the same cut or stalled answer. Here the error's type is
        // checked, not its cause.
        EXPECT_THROW(run(client.from("vehicles").select().execute()), platform::NetworkError);
    }
}

// Qt at times ends a reply whose connection closed mid-body with no error, as if it were whole:
// the body is then measured against the length its answer announced.
TEST(SupabaseTransfer, ABodyShorterThanItsAnnouncedLengthIsCutShortWhateverQtSays)
{
    // Any difference from a usable length counts as cut short, even a surplus: 12 bytes against 10
    // announced. Spaces around the number are accepted, so " 1000 " still means 1000. The length
    // is not compared when it is missing, not a number, or describes compressed bytes, as with
    // 4000 bytes read against 1000 sent under gzip. HEAD, 204 and 304 answers have no body, so
    // zero bytes are right whatever length they name.
    const struct
    {
        const char *name;
        QByteArray method;
        int status;
        QByteArray contentLength;
        QByteArray contentEncoding;
        qsizetype received;
        bool cutShort;
    } cases[] = {
        {"a body of the length announced", "GET", 200, "1000", {}, 1000, false},
        {"ten bytes of a thousand", "GET", 200, "1000", {}, 10, true},
        {"an error answer cut short", "POST", 409, "120", {}, 40, true},
        {"nothing of a thousand", "GET", 200, " 1000 ", {}, 0, true},
        {"more than announced", "GET", 200, "10", {}, 12, true},
        {"no length announced", "GET", 200, {}, {}, 10, false},
        {"a length that is no number", "GET", 200, "many", {}, 10, false},
        {"a body sent as it is", "GET", 200, "1000", "identity", 10, true},
        {"a compressed body, its length not the one read", "GET", 200, "1000", "gzip", 4000, false},
        {"the answer to HEAD", "HEAD", 200, "1000", {}, 0, false},
        {"no content", "DELETE", 204, "12", {}, 0, false},
        {"not modified", "GET", 304, "1000", {}, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::supabase::detail::bodyCutShort(c.method, c.status, c.contentLength,
                                                           c.contentEncoding, c.received),
                  c.cutShort);
    }
}

TEST(SupabaseTransfer, ARedirectIsNotFollowedWithTheKeyAndToken)
{
    // This server would answer a followed redirect with a valid empty list, so following it would
    // show both as a successful read and as a recorded request.
    ScriptedHttpServer elsewhere([](const Request &) { return Reply{200, "[]"}; });
    ScriptedHttpServer backend([&](const Request &) {
        Reply reply{302, {}};
        reply.headers.append({"Location", elsewhere.url().toEncoded() + "/rest/v1/vehicles"});
        return reply;
    });
    SupabaseClient client = clientFor(backend.url());
    try {
        awaitTask(client.from("vehicles").select().execute());
        ADD_FAILURE() << "the redirected read succeeded";
    } catch (const platform::RestError &error) {
        // The redirect itself becomes the error, with its own status kept.
        EXPECT_EQ(error.httpStatus(), 302);
    }
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST(SupabaseTransfer, OnlyHttpsOrALoopbackHostMayCarryTheKey)
{
    const struct
    {
        const char *url;
        bool allowed;
    } cases[] = {
        {"https://abc.supabase.co", true}, {"http://127.0.0.1:54321", true},
        {"http://localhost:54321", true},  {"http://[::1]:54321", true},
        {"http://abc.supabase.co", false}, {"http://192.168.1.10:54321", false},
        {"ftp://abc.supabase.co", false},  {"https://", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(platform::supabase::isAllowedProjectUrl(url), c.allowed);
        // The constructor must agree with the predicate, so a refused URL never yields a client.
        if (c.allowed)
            EXPECT_NO_THROW(clientFor(url));
        else
            EXPECT_THROW(clientFor(url), platform::ArgumentError);
    }
}
