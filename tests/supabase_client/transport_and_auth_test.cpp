/*
 * Runs the client against scripted local servers to check what it sends, how failures turn into
 * typed errors, and how the auth part keeps, refreshes and ends a session. Many tests sign in
 * first, then read the server's recorded requests, the emitted auth states and the secure store,
 * which should all tell the same story. Expiry is driven by setting the platform clock, while
 * refresh and retry timers are driven by manual timers that the test advances. A test must
 * therefore pump events until a timer is pending before it moves time on, or the step passes with
 * nothing to fire.
 */
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/storage/secure_store.h"
#include "platform/supabase/supabase_auth_client.h"
#include "platform/supabase/supabase_client.h"
#include "platform/time/clock.h"
#include "scripted_http_server.h"
#include "support/await_task.h"
#include "support/manual_time.h"

namespace transport_and_auth_test {

using platform::supabase::AuthChangeEvent;
using platform::supabase::AuthState;
using platform::supabase::ClientOptions;
using platform::supabase::SignOutReason;
using platform::supabase::SupabaseClient;
using testsupport::awaitTask;
using testsupport::ScriptedHttpServer;
using Reply = ScriptedHttpServer::Reply;
using Request = ScriptedHttpServer::Request;

namespace {

// Builds the session answer of the token endpoint. The expiry is counted from the platform clock,
// in whole seconds: with the clock at 1000 s and a lifetime of 3600, expires_at is 4600. A test
// that sets the clock therefore also shifts the expiry of answers made afterwards.
QByteArray tokenAnswer(const QString &access, const QString &refresh, int expiresIn = 3600)
{
    Json answer = Json::object();
    answer["access_token"] = access;
    answer["token_type"] = "bearer";
    answer["expires_in"] = expiresIn;
    answer["expires_at"] = platform::Clock::nowUtc().millisecondsSinceEpoch() / 1000 + expiresIn;
    answer["refresh_token"] = refresh;
    answer["user"] = Json::parse(R"({"id":"u1","email":"a@example.com","user_metadata":{}})");
    return platform::json::dump(answer);
}

// Counts, per path, what the scripted server was asked.
int countOf(const ScriptedHttpServer &server, const QByteArray &targetPrefix)
{
    int count = 0;
    // Matching by prefix lets a caller include as much of the query as it needs to tell one grant
    // type from another.
    for (const Request &request : server.requests())
        count += request.target.startsWith(targetPrefix) ? 1 : 0;
    return count;
}

// Clients made from one fixture share its store, so a second client finds the session that the
// first one saved, and the test can peek at the same entries.
struct AuthFixture
{
    std::shared_ptr<platform::InMemorySecureStore> store
        = std::make_shared<platform::InMemorySecureStore>();

    // The margin is how long before expiry a token already counts as due for refresh. The storage
    // key set here is the name under which the tests look up the saved session, and the one-second
    // retry is what the retry test advances by.
    SupabaseClient makeClient(const QUrl &url, int marginSeconds = 60, bool autoRefresh = true)
    {
        ClientOptions options;
        options.secureStore = store;
        options.storageKey = QStringLiteral("test-session");
        options.refreshMarginSeconds = marginSeconds;
        options.autoRefreshToken = autoRefresh;
        options.refreshRetrySeconds = 1;
        return SupabaseClient(url, QStringLiteral("sb_publishable_test"), options);
    }
};

} // namespace

TEST(SupabaseTransport, RequestsCarryTheKeyAndThenTheSessionToken)
{
    // The token path is answered with a session and all else with an empty list, so one server can
    // serve the reads before and after the sign-in.
    ScriptedHttpServer server([](const Request &request) {
        if (request.target.startsWith("/auth/v1/token"))
            return Reply{200, tokenAnswer("access-1", "refresh-1")};
        return Reply{200, "[]"};
    });
    AuthFixture fixture;
    SupabaseClient client = fixture.makeClient(server.url());

    awaitTask(client.from("t").select().execute());
    awaitTask(client.auth().signInWithPassword("a@example.com", "secret"));
    awaitTask(client.rpc("f"));

    // The exact count also shows that no extra request, such as a refresh, slipped in, which makes
    // the indexes below reliable.
    ASSERT_EQ(server.requests().size(), 3);
    const Request &anonymous = server.requests()[0];
    EXPECT_EQ(anonymous.headers.value("apikey"), "sb_publishable_test");
    // Without a session the publishable key fills both headers. After the sign-in the apikey
    // header stays the same and the bearer value alone changes to the access token.
    EXPECT_EQ(anonymous.headers.value("authorization"), "Bearer sb_publishable_test");
    const Request &signIn = server.requests()[1];
    EXPECT_EQ(signIn.target, "/auth/v1/token?grant_type=password");
    EXPECT_EQ(signIn.body, R"({"email":"a@example.com","password":"secret"})");
    const Request &signedIn = server.requests()[2];
    EXPECT_EQ(signedIn.headers.value("apikey"), "sb_publishable_test");
    EXPECT_EQ(signedIn.headers.value("authorization"), "Bearer access-1");
}

TEST(SupabaseTransport, FailuresWithoutAnAnswerNameTheirCause)
{
    // A port held bound but not listening refuses every connection, and no other process (a
    // test beside this one starting a server on any free port) can take it in the meantime.
    QTcpSocket held;
    // Port 0 lets the system choose a free port, so the number can be read only after the bind has
    // succeeded.
    ASSERT_TRUE(held.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
    const QUrl refusedUrl(QStringLiteral("http://127.0.0.1:%1").arg(held.localPort()));
    ScriptedHttpServer silent([](const Request &) { return Reply{200, {}, {}, true}; });
    // A name longer than DNS allows (over 255 bytes, each label within 63) is a valid URL host
    // that the resolver refuses on this machine without asking a name server, so the lookup
    // fails at once however slow or far the network's resolver is.
    const QString unresolvable
        = (QString(60, QLatin1Char('a')) + QLatin1Char('.')).repeated(5) + "no-such-host.invalid";

    struct Case
    {
        const char *name;
        QUrl url;
        platform::NetworkError::Cause cause;
    };
    // Each case fails at a different stage: the name is never resolved, the connection is refused,
    // or the connection stands and no answer comes.
    const Case cases[] = {
        {"refused", refusedUrl, platform::NetworkError::Cause::Refused},
        {"timed out", silent.url(), platform::NetworkError::Cause::TimedOut},
        {"host lookup", QUrl(QStringLiteral("https://") + unresolvable),
         platform::NetworkError::Cause::HostLookup},
    };
    testsupport::ManualTimers manual;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClientOptions options;
        // This limit is the same 300 ms by which the silent case advances manual time below.
        options.requestTimeoutMs = 300;
        options.secureStore = std::make_shared<platform::InMemorySecureStore>();
        SupabaseClient client(c.url, QStringLiteral("k"), options);
        // The silent server takes the request and never answers: it times out once time has
        // moved past the limit.
        const auto outcomeOf = [&](auto task) {
            if (c.url == silent.url()) {
                // The count is taken before events are pumped, so it leaves out this task's own
                // request. Waiting for a rise, not for a count of one, matters for the sign-in,
                // which reaches the silent server after the read already did.
                const qsizetype asked = silent.requests().size();
                EXPECT_TRUE(
                    testsupport::pumpUntil([&] { return silent.requests().size() > asked; }));
                // Time may move only after the request has reached the server, so that the
                // time-out hits a request that is really waiting for its answer.
                manual.advance(std::chrono::milliseconds(300));
            }
            return awaitTask(std::move(task));
        };
        try {
            outcomeOf(client.from("t").select().execute());
            ADD_FAILURE() << "the read succeeded";
        } catch (const platform::NetworkError &error) {
            // A table read lets the network error through with its cause, whereas the sign-in
            // below wraps the same failure in an AuthError with a code of its own.
            EXPECT_EQ(error.cause(), c.cause);
            EXPECT_TRUE(error.textForm().contains(QLatin1String("NetworkException")));
        }
        try {
            outcomeOf(client.auth().signInWithPassword("a@example.com", "pw"));
            ADD_FAILURE() << "the sign-in succeeded";
        } catch (const platform::AuthError &error) {
            EXPECT_EQ(error.code(), QStringLiteral("network_failure"));
            EXPECT_TRUE(error.message().toLower().contains(QLatin1String("network")));
            // A user who is offline must not be told that the password was wrong, so the message
            // may not mention it.
            EXPECT_FALSE(error.message().toLower().contains(QLatin1String("password")));
        }
    }
}

TEST(SupabaseTransport, ErrorAnswersBecomeTheirServicesErrorKinds)
{
    // The order of the checks matters: "/rest/v1/plain" also matches the general "/rest/v1/"
    // prefix and would get the 409 answer if it were tested second. What matches no prefix is the
    // sign-in, which gets the auth error.
    ScriptedHttpServer server([](const Request &request) {
        if (request.target.startsWith("/rest/v1/plain"))
            return Reply{502, "Bad gateway", "text/html"};
        if (request.target.startsWith("/rest/v1/"))
            return Reply{409,
                         R"({"code":"23505","details":"Key (id)=(1) already exists.",)"
                         R"("hint":null,"message":"duplicate key value"})"};
        if (request.target.startsWith("/storage/v1/"))
            return Reply{400,
                         R"({"statusCode":"409","error":"Duplicate",)"
                         R"("message":"The resource already exists"})"};
        return Reply{400,
                     R"({"code":400,"error_code":"invalid_credentials",)"
                     R"("msg":"Invalid login credentials"})"};
    });
    AuthFixture fixture;
    SupabaseClient client = fixture.makeClient(server.url());

    try {
        awaitTask(client.from("t").insert(Json::object()).execute());
        ADD_FAILURE();
    } catch (const platform::RestError &error) {
        EXPECT_EQ(error.message(), "duplicate key value");
        EXPECT_EQ(error.code(), "23505");
        EXPECT_EQ(error.details(), "Key (id)=(1) already exists.");
        // The answer's hint is JSON null, which must come out as an empty string and not as a
        // parse failure.
        EXPECT_EQ(error.hint(), "");
        EXPECT_EQ(error.httpStatus(), 409);
    }
    try {
        awaitTask(client.from("plain").select().execute());
        ADD_FAILURE();
    } catch (const platform::RestError &error) {
        // This body is not JSON, so its raw text becomes the message.
        EXPECT_EQ(error.message(), "Bad gateway");
        EXPECT_EQ(error.httpStatus(), 502);
    }
    try {
        awaitTask(client.storage().from("b").upload("a.txt", "x"));
        ADD_FAILURE();
    } catch (const platform::StorageError &error) {
        EXPECT_EQ(error.message(), "The resource already exists");
        // The storage answer travels with HTTP status 400 but names "409" in its body, and the
        // body's value is the one reported, turned from a string into a number.
        EXPECT_EQ(error.status(), 409);
        EXPECT_EQ(error.error(), "Duplicate");
    }
    try {
        awaitTask(client.auth().signInWithPassword("a@example.com", "wrong"));
        ADD_FAILURE();
    } catch (const platform::AuthError &error) {
        EXPECT_EQ(error.message(), "Invalid login credentials");
        EXPECT_EQ(error.status(), 400);
        // The answer has both a numeric code and a textual error_code, and the textual one becomes
        // the error's code.
        EXPECT_EQ(error.code(), QStringLiteral("invalid_credentials"));
    }
    // The refused sign-in must not leave a session behind.
    EXPECT_FALSE(client.auth().currentSession());
}

TEST(SupabaseAuth, SessionPersistsInTheSecureStoreAndIsRestoredOnStart)
{
    ScriptedHttpServer server([](const Request &) {
        return Reply{200, tokenAnswer("access-1", "refresh-1")};
    });
    AuthFixture fixture;
    {
        // The inner scope destroys the first client, so the second can learn of the session only
        // through the store.
        SupabaseClient client = fixture.makeClient(server.url());
        awaitTask(client.auth().signInWithPassword("a@example.com", "secret"));
    }
    const std::optional<QString> stored = fixture.store->peek("test-session");
    ASSERT_TRUE(stored);
    const Json saved = platform::json::parse(*stored);
    EXPECT_EQ(saved["refresh_token"], "refresh-1");
    // The password typed at sign-in must not be written along with the tokens.
    EXPECT_FALSE(stored->contains(QLatin1String("secret")));

    SupabaseClient restarted = fixture.makeClient(server.url());
    QList<AuthState> states;
    QObject context;
    // The connection is made before initialize so that the first state is not missed. As context
    // is declared after the list, it is destroyed first and cuts the connection before the list
    // goes away.
    QObject::connect(&restarted.auth(), &platform::supabase::SupabaseAuthClient::authStateChanged,
                     &context, [&states](const AuthState &state) { states.append(state); });
    awaitTask(restarted.auth().initialize());
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(states[0].event, AuthChangeEvent::InitialSession);
    ASSERT_TRUE(states[0].session);
    EXPECT_EQ(states[0].session->accessToken, "access-1");
    EXPECT_EQ(restarted.auth().currentUser()->id, "u1");
    // The last state stays readable, so a listener that comes too late for the signal can still
    // learn it.
    EXPECT_EQ(restarted.auth().lastState().event, AuthChangeEvent::InitialSession);
    EXPECT_EQ(server.requests().size(), 1); // a valid session is not refreshed on start
}

TEST(SupabaseAuth, RestoringAnExpiredSessionRefreshesItOrSignsOutWhenRefused)
{
    struct Case
    {
        const char *name;
        Reply refreshReply;
        bool signedIn;
    };
    // Both cases start from the same expired session and differ in the server's answer to the
    // refresh: a new token pair, or a refusal of the refresh token.
    const Case cases[] = {
        {"refresh accepted", Reply{200, tokenAnswer("access-2", "refresh-2")}, true},
        {"refresh refused",
         Reply{400,
               R"({"code":400,"error_code":"refresh_token_not_found",)"
               R"("msg":"Invalid Refresh Token: Refresh Token Not Found"})"},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHttpServer server([&c](const Request &) { return c.refreshReply; });
        AuthFixture fixture;
        Json expired = platform::json::parse(tokenAnswer("access-1", "refresh-1", 3600));
        // The expiry is put 10 seconds into the past while expires_in still says 3600, so the
        // absolute time must be what marks the session as expired.
        expired["expires_at"] = platform::Clock::nowUtc().millisecondsSinceEpoch() / 1000 - 10;
        // The session goes into the store before initialize runs, just as an earlier run would
        // have left it.
        awaitTask(fixture.store->write("test-session", platform::json::dumpString(expired)));

        SupabaseClient client = fixture.makeClient(server.url());
        QList<AuthState> states;
        QObject context;
        QObject::connect(&client.auth(), &platform::supabase::SupabaseAuthClient::authStateChanged,
                         &context, [&states](const AuthState &state) { states.append(state); });
        awaitTask(client.auth().initialize());

        // The stored session is announced at once and refreshed in the background.
        ASSERT_FALSE(states.isEmpty());
        EXPECT_EQ(states[0].event, AuthChangeEvent::InitialSession);
        ASSERT_TRUE(states[0].session);
        EXPECT_EQ(states[0].session->accessToken, "access-1");
        // The second state is the refresh's outcome, whichever way it went. It needs pumping
        // because initialize returns without waiting for it.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return states.size() == 2; }));
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests()[0].target, "/auth/v1/token?grant_type=refresh_token");
        EXPECT_EQ(server.requests()[0].body, R"({"refresh_token":"refresh-1"})");
        if (c.signedIn) {
            EXPECT_EQ(states[1].event, AuthChangeEvent::TokenRefreshed);
            EXPECT_EQ(client.auth().currentSession()->accessToken, "access-2");
            // The new refresh token has to replace the old one in the store too, or the next start
            // would restore the outdated one.
            EXPECT_TRUE(fixture.store->peek("test-session")->contains("refresh-2"));
        } else {
            EXPECT_EQ(states[1].event, AuthChangeEvent::SignedOut);
            // The reason separates a session that the server ended from a sign-out the user asked
            // for, and the stored entry is removed as well so that the next start does not try it
            // again.
            EXPECT_EQ(states[1].signOutReason, SignOutReason::SessionExpired);
            EXPECT_FALSE(states[1].isUserRequestedSignOut());
            EXPECT_FALSE(client.auth().currentSession());
            EXPECT_FALSE(fixture.store->peek("test-session"));
        }
    }
}

TEST(SupabaseAuth, ATokenAboutToExpireIsRefreshedOnceBeforeConcurrentRequests)
{
    int issued = 0;
    // Just the refresh branch raises the counter, so the password sign-in does not blur the count
    // of refreshes.
    ScriptedHttpServer server([&issued](const Request &request) {
        if (request.target.startsWith("/auth/v1/token?grant_type=password"))
            return Reply{200, tokenAnswer("access-old", "refresh-old", 3600)};
        if (request.target.startsWith("/auth/v1/token?grant_type=refresh_token")) {
            ++issued;
            return Reply{200, tokenAnswer("access-new", "refresh-new", 3600)};
        }
        return Reply{200, "[]"};
    });
    AuthFixture fixture;
    // With the automatic refresh off, the requests themselves have to notice that the token is
    // about to expire.
    SupabaseClient client = fixture.makeClient(server.url(), 60, /*autoRefresh=*/false);
    awaitTask(client.auth().signInWithPassword("a@example.com", "pw"));
    // An hour and a bit later, by the client's clock.
    platform::Clock::setFixedNow(platform::Clock::nowUtc().addSeconds(3590));

    // Both reads are started before either is awaited, so they meet the ageing token together and
    // have to share one refresh.
    auto first = client.from("a").select().execute();
    auto second = client.from("b").select().execute();
    awaitTask(std::move(first));
    awaitTask(std::move(second));

    EXPECT_EQ(issued, 1);
    for (const Request &request : server.requests()) {
        // The sign-in and the refresh are recorded too, so the check is limited to the table
        // reads. Both must have waited for the new token.
        if (request.target.startsWith("/rest/v1/")) {
            EXPECT_EQ(request.headers.value("authorization"), "Bearer access-new");
        }
    }
}

TEST(SupabaseAuth, TheTimerRefreshesBeforeExpiryAndARefusalSignsOutUnrequested)
{
    bool refuse = false;
    // The flag is captured by reference, so the test can switch the server from accepting to
    // refusing between two refreshes.
    ScriptedHttpServer server([&refuse](const Request &request) {
        if (request.target.startsWith("/auth/v1/token?grant_type=refresh_token") && refuse)
            return Reply{400, R"({"error_code":"refresh_token_not_found","msg":"Invalid"})"};
        // The same two-second session answers the sign-in and each accepted refresh, so an
        // accepted refresh leads to a further timer.
        return Reply{200, tokenAnswer("access", "refresh", 2)};
    });
    testsupport::ManualTimers manual;
    AuthFixture fixture;
    SupabaseClient client = fixture.makeClient(server.url(), 1);
    QList<AuthState> states;
    QObject context;
    QObject::connect(&client.auth(), &platform::supabase::SupabaseAuthClient::authStateChanged,
                     &context, [&states](const AuthState &state) { states.append(state); });
    // The token lasts two seconds and the margin is one: the timer is due within a second.
    const auto refreshDueWithinASecond = [&manual] {
        // With no timer pending the optional is empty and the predicate is false, so pumping goes
        // on until the client has set one.
        const std::optional<std::chrono::milliseconds> next = manual.untilNextTimer();
        return next && *next <= std::chrono::seconds(1);
    };
    awaitTask(client.auth().signInWithPassword("a@example.com", "pw"));

    ASSERT_TRUE(testsupport::pumpUntil(refreshDueWithinASecond));
    manual.advance(std::chrono::seconds(1));
    // The request's arrival and the state change are awaited separately, because the answer still
    // has to travel back after the server has seen the request. The first state is the sign-in, so
    // the refresh is the second.
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return countOf(server, "/auth/v1/token?grant_type=refresh_token") >= 1; }));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return states.size() >= 2; }));
    EXPECT_EQ(states[1].event, AuthChangeEvent::TokenRefreshed);

    // The switch is made after the first refresh has been announced, so it affects the next one.
    refuse = true;
    ASSERT_TRUE(testsupport::pumpUntil(refreshDueWithinASecond));
    manual.advance(std::chrono::seconds(1));
    ASSERT_TRUE(
        testsupport::pumpUntil([&] { return states.back().event == AuthChangeEvent::SignedOut; }));
    EXPECT_EQ(states.back().signOutReason, SignOutReason::SessionExpired);
    EXPECT_FALSE(client.auth().currentSession());
    EXPECT_FALSE(fixture.store->peek("test-session"));
}

TEST(SupabaseAuth, SignOutEndsTheSessionOnTheServerAndHereEvenWhenTheServerFails)
{
    // 204 is a normal logout and 500 a failing server. The local result must be the same for both.
    for (const int logoutStatus : {204, 500}) {
        SCOPED_TRACE(logoutStatus);
        ScriptedHttpServer server([logoutStatus](const Request &request) {
            if (request.target.startsWith("/auth/v1/logout"))
                return Reply{logoutStatus, {}};
            return Reply{200, tokenAnswer("access-1", "refresh-1")};
        });
        AuthFixture fixture;
        SupabaseClient client = fixture.makeClient(server.url());
        awaitTask(client.auth().signInWithPassword("a@example.com", "pw"));
        awaitTask(client.auth().signOut());

        const Request &logout = server.requests().back();
        EXPECT_EQ(logout.target, "/auth/v1/logout?scope=local");
        // The logout request still needs the access token, so the session may be dropped here only
        // after the request has been given its headers.
        EXPECT_EQ(logout.headers.value("authorization"), "Bearer access-1");
        EXPECT_FALSE(client.auth().currentSession());
        // Unlike a refused refresh, this sign-out is marked as the user's own wish, even when the
        // server failed.
        EXPECT_TRUE(client.auth().lastState().isUserRequestedSignOut());
        EXPECT_FALSE(fixture.store->peek("test-session"));
    }
}

TEST(SupabaseAuth, SignUpAwaitingConfirmationKeepsAVerifierThatCompletesTheLinkSignIn)
{
    // The sign-up answer is a bare user without tokens, which is how the server says that the
    // address still has to be confirmed. The later code exchange gets a full session.
    ScriptedHttpServer server([](const Request &request) {
        if (request.target.startsWith("/auth/v1/signup"))
            return Reply{200,
                         R"({"id":"u9","email":"new@example.com",)"
                         R"("user_metadata":{"display_name":"Ann"}})"};
        return Reply{200, tokenAnswer("access-9", "refresh-9")};
    });
    AuthFixture fixture;
    SupabaseClient client = fixture.makeClient(server.url());
    Json metadata = Json::object();
    metadata["display_name"] = "Ann";
    const auto response
        = awaitTask(client.auth().signUp("new@example.com", "long-password", metadata));

    // A user without a session is a valid result of signing up, not an error.
    EXPECT_FALSE(response.session);
    ASSERT_TRUE(response.user);
    EXPECT_EQ(response.user->id, "u9");
    EXPECT_EQ(response.user->userMetadata["display_name"], "Ann");
    EXPECT_FALSE(client.auth().currentSession());
    // The verifier is stored under the session's key with a suffix, so it can outlast this call
    // until the link is opened. The test keeps its own copy, which it needs after the store entry
    // is gone.
    const std::optional<QString> verifier = fixture.store->peek("test-session-code-verifier");
    ASSERT_TRUE(verifier);
    const Json sent = platform::json::parse(server.requests()[0].body);
    EXPECT_EQ(sent["data"]["display_name"], "Ann");
    EXPECT_EQ(sent["code_challenge_method"], "s256");
    // The server gets a challenge derived from the verifier. If the verifier itself were sent
    // here, knowing the code later would prove nothing about who started the sign-up.
    EXPECT_FALSE(sent["code_challenge"].get<QString>().contains(*verifier));

    awaitTask(client.auth().exchangeCodeForSession("link-code"));
    const Json exchange = platform::json::parse(server.requests().back().body);
    EXPECT_EQ(server.requests().back().target, "/auth/v1/token?grant_type=pkce");
    EXPECT_EQ(exchange["auth_code"], "link-code");
    // The exchange must send the very verifier saved at sign-up, since the server compares it with
    // the earlier challenge.
    EXPECT_EQ(exchange["code_verifier"].get<QString>(), *verifier);
    EXPECT_EQ(client.auth().currentSession()->accessToken, "access-9");
    // A verifier serves a single exchange and is removed once that has succeeded.
    EXPECT_FALSE(fixture.store->peek("test-session-code-verifier"));
}

TEST(SupabaseAuth, ARefreshWithoutAUsableAnswerKeepsTheSessionAndTriesAgain)
{
    int refreshes = 0;
    ScriptedHttpServer server([&refreshes](const Request &request) {
        // The counter is raised on the right of the &&, so it counts refresh requests and not the
        // sign-in. The first refresh gets 503 and later ones fall through to the session answer.
        if (request.target.startsWith("/auth/v1/token?grant_type=refresh_token")
            && ++refreshes == 1)
            return Reply{503, R"({"msg":"upstream unavailable"})"};
        // The access token carries the count: the sign-in yields "access-0", the first refresh
        // fails, and the second yields "access-2".
        return Reply{200, tokenAnswer(QStringLiteral("access-%1").arg(refreshes), "refresh")};
    });
    testsupport::ManualTimers manual;
    AuthFixture fixture;
    SupabaseClient client = fixture.makeClient(server.url(), 60, /*autoRefresh=*/true);
    QList<AuthState> states;
    QObject context;
    QObject::connect(&client.auth(), &platform::supabase::SupabaseAuthClient::authStateChanged,
                     &context, [&states](const AuthState &state) { states.append(state); });
    awaitTask(client.auth().signInWithPassword("a@example.com", "pw"));
    // About 10 of the 3600 seconds remain, so the token is inside the 60-second margin but still
    // valid when the refresh fails.
    platform::Clock::setFixedNow(platform::Clock::nowUtc().addSeconds(3590));

    // A 503 says nothing about whether the refresh token is good, so the caller gets the error
    // while the session stays and no signed-out state is emitted.
    EXPECT_THROW(awaitTask(client.auth().refreshSession()), platform::AuthError);
    ASSERT_TRUE(client.auth().currentSession());
    EXPECT_EQ(states.back().event, AuthChangeEvent::SignedIn);

    // The retry timer (one second in this client) tries again on its own.
    ASSERT_TRUE(
        testsupport::pumpUntil([&] { return manual.untilNextTimer() == std::chrono::seconds(1); }));
    // The wait above ends when the next timer is exactly one second away, so this step is just
    // enough to fire it.
    manual.advance(std::chrono::seconds(1));
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return states.back().event == AuthChangeEvent::TokenRefreshed; }));
    // The number 2 shows that this token came from the second refresh, the one the timer started.
    EXPECT_EQ(client.auth().currentSession()->accessToken, "access-2");
}

} // namespace transport_and_auth_test
