/*
 * Checks how SupabaseAuthClient keeps, renews and gives up a session while the server and the
 * secure store answer late, wrongly or not at all. SessionFixture builds a client on a store the
 * test can hold or make fail and records each announced state. Calls that must overlap are wrapped
 * in Tracked, and pumpUntil turns the event loop to a known point before the next step is let go.
 * Tokens carry numbers, so the test can tell which answer won.
 */
#include <gtest/gtest.h>
#include <memory>

#include "platform/errors/errors.h"
#include "platform/supabase/supabase_auth_client.h"
#include "platform/supabase/supabase_client.h"
#include "platform/time/clock.h"
#include "scripted_http_server.h"
#include "support/await_task.h"
#include "support/gated_secure_store.h"
#include "support/manual_time.h"

namespace session_lifecycle_test {

using platform::supabase::AuthChangeEvent;
using platform::supabase::AuthState;
using platform::supabase::ClientOptions;
using platform::supabase::SignOutReason;
using platform::supabase::SupabaseAuthClient;
using platform::supabase::SupabaseClient;
using testsupport::awaitTask;
using testsupport::GatedSecureStore;
using testsupport::pumpUntil;
using testsupport::ScriptedHttpServer;
using Reply = ScriptedHttpServer::Reply;
using Request = ScriptedHttpServer::Request;
using Operation = GatedSecureStore::Operation;

namespace {

// Sign-in uses the same path with another grant type, so the query belongs to what is matched.
const QByteArray kRefreshTarget = "/auth/v1/token?grant_type=refresh_token";
const QString kKey = QStringLiteral("test-session");

// Builds both the server's answer to a token request and the text of a stored session. An
// expiresAt of 0 stands for an hour from now, in whole seconds of the application's clock.
QByteArray tokenAnswer(const QString &access, const QString &refresh, qint64 expiresAt = 0)
{
    Json answer = Json::object();
    answer["access_token"] = access;
    answer["token_type"] = "bearer";
    answer["expires_in"] = 3600;
    answer["expires_at"] = expiresAt != 0
        ? expiresAt
        : platform::Clock::nowUtc().millisecondsSinceEpoch() / 1000 + 3600;
    answer["refresh_token"] = refresh;
    answer["user"] = Json::parse(R"({"id":"u1","email":"a@example.com","user_metadata":{}})");
    return platform::json::dump(answer);
}

// A session saved by an earlier run whose access token has run out.
QString expiredStoredSession()
{
    // Ten seconds ago, so the token has run out whatever the rounding to whole seconds does.
    const qint64 past = platform::Clock::nowUtc().millisecondsSinceEpoch() / 1000 - 10;
    return QString::fromUtf8(tokenAnswer("access-1", "refresh-1", past));
}

// Counts what the server has received, answered or not, which makes it a way to wait until a
// stalled request has arrived.
int countOf(const ScriptedHttpServer &server, const QByteArray &targetPrefix)
{
    int count = 0;
    for (const Request &request : server.requests())
        count += request.target.startsWith(targetPrefix) ? 1 : 0;
    return count;
}

// Runs a task on its own and says when it has finished, whatever it threw.
template <typename T> QCoro::Task<> track(QCoro::Task<T> task, std::shared_ptr<bool> done)
{
    // The exception is dropped so that the flag is set on failure as well; a test that waits for
    // the end would hang otherwise. Those that care about the outcome look at the session or the
    // states.
    try {
        co_await std::move(task);
    } catch (...) { }
    *done = true;
}

// Starts the work on construction and keeps its task, so that a test can go on with other steps
// while the work is under way.
struct Tracked
{
    // Must stay declared before the task: members are initialised in this order, and the task's
    // initialiser already passes this flag on.
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
    QCoro::Task<> task;

    template <typename T>
    explicit Tracked(QCoro::Task<T> work)
        : task(track(std::move(work), done))
    { }
    bool finished() const { return *done; }
};

struct SessionFixture
{
    std::shared_ptr<GatedSecureStore> store = std::make_shared<GatedSecureStore>();
    QList<AuthState> states;
    // The receiver of the signal connection. Declared last, it is destroyed first, which cuts the
    // connection before the list it appends to goes away.
    QObject context;

    SupabaseClient makeClient(const QUrl &url, bool autoRefresh = true, int timeoutMs = 30'000)
    {
        ClientOptions options;
        options.secureStore = store;
        options.storageKey = kKey;
        options.autoRefreshToken = autoRefresh;
        // Start and ceiling are both one second, so each retry comes after the same wait and a
        // test can advance by exactly that much.
        options.refreshRetrySeconds = 1;
        options.refreshRetryMaxSeconds = 1;
        options.requestTimeoutMs = timeoutMs;
        SupabaseClient client(url, QStringLiteral("sb_publishable_test"), options);
        // Connected before the client is handed out, so that not even the first announcement is
        // missed.
        QObject::connect(&client.auth(), &SupabaseAuthClient::authStateChanged, &context,
                         [this](const AuthState &state) { states.append(state); });
        return client;
    }

    // Reads the store directly and not through the client, to show what a later start would find.
    // It is empty when nothing is stored.
    std::optional<QString> storedRefreshToken() const
    {
        const std::optional<QString> text = store->peek(kKey);
        if (!text)
            return std::nullopt;
        return platform::json::stringAt(platform::json::parse(*text), "refresh_token");
    }
};

} // namespace

TEST(SupabaseAuthSession, ARefreshInFlightNeverUndoesASignOut)
{
    struct Case
    {
        const char *name;
        // Whether the server sits on the sign-out until the refresh has been answered.
        bool logoutWaitsForTheRefresh;
        // Whether the keychain is slow and finishes its jobs newest first.
        bool slowKeychainNewestFirst;
    };
    // The cases differ in what finishes last: the refresh answer after the whole sign-out, the
    // sign-out answer after the refresh, or the store's write after its removal.
    const Case cases[] = {
        {"refresh answered after the sign-out", false, false},
        {"refresh answered while the server is told of the sign-out", true, false},
        {"the keychain removes the session before it writes the refreshed one", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHttpServer server([&c](const Request &request) {
            if (request.target.startsWith("/auth/v1/token?grant_type=password"))
                return Reply{200, tokenAnswer("access-1", "refresh-1")};
            // With the slow store the answer comes at once, as there the write is what is late;
            // otherwise the fourth field stalls the request until the test answers it.
            if (request.target.startsWith(kRefreshTarget))
                return c.slowKeychainNewestFirst ? Reply{200, tokenAnswer("access-2", "refresh-2")}
                                                 : Reply{200, {}, {}, true};
            return c.logoutWaitsForTheRefresh ? Reply{204, {}, {}, true} : Reply{204, {}};
        });
        SessionFixture fixture;
        // Automatic refresh is off so that the only refresh the server sees is the one started
        // below.
        SupabaseClient client = fixture.makeClient(server.url(), /*autoRefresh=*/false);
        awaitTask(client.auth().signInWithPassword("a@example.com", "pw"));
        // Held only after the sign-in, whose own write has to go through first.
        if (c.slowKeychainNewestFirst)
            fixture.store->hold();

        Tracked refreshing(client.auth().refreshSession());
        // Waits for the point at which the refresh is stuck: with its write queued in the store,
        // or with its request lying at the server.
        if (c.slowKeychainNewestFirst)
            ASSERT_TRUE(pumpUntil([&] { return !fixture.store->waiting().isEmpty(); }));
        else
            ASSERT_TRUE(pumpUntil([&] { return countOf(server, kRefreshTarget) == 1; }));
        // Marks where the sign-out begins, since only states announced after it must be free of a
        // refresh.
        const qsizetype statesBeforeSignOut = fixture.states.size();
        Tracked signingOut(client.auth().signOut());
        ASSERT_TRUE(pumpUntil([&] { return countOf(server, "/auth/v1/logout") == 1; }));

        if (c.logoutWaitsForTheRefresh) {
            // The server answers its oldest stalled request first. That is the refresh, which
            // arrived before the sign-out, so the second answer goes to the sign-out.
            ASSERT_TRUE(server.answerStalled(Reply{200, tokenAnswer("access-2", "refresh-2")}));
            ASSERT_TRUE(pumpUntil([&] { return refreshing.finished(); }));
            ASSERT_TRUE(server.answerStalled(Reply{204, {}}));
        } else if (!c.slowKeychainNewestFirst) {
            // Here the sign-out is over entirely before the refresh gets its answer.
            ASSERT_TRUE(pumpUntil([&] { return signingOut.finished(); }));
            ASSERT_TRUE(server.answerStalled(Reply{200, tokenAnswer("access-2", "refresh-2")}));
        }
        // Lets one store job go per turn, the newest first: of two waiting, index 1 goes before
        // index 0. Jobs may queue up later, so it ends only when none waits and both calls are
        // finished.
        ASSERT_TRUE(pumpUntil([&] {
            const qsizetype waiting = fixture.store->waiting().size();
            if (waiting > 0)
                fixture.store->release(static_cast<int>(waiting - 1));
            return waiting == 0 && refreshing.finished() && signingOut.finished();
        }));

        EXPECT_FALSE(client.auth().currentSession());
        EXPECT_TRUE(client.auth().lastState().isUserRequestedSignOut());
        // A session written after the removal would bring the user back at the next start.
        EXPECT_EQ(fixture.store->peek(kKey), std::nullopt);
        for (qsizetype i = statesBeforeSignOut; i < fixture.states.size(); ++i)
            EXPECT_NE(fixture.states[i].event, AuthChangeEvent::TokenRefreshed) << i;
    }
}

TEST(SupabaseAuthSession, AFailedKeychainWriteKeepsTheRefreshedSessionAndItsNewRefreshToken)
{
    // Like the real server: a refresh token works once, and the next refresh needs the new one.
    QStringList used;
    ScriptedHttpServer server([&used](const Request &request) {
        if (!request.target.startsWith(kRefreshTarget))
            return Reply{200, tokenAnswer("access-1", "refresh-1")};
        const QString token
            = platform::json::stringAt(platform::json::parse(request.body), "refresh_token");
        // A token presented twice is refused, so a client that fell back on the stored refresh-1
        // would be found out by the second refresh.
        if (used.contains(token))
            return Reply{400, R"({"error_code":"refresh_token_already_used","msg":"Invalid"})"};
        used.append(token);
        // The first refresh has one used token and hands out number 2, the second hands out number
        // 3.
        const QString next = QString::number(used.size() + 1);
        return Reply{200, tokenAnswer("access-" + next, "refresh-" + next)};
    });
    SessionFixture fixture;
    SupabaseClient client = fixture.makeClient(server.url(), /*autoRefresh=*/false);
    awaitTask(client.auth().signInWithPassword("a@example.com", "pw"));

    // Failing only from here on, so that the sign-in has stored refresh-1 and the store is left
    // behind by the refresh.
    fixture.store->setFailing(Operation::Write, true);
    EXPECT_EQ(awaitTask(client.auth().refreshSession()).accessToken, "access-2");
    EXPECT_EQ(client.auth().currentSession()->refreshToken, "refresh-2");
    EXPECT_EQ(fixture.states.back().event, AuthChangeEvent::TokenRefreshed);
    // The store still has the spent token while the client holds the new one, which is the gap
    // that the next refresh must get over.
    EXPECT_EQ(fixture.storedRefreshToken(), "refresh-1");

    // The keychain works again: the next session reaches it, and the server took refresh-2.
    fixture.store->setFailing(Operation::Write, false);
    EXPECT_EQ(awaitTask(client.auth().refreshSession()).accessToken, "access-3");
    // The order shows that the second refresh took its token from the session in memory, not from
    // the store.
    EXPECT_EQ(used, (QStringList{"refresh-1", "refresh-2"}));
    EXPECT_EQ(fixture.storedRefreshToken(), "refresh-3");
}

TEST(SupabaseAuthSession, OnlyTheServersRefusalOfTheSessionEndsIt)
{
    struct Case
    {
        const char *name;
        Reply reply;
        bool ends;
    };
    // The status alone does not decide: several endings and the unknown refusal share status 400,
    // and only the error in the body separates them. Whatever says nothing definite about the
    // session must leave it in place.
    const Case cases[] = {
        {"refresh token not found",
         Reply{400, R"({"code":400,"error_code":"refresh_token_not_found","msg":"Invalid"})"},
         true},
        {"refresh token already used",
         Reply{400, R"({"code":400,"error_code":"refresh_token_already_used","msg":"Invalid"})"},
         true},
        {"session gone", Reply{404, R"({"error_code":"session_not_found","msg":"Gone"})"}, true},
        {"user gone", Reply{403, R"({"error_code":"user_not_found","msg":"User not found"})"},
         true},
        {"older server's refusal",
         Reply{400, R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})"},
         true},
        {"rate limited", Reply{429, R"({"error_code":"over_request_rate_limit","msg":"Slow"})"},
         false},
        {"request timeout", Reply{408, R"({"msg":"Request Timeout"})"}, false},
        {"server failure", Reply{500, R"({"error_code":"unexpected_failure","msg":"Oops"})"},
         false},
        {"gateway down", Reply{503, "Service Unavailable", "text/plain"}, false},
        {"unknown refusal", Reply{400, R"({"error_code":"validation_failed","msg":"?"})"}, false},
        {"no answer", Reply{200, {}, {}, true}, false},
    };
    // Each answer is tried twice, because a refresh at start-up runs in the background while the
    // other is awaited by its caller.
    for (const bool atStartUp : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (atStartUp ? " (at start-up)" : " (signed in)"));
            ScriptedHttpServer server([&c](const Request &request) {
                if (request.target.startsWith(kRefreshTarget))
                    return c.reply;
                return Reply{200, tokenAnswer("access-1", "refresh-1")};
            });
            // Timers now move only when the test advances them, so the time-out and the retry need
            // no real waiting.
            testsupport::ManualTimers manual;
            SessionFixture fixture;
            SupabaseClient client = fixture.makeClient(server.url(), true, /*timeoutMs=*/300);
            if (atStartUp) {
                // Put straight into the store, as though an earlier run had left it there.
                fixture.store->put(kKey, expiredStoredSession());
                awaitTask(client.auth().initialize());
                ASSERT_TRUE(pumpUntil([&] { return countOf(server, kRefreshTarget) == 1; }));
                ASSERT_FALSE(fixture.states.isEmpty());
                EXPECT_EQ(fixture.states.first().event, AuthChangeEvent::InitialSession);
                // The expired session is announced all the same; whether it can be renewed is
                // found out afterwards.
                EXPECT_TRUE(fixture.states.first().session);
                if (c.reply.stall)
                    manual.advance(std::chrono::milliseconds(300)); // the request times out
            } else {
                awaitTask(client.auth().signInWithPassword("a@example.com", "pw"));
                // Not awaited yet: with a stalled server it cannot end until the time has been
                // advanced below.
                auto refreshing = client.auth().refreshSession();
                ASSERT_TRUE(pumpUntil([&] { return countOf(server, kRefreshTarget) == 1; }));
                if (c.reply.stall)
                    manual.advance(std::chrono::milliseconds(300));
                // The caller is told of the failure in every case, also when the session is kept.
                EXPECT_THROW(awaitTask(std::move(refreshing)), platform::AuthError);
            }

            if (c.ends) {
                // Waited for, since at start-up nobody awaits the refresh and its end comes with a
                // later turn of the loop.
                ASSERT_TRUE(pumpUntil([&] { return !client.auth().currentSession(); }));
                EXPECT_EQ(fixture.states.back().event, AuthChangeEvent::SignedOut);
                EXPECT_EQ(fixture.states.back().signOutReason, SignOutReason::SessionExpired);
                EXPECT_EQ(fixture.store->peek(kKey), std::nullopt);
            } else {
                // Kept, and tried again on the retry timer.
                ASSERT_TRUE(
                    pumpUntil([&] { return manual.untilNextTimer() == std::chrono::seconds(1); }));
                // Reaches the retry timer exactly, and the second request at the server proves
                // that it was set to refresh and not merely to wait.
                manual.advance(std::chrono::seconds(1));
                ASSERT_TRUE(pumpUntil([&] { return countOf(server, kRefreshTarget) == 2; }));
                ASSERT_TRUE(client.auth().currentSession());
                // The old token must remain in memory and in the store, or the retry and a later
                // start would have nothing to send.
                EXPECT_EQ(client.auth().currentSession()->refreshToken, "refresh-1");
                EXPECT_EQ(fixture.storedRefreshToken(), "refresh-1");
                for (const AuthState &state : fixture.states)
                    EXPECT_NE(state.event, AuthChangeEvent::SignedOut);
            }
        }
    }
}

TEST(SupabaseAuthSession, RetryWaitsDoubleAfterEachFailureUpToTheCeiling)
{
    ClientOptions options;
    options.refreshRetrySeconds = 30;
    options.refreshRetryMaxSeconds = 600;
    // The wait is 30 seconds doubled once for each failure after the first: the fifth gives 30
    // times 16, or 480, and the sixth would give 960 but stops at 600. With 64 failures the
    // doubling would exceed a 64-bit number, so the ceiling has to hold there as well.
    const struct
    {
        int failures;
        int seconds;
    } cases[] = {{1, 30}, {2, 60}, {3, 120}, {5, 480}, {6, 600}, {64, 600}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failures);
        EXPECT_EQ(SupabaseAuthClient::refreshRetryDelaySeconds(c.failures, options), c.seconds);
    }
}

TEST(SupabaseAuthSession, StartUpAnnouncesNoSessionWhenTheKeychainCannotBeRead)
{
    ScriptedHttpServer server([](const Request &) { return Reply{500, {}}; });
    SessionFixture fixture;
    // This session is still valid for an hour, so the failing read is the only reason for starting
    // without it.
    fixture.store->put(kKey, QString::fromUtf8(tokenAnswer("access-1", "refresh-1")));
    fixture.store->setFailing(Operation::Read, true);
    SupabaseClient client = fixture.makeClient(server.url());

    awaitTask(client.auth().initialize());

    EXPECT_TRUE(client.auth().isInitialized());
    // Exactly one state: listeners that wait for the first announcement get it even though the
    // read failed.
    ASSERT_EQ(fixture.states.size(), 1);
    EXPECT_EQ(fixture.states[0].event, AuthChangeEvent::InitialSession);
    EXPECT_FALSE(fixture.states[0].session);
    // Unreadable now is not gone: a later start may read it.
    EXPECT_TRUE(fixture.store->peek(kKey));
    // With no session read there is no token to refresh, so nothing may be sent.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(SupabaseAuthSession, StartUpWaitsForTheSlowKeychainButNotForTheRefresh)
{
    // Never answers, so a start-up that waited for the refresh would not finish.
    ScriptedHttpServer server([](const Request &) { return Reply{200, {}, {}, true}; });
    SessionFixture fixture;
    fixture.store->put(kKey, expiredStoredSession());
    fixture.store->hold();
    SupabaseClient client = fixture.makeClient(server.url());

    Tracked starting(client.auth().initialize());
    // The read is now waiting in the store, so the two checks below look at a start-up that has
    // begun but cannot go on.
    ASSERT_TRUE(pumpUntil([&] { return !fixture.store->waiting().isEmpty(); }));
    EXPECT_FALSE(starting.finished());
    EXPECT_FALSE(client.auth().isInitialized());

    fixture.store->releaseAll();
    ASSERT_TRUE(pumpUntil([&] { return starting.finished(); }));
    // The user comes from the stored session, as the server has answered nothing.
    ASSERT_TRUE(client.auth().currentUser());
    EXPECT_EQ(client.auth().currentUser()->id, "u1");
    ASSERT_EQ(fixture.states.size(), 1);
    EXPECT_EQ(fixture.states[0].event, AuthChangeEvent::InitialSession);
    EXPECT_TRUE(fixture.states[0].session);
    // The expired token is being refreshed meanwhile, in the background.
    EXPECT_TRUE(pumpUntil([&] { return countOf(server, kRefreshTarget) == 1; }));
}

} // namespace session_lifecycle_test
