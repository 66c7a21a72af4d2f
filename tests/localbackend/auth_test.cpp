/*
 * Checks the local backend's accounts and sessions: sign-up, password sign-in, token refresh,
 * sign-out, user updates and stored password hashes. The Auth tests go over HTTP and replace the
 * backend's clock with m_now, so expiry and rate limits are reached by moving that value, not by
 * waiting. A typical test creates a user, signs in, then carries a token from the reply into later
 * requests, so the order of requests matters. One test calls AuthService directly with explicit
 * times, and the last runs a costly sign-in beside plain reads on the real clock.
 */
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>
#include <memory>

#include "backend_http_test.h"
#include "support/await_task.h"

namespace {

// Holds the backend's time still at m_now, which lets tests compare expiry times exactly and step
// past them in one assignment.
class Auth : public BackendHttpTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because the lines below already use backend().
        BackendHttpTest::SetUp();
        m_now = QDateTime::currentDateTimeUtc();
        // The lambda reads m_now through this at each call, so a test that assigns m_now moves the
        // backend's time without setting the clock again.
        backend().setClock([this] { return m_now; });
    }

    // Returns the raw reply without asserting success, so tests of refused sign-ins can use it
    // too. Both values go out as given; any trimming or case folding is the backend's.
    RawReply signIn(const QString &email, const QString &password)
    {
        return post("/auth/v1/token?grant_type=password",
                    {{"email", email}, {"password", password}});
    }

    RawReply refresh(const QString &token)
    {
        return post("/auth/v1/token?grant_type=refresh_token", {{"refresh_token", token}});
    }

    QDateTime m_now;
};

TEST_F(Auth, PasswordSignInAnswersASessionWithASignedAccessToken)
{
    const QString id = createUser("Office@Example.com", "correct horse", {{"display_name", "Ann"}});
    const RawReply reply = signIn(" office@example.com ", "correct horse");
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    const Json session = reply.json();
    EXPECT_EQ(session.at("token_type"), "bearer");
    EXPECT_EQ(session.at("expires_in"), 3600);
    // The comparison can be exact because the clock stands still: the session is issued at m_now
    // and ends 3600 seconds later.
    EXPECT_EQ(session.at("expires_at"), m_now.toSecsSinceEpoch() + 3600);
    EXPECT_FALSE(session.at("refresh_token").get<QString>().isEmpty());
    EXPECT_EQ(session.at("user").at("id"), id.toStdString());
    EXPECT_EQ(session.at("user").at("email"), "office@example.com");
    EXPECT_EQ(session.at("user").at("user_metadata"), Json({{"display_name", "Ann"}}));

    const QString token = session.at("access_token").get<QString>();
    const RawReply user = get("/auth/v1/user", {bearer(token)});
    ASSERT_EQ(user.status, 200);
    EXPECT_EQ(user.json().at("id"), id.toStdString());

    // A JWT is three base64url parts joined by dots: header, payload and signature. The payload,
    // parts[1], can be read without the secret, so this step checks only the claims; the request
    // above is what shows that the backend accepts the token.
    const QList<QByteArray> parts = token.toLatin1().split('.');
    ASSERT_EQ(parts.size(), 3);
    const Json claims = Json::parse(
        QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding).toStdString());
    EXPECT_EQ(claims.at("sub"), id.toStdString());
    EXPECT_EQ(claims.at("role"), "authenticated");
    EXPECT_EQ(claims.at("email"), "office@example.com");
    EXPECT_EQ(claims.at("user_metadata"), Json({{"display_name", "Ann"}}));
}

TEST_F(Auth, WrongCredentialsAreRefusedAlike)
{
    createUser("driver@example.com", "right-password");
    struct Case
    {
        const char *name;
        const char *email;
        const char *password;
    };
    // The three refusals must have equal status and body, so the answer does not tell whether the
    // address or the password was wrong. The trailing space case also shows that a password,
    // unlike an e-mail address, is not trimmed before it is compared.
    for (const Case &c :
         {Case{"wrong password", "driver@example.com", "wrong-password"},
          Case{"unknown e-mail", "nobody@example.com", "right-password"},
          Case{"password with a trailing space", "driver@example.com", "right-password "}}) {
        SCOPED_TRACE(c.name);
        const RawReply reply = signIn(c.email, c.password);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.json(),
                  Json({{"code", 400},
                        {"error_code", "invalid_credentials"},
                        {"msg", "Invalid login credentials"}}));
    }
}

TEST_F(Auth, FailedSignInsOfOneAccountMeetTheServicesLimitUntilTheWindowMovesOn)
{
    createUser("driver@example.com", "right-password");
    createUser("office@example.com", "office-password");
    const int allowed = localbackend::AuthService::kFailedSignInsAllowed;
    // Uses up the whole allowance: failures 1 to kFailedSignInsAllowed still get the ordinary 400,
    // and the next attempt is the first to meet the limit.
    for (int i = 0; i < allowed; ++i)
        ASSERT_EQ(signIn("driver@example.com", "wrong-password").status, 400) << i;
    const Json limited = Json({{"code", 429},
                               {"error_code", "over_request_rate_limit"},
                               {"msg", "Request rate limit reached"}});
    // Once the limit is reached the right password is refused as well, with the same body, so a
    // limited reply does not reveal that a guess was correct.
    for (const char *password : {"wrong-password", "right-password"}) {
        SCOPED_TRACE(password);
        const RawReply reply = signIn("driver@example.com", password);
        EXPECT_EQ(reply.status, 429);
        EXPECT_EQ(reply.json(), limited);
    }
    EXPECT_EQ(signIn("office@example.com", "office-password").status, 200)
        << "another account is not held back";

    // Five minutes and one second, 301 seconds in all, puts the failures above outside the window,
    // so the right password works again.
    m_now = m_now.addSecs(5 * 60 + 1);
    EXPECT_EQ(signIn("driver@example.com", "right-password").status, 200);
    // A sign-in that went through starts the account's count again.
    for (int i = 0; i < allowed; ++i)
        ASSERT_EQ(signIn("driver@example.com", "wrong-password").status, 400) << i;
}

TEST_F(Auth, SignUpKeepsMetadataAndRefusesWhatTheServiceRefuses)
{
    const RawReply reply = post("/auth/v1/signup",
                                {{"email", "new@example.com"},
                                 {"password", "secret1"},
                                 {"data", {{"full_name", "Nia"}, {"role", "office"}}}});
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    EXPECT_TRUE(reply.json().contains("access_token"));
    EXPECT_EQ(reply.json().at("user").at("user_metadata"),
              Json({{"full_name", "Nia"}, {"role", "office"}}));

    // One refused sign-up: the body to send and the exact status, code and message expected for
    // it.
    struct Case
    {
        const char *name;
        Json body;
        int status;
        const char *errorCode;
        const char *message;
    };
    // 37 characters of two bytes each make 74 bytes, over the bound of 72 although the character
    // count is far below it. The bound is on bytes, even though the message speaks of characters.
    std::string accents;
    for (int i = 0; i < 37; ++i)
        accents += "\xc3\xa9";
    const QList<Case> cases = {
        {"taken e-mail",
         {{"email", "NEW@example.com"}, {"password", "secret1"}},
         422,
         "user_already_exists",
         "User already registered"},
        {"short password",
         {{"email", "other@example.com"}, {"password", "12345"}},
         422,
         "weak_password",
         "Password should be at least 6 characters."},
        {"bad e-mail",
         {{"email", "not-an-email"}, {"password", "secret1"}},
         400,
         "validation_failed",
         "Unable to validate email address: invalid format"},
        {"password past bcrypt's 72 bytes",
         {{"email", "long@example.com"}, {"password", std::string(73, 'p')}},
         400,
         "validation_failed",
         "Password cannot be longer than 72 characters"},
        {"password of 5 MB",
         {{"email", "huge@example.com"}, {"password", std::string(5 << 20, 'p')}},
         400,
         "validation_failed",
         "Password cannot be longer than 72 characters"},
        {"37 two-byte characters, 74 bytes",
         {{"email", "accents@example.com"}, {"password", accents}},
         400,
         "validation_failed",
         "Password cannot be longer than 72 characters"},
        {"e-mail of 100,000 characters",
         {{"email", std::string(100000 - 12, 'e') + "@example.com"}, {"password", "secret1"}},
         400,
         "validation_failed",
         "An email address is too long"},
        {"e-mail with a NUL",
         {{"email", std::string("nul\0x@example.com", 17)}, {"password", "secret1"}},
         400,
         "validation_failed",
         "Unable to validate email address: invalid format"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RawReply refused = post("/auth/v1/signup", c.body);
        EXPECT_EQ(refused.status, c.status);
        EXPECT_EQ(refused.json().at("error_code"), c.errorCode);
        EXPECT_EQ(refused.json().at("msg"), c.message);
    }
    // The accepting side of the bound: 72 one-byte characters pass where 73 were refused above, so
    // an off-by-one in either direction fails the test.
    const RawReply longest = post(
        "/auth/v1/signup", {{"email", "longest@example.com"}, {"password", std::string(72, 'p')}});
    EXPECT_EQ(longest.status, 200) << "72 bytes are within the bound";
}

TEST_F(Auth, WithConfirmationRequiredSignUpAnswersTheUserWithoutASession)
{
    // Must be set before the sign-up, whose reply depends on it.
    backend().setConfirmEmail(true);
    const RawReply reply
        = post("/auth/v1/signup", {{"email", "wait@example.com"}, {"password", "secret1"}});
    ASSERT_EQ(reply.status, 200);
    EXPECT_FALSE(reply.json().contains("access_token"));
    // Without a session the user is the reply itself, so its fields are read from the top level
    // and not from under "user".
    EXPECT_EQ(reply.json().at("email"), "wait@example.com");
    EXPECT_EQ(reply.json().at("email_confirmed_at"), nullptr);

    // The password is right here, so the refusal has its own code and differs from
    // invalid_credentials.
    const RawReply early = signIn("wait@example.com", "secret1");
    EXPECT_EQ(early.status, 400);
    EXPECT_EQ(early.json().at("error_code"), "email_not_confirmed");
    EXPECT_EQ(early.json().at("msg"), "Email not confirmed");

    backend().confirmUser(reply.json().at("id").get<QString>());
    EXPECT_EQ(signIn("wait@example.com", "secret1").status, 200);
}

TEST_F(Auth, RefreshRotatesTheTokenAndReuseEndsTheSession)
{
    createUser("driver@example.com", "secret1");
    const Json first = signIn("driver@example.com", "secret1").json();
    const QString firstToken = first.at("refresh_token").get<QString>();

    // Moving the clock by 600 seconds makes the renewed expiry differ from the first one, so the
    // check below proves that the lifetime is counted from the refresh and not carried over.
    m_now = m_now.addSecs(600);
    const RawReply renewed = refresh(firstToken);
    ASSERT_EQ(renewed.status, 200) << renewed.body.toStdString();
    const QString secondToken = renewed.json().at("refresh_token").get<QString>();
    EXPECT_NE(secondToken, firstToken);
    EXPECT_EQ(renewed.json().at("expires_at"), m_now.toSecsSinceEpoch() + 3600);

    // The first token was spent by the renewal, so showing it again counts as reuse. This must
    // come before secondToken is tried, since the reuse is what ends the session.
    const RawReply reused = refresh(firstToken);
    EXPECT_EQ(reused.status, 400);
    EXPECT_EQ(reused.json().at("error_code"), "refresh_token_already_used");
    // The second token was never used, yet it is gone too: the reuse of its predecessor took the
    // whole session with it. Its code is refresh_token_not_found, not refresh_token_already_used.
    const RawReply afterTheft = refresh(secondToken);
    EXPECT_EQ(afterTheft.status, 400);
    EXPECT_EQ(afterTheft.json().at("error_code"), "refresh_token_not_found");
    EXPECT_EQ(refresh("made-up").json().at("msg"),
              "Invalid Refresh Token: Refresh Token Not Found");
}

TEST_F(Auth, AnExpiredAccessTokenIsRefusedEverywhere)
{
    // The lifetime is shortened before the sign-in, so that the session issued below runs for 60
    // seconds.
    backend().setAccessTokenLifetime(60);
    createUser("driver@example.com", "secret1");
    const Json session = signIn("driver@example.com", "secret1").json();
    const QString token = session.at("access_token").get<QString>();
    // The token is accepted once while valid, so the later refusals can only come from the clock
    // having moved.
    EXPECT_EQ(get("/rest/v1/vehicles", {bearer(token)}).status, 200);

    // One second past the 60 second lifetime. The two services word the refusal differently: the
    // user route answers 403 with bad_jwt, the table route 401 with PGRST303.
    m_now = m_now.addSecs(61);
    const RawReply user = get("/auth/v1/user", {bearer(token)});
    EXPECT_EQ(user.status, 403);
    EXPECT_EQ(user.json().at("error_code"), "bad_jwt");
    const RawReply rest = get("/rest/v1/vehicles", {bearer(token)});
    EXPECT_EQ(rest.status, 401);
    EXPECT_EQ(rest.json().at("code"), "PGRST303");
    EXPECT_EQ(rest.json().at("message"), "JWT expired");

    // The refresh token outlives the access token, so a client whose access token has run out can
    // still renew without its password.
    const RawReply renewed = refresh(session.at("refresh_token").get<QString>());
    ASSERT_EQ(renewed.status, 200);
    EXPECT_EQ(
        get("/rest/v1/vehicles", {bearer(renewed.json().at("access_token").get<QString>())}).status,
        200);
}

TEST_F(Auth, ATokenSignedWithAnotherSecretIsRefused)
{
    createUser("driver@example.com", "secret1");
    const QString token
        = signIn("driver@example.com", "secret1").json().at("access_token").get<QString>();
    QByteArray forged = token.toLatin1();
    // Changes one character of the signature and leaves header and payload as they were. The last
    // character of unpadded base64url may carry unused bits, so changing it could decode to the
    // same bytes; the one before it counts in full. Choosing B when the character is already A
    // makes sure that it really changes.
    forged[forged.size() - 2] = forged[forged.size() - 2] == 'A' ? 'B' : 'A';
    const RawReply rest = get("/rest/v1/vehicles", {bearer(QString::fromLatin1(forged))});
    EXPECT_EQ(rest.status, 401);
    // A bad signature has its own code, PGRST301, apart from the PGRST303 of an expired token.
    EXPECT_EQ(rest.json().at("code"), "PGRST301");
    EXPECT_EQ(get("/auth/v1/user", {bearer(QString::fromLatin1(forged))}).status, 403);
}

TEST_F(Auth, SignOutEndsTheSessionAndItsRefreshToken)
{
    createUser("driver@example.com", "secret1");
    const Json session = signIn("driver@example.com", "secret1").json();
    const auto auth = bearer(session.at("access_token").get<QString>());
    const RawReply out = send("POST", "/auth/v1/logout?scope=local", {}, {auth});
    EXPECT_EQ(out.status, 204);
    EXPECT_EQ(refresh(session.at("refresh_token").get<QString>()).status, 400);
    // The clock has not moved and the signature is good, so the token itself would still pass. The
    // user route refuses it because the session it belongs to has ended.
    const RawReply user = get("/auth/v1/user", {auth});
    EXPECT_EQ(user.status, 403);
    EXPECT_EQ(user.json().at("error_code"), "session_not_found");
}

TEST_F(Auth, UpdatingTheUserMergesMetadataAndChangesThePassword)
{
    createUser("driver@example.com", "secret1", {{"a", 1}});
    const Json session = signIn("driver@example.com", "secret1").json();
    // Metadata and password change in one request. The new data is merged by key, so "a" from the
    // account's creation stays beside "b", while the old password stops working at once.
    const RawReply updated
        = send("PUT", "/auth/v1/user", R"({"data":{"b":2},"password":"secret2"})",
               {bearer(session.at("access_token").get<QString>())});
    ASSERT_EQ(updated.status, 200) << updated.body.toStdString();
    EXPECT_EQ(updated.json().at("user_metadata"), Json({{"a", 1}, {"b", 2}}));
    EXPECT_EQ(signIn("driver@example.com", "secret1").status, 400);
    EXPECT_EQ(signIn("driver@example.com", "secret2").status, 200);
}

TEST_F(Auth, PasswordsAreStoredOnlyAsSlowSaltedHashes)
{
    createUser("a@example.com", "same-password");
    createUser("b@example.com", "same-password");
    // The whole snapshot is searched as text, so the password would be found wherever in the
    // stored state it had been kept.
    const std::string snapshot = backend().snapshot().dump();
    EXPECT_EQ(snapshot.find("same-password"), std::string::npos);
    const Json users = backend().snapshot().at("auth").at("users");
    // Both users have the same password, so without a salt of its own for each their hashes would
    // be equal.
    const QString first = users.at(0).at("password_hash").get<QString>();
    EXPECT_TRUE(first.startsWith("pbkdf2-sha256$"));
    EXPECT_NE(first, users.at(1).at("password_hash").get<QString>());
}

// Every request's token is checked; one seen before must still be held to its expiry and to the
// secret of the moment, answering as a first check of it would.
TEST(AccessTokenChecks, ATokenAcceptedBeforeIsStillRefusedOnceExpiredForgedOrUnderAnotherSecret)
{
    using localbackend::crypto::JwtProblem;
    const QByteArray secret(48, 'k');
    // The 60 is the token lifetime in seconds, which is why the checks below pass at 59 seconds
    // and fail at 60.
    localbackend::AuthService auth({secret, 60, false, 1000, {}});
    // Times given to AuthService are in microseconds, so 59'000'000 is 59 seconds. verifyJwt takes
    // seconds, hence the division by 1'000'000 below.
    const qint64 start = 1'800'000'000'000'000;
    const QString id
        = auth.createUser("driver@example.com", "secret1", Json::object(), true, start);
    const QByteArray token
        = auth.issueSession(id, start).at("access_token").get<QString>().toLatin1();

    const auto first = auth.checkAccessToken(token, start);
    ASSERT_EQ(first.problem, JwtProblem::None);
    // The last whole second of the lifetime: the repeated check must still accept and return the
    // same claims as the first.
    const auto again = auth.checkAccessToken(token, start + 59'000'000);
    EXPECT_EQ(again.problem, JwtProblem::None);
    EXPECT_EQ(again.claims, first.claims);
    // The moment of expiry is already too late: at exactly 60 seconds the token is refused, as it
    // is an hour after issue. Each answer is compared with verifyJwt, which is called apart from
    // the service and so knows nothing of earlier checks.
    for (const qint64 later : {start + 60'000'000, start + 3600'000'000}) {
        const auto expired = auth.checkAccessToken(token, later);
        const auto fresh = localbackend::crypto::verifyJwt(token, secret, later / 1'000'000);
        EXPECT_EQ(expired.problem, JwtProblem::Expired);
        EXPECT_EQ(expired.problem, fresh.problem);
        EXPECT_EQ(expired.claims, fresh.claims);
    }

    QByteArray forged = token;
    forged[forged.size() - 2] = forged[forged.size() - 2] == 'A' ? 'B' : 'A';
    EXPECT_EQ(auth.checkAccessToken(forged, start).problem, JwtProblem::BadSignature);
    // Refusing the altered token and the late checks must leave no mark on the good one, which is
    // accepted again at its time of issue.
    EXPECT_EQ(auth.checkAccessToken(token, start).problem, JwtProblem::None);

    // Replaces the secret in the running service. The token was accepted a line ago at the same
    // time, so only a check against the current secret can refuse it.
    auth.settings().jwtSecret = QByteArray(48, 'o');
    EXPECT_EQ(auth.checkAccessToken(token, start).problem, JwtProblem::BadSignature);
}

} // namespace

namespace {

// Password hashing at a cost a sign-in is felt at, to see what it holds up.
class SlowHashing : public BackendHttpTest
{
protected:
    void configure(localbackend::LocalBackendOptions &options) override
    {
        // The base options are filled in first, so that the iteration count set here is the one
        // that stands.
        BackendHttpTest::configure(options);
        options.passwordHashIterations = 1'500'000;
    }
};

} // namespace

TEST_F(SlowHashing, ASignInHashesOffTheEventLoopWhileOtherRequestsAreAnswered)
{
    createUser("driver@example.com", "right-password");
    // The requests use a network manager of their own because send() waits for its reply, and here
    // the sign-in has to stay open while reads go out.
    QNetworkAccessManager network;
    const auto request = [&](const QByteArray &pathAndQuery) {
        QNetworkRequest outgoing(baseUrl().resolved(QUrl(QString::fromUtf8(pathAndQuery))));
        outgoing.setRawHeader("apikey", anonKey().toUtf8());
        outgoing.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        return outgoing;
    };
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QNetworkReply> signingIn(
        network.post(request("/auth/v1/token?grant_type=password"),
                     R"({"email":"driver@example.com","password":"right-password"})"));
    // Stays -1 until the sign-in's reply has finished, so it serves both as the flag the loop
    // watches and as the time measured.
    qint64 signedInAt = -1;
    QObject::connect(signingIn.get(), &QNetworkReply::finished, signingIn.get(),
                     [&] { signedInAt = clock.elapsed(); });
    // Reads sent after the sign-in, one after another, each answered while it hashes.
    int readsAnswered = 0;
    qint64 lastReadAt = -1;
    // Reads go out one at a time until the sign-in is done; the 60 second limit keeps a sign-in
    // that never ends from looping for ever.
    while (signedInAt < 0 && clock.elapsed() < 60'000) {
        std::unique_ptr<QNetworkReply> read(network.get(request("/rest/v1/companies?select=id")));
        ASSERT_TRUE(
            testsupport::pumpUntil([&] { return read->isFinished(); }, std::chrono::seconds(30)));
        // pumpUntil runs the event loop, so the sign-in may have finished during this read. Such a
        // read proves nothing about overlap and is not counted.
        if (signedInAt < 0) {
            ++readsAnswered;
            lastReadAt = clock.elapsed();
        }
    }
    // If the loop stopped at its time limit, the sign-in gets one more wait before its reply is
    // read.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return signedInAt >= 0; }, std::chrono::seconds(60)));
    EXPECT_EQ(signingIn->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_TRUE(platform::json::parse(signingIn->readAll()).contains("access_token"));
    // Hashing on the event loop would hold the reads back until the sign-in was over, leaving next
    // to none to count.
    EXPECT_GE(readsAnswered, 3) << "the sign-in took " << signedInAt << " ms";
    // Counted reads were answered before the sign-in; the clock's milliseconds may not part them.
    EXPECT_LE(lastReadAt, signedInAt);
}
