#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>
#include <qcoro/qcoronetworkreply.h>

#include "client_backend_fixture.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "support/await_task.h"

using platform::supabase::AuthChangeEvent;
using platform::supabase::FileOptions;
using platform::supabase::SignOutReason;
using platform::supabase::SupabaseClient;
using testsupport::AuthStateRecorder;
using testsupport::awaitTask;

namespace {

class AuthEndToEnd : public testsupport::ClientBackendFixture
{ };

// The objects lie in a workplace's folder and the client is signed in as its member: a path
// outside every workplace's folder is the service role's alone.
class StorageEndToEnd : public testsupport::ClientBackendFixture
{
protected:
    static constexpr const char *kWorkplace = "5a1e0000-0000-4000-8000-00000000c0de";

    SupabaseClient makeMemberClient()
    {
        seed(QStringLiteral("companies"), Json{{"id", kWorkplace}, {"name", "Solent Freight"}});
        const QString user = createUser(QStringLiteral("gil@example.com"), "correct horse");
        seed(QStringLiteral("company_memberships"),
             Json{{"company_id", kWorkplace}, {"user_id", user}, {"role", "office"}});
        SupabaseClient client = makeClient();
        awaitTask(client.auth().signInWithPassword("gil@example.com", "correct horse"));
        return client;
    }

    static QString inWorkplace(const char *rest)
    {
        return QString::fromLatin1(kWorkplace) + QLatin1Char('/') + QString::fromUtf8(rest);
    }
};

// A plain GET, as a browser or the photo viewer would fetch a signed URL: no key, no token.
QCoro::Task<int> fetchStatus(QUrl url)
{
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    co_await reply.get();
    co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The bytes a plain GET of the URL answers, or the status when it is refused.
QCoro::Task<QByteArray> fetchBody(QUrl url)
{
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    co_await reply.get();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    co_return status == 200 ? reply->readAll() : "HTTP " + QByteArray::number(status);
}

int countRequests(localbackend::LocalBackend &backend, const QString &pathPrefix)
{
    int count = 0;
    for (const localbackend::LoggedRequest &request : backend.requestLog())
        count += request.path.startsWith(pathPrefix) ? 1 : 0;
    return count;
}

} // namespace

TEST_F(AuthEndToEnd, PasswordSignInGivesTheUsersSessionAndOpensTheTables)
{
    Json metadata = Json::object();
    metadata["display_name"] = "Dana";
    const QString userId = createUser("dana@example.com", "correct horse", metadata);
    SupabaseClient client = makeClient();
    AuthStateRecorder recorder(client.auth());

    const auto response
        = awaitTask(client.auth().signInWithPassword("dana@example.com", "correct horse"));
    ASSERT_TRUE(response.session);
    EXPECT_EQ(response.session->user.id, userId);
    EXPECT_EQ(response.session->user.userMetadata["display_name"], "Dana");
    EXPECT_FALSE(response.session->refreshToken.isEmpty());
    EXPECT_EQ(client.auth().currentUser()->id, userId);
    ASSERT_EQ(recorder.states.size(), 1);
    EXPECT_EQ(recorder.states[0].event, AuthChangeEvent::SignedIn);
    EXPECT_TRUE(m_store->peek("client-test-session"));

    EXPECT_NO_THROW(awaitTask(client.from("items").select().execute()));
    EXPECT_EQ(awaitTask(client.auth().getUser()).id, userId);
}

TEST_F(AuthEndToEnd, RefusedCredentialsAreAuthErrorsWithTheServersCode)
{
    createUser("dana@example.com", "correct horse");
    SupabaseClient client = makeClient();
    for (const char *password : {"wrong", ""}) {
        SCOPED_TRACE(password);
        try {
            awaitTask(client.auth().signInWithPassword("dana@example.com", password));
            ADD_FAILURE() << "signed in";
        } catch (const platform::AuthError &error) {
            EXPECT_EQ(error.status(), 400);
            EXPECT_FALSE(error.message().isEmpty());
        }
    }
    try {
        awaitTask(client.auth().signInWithPassword("dana@example.com", "wrong"));
    } catch (const platform::AuthError &error) {
        EXPECT_EQ(error.code(), QStringLiteral("invalid_credentials"));
    }
    EXPECT_FALSE(client.auth().currentSession());
    EXPECT_FALSE(m_store->peek("client-test-session"));
}

TEST_F(AuthEndToEnd, SignUpSignsInOrWaitsForConfirmation)
{
    Json metadata = Json::object();
    metadata["display_name"] = "Ezra";
    {
        SupabaseClient client = makeClient();
        const auto response
            = awaitTask(client.auth().signUp("ezra@example.com", "long enough pw", metadata));
        ASSERT_TRUE(response.session);
        EXPECT_EQ(response.user->email, "ezra@example.com");
        EXPECT_EQ(backend().user(response.user->id).value()["user_metadata"]["display_name"],
                  "Ezra");
        EXPECT_TRUE(client.auth().currentSession());
    }
    backend().setConfirmEmail(true);
    {
        SupabaseClient client = makeClient();
        awaitTask(client.auth().signOut());
        const auto response
            = awaitTask(client.auth().signUp("faye@example.com", "long enough pw", metadata));
        EXPECT_FALSE(response.session);
        ASSERT_TRUE(response.user);
        EXPECT_FALSE(response.user->id.isEmpty());
        EXPECT_FALSE(client.auth().currentSession());
    }
    // Without confirmation the server says that the address is taken (with it, it answers as
    // for a new account, so that addresses cannot be probed).
    backend().setConfirmEmail(false);
    SupabaseClient client = makeClient();
    try {
        awaitTask(client.auth().signUp("ezra@example.com", "long enough pw"));
        ADD_FAILURE() << "a second account for the same e-mail";
    } catch (const platform::AuthError &error) {
        EXPECT_EQ(error.status(), 422);
        EXPECT_TRUE(error.code().value_or(QString()).contains(QLatin1String("user_already")));
    }
}

TEST_F(AuthEndToEnd, RefreshGivesANewTokenThatTheTablesAccept)
{
    createUser("dana@example.com", "correct horse");
    SupabaseClient client = makeClient();
    awaitTask(client.auth().signInWithPassword("dana@example.com", "correct horse"));
    const QString before = client.auth().currentSession()->accessToken;
    AuthStateRecorder recorder(client.auth());

    // Tokens are stamped to the second; a refresh in the same second could repeat one.
    advanceBackendClock(5);
    const auto refreshed = awaitTask(client.auth().refreshSession());
    EXPECT_NE(refreshed.accessToken, before);
    ASSERT_EQ(recorder.states.size(), 1);
    EXPECT_EQ(recorder.states[0].event, AuthChangeEvent::TokenRefreshed);
    EXPECT_NO_THROW(awaitTask(client.from("items").select().execute()));

    // The restarted client finds the refreshed session.
    SupabaseClient restarted = makeClient();
    awaitTask(restarted.auth().initialize());
    EXPECT_EQ(restarted.auth().currentSession()->accessToken, refreshed.accessToken);
}

TEST_F(AuthEndToEnd, AnExpiredTokenIsRefusedAndRefreshedBeforeTheNextRequest)
{
    createUser("dana@example.com", "correct horse");
    SupabaseClient client = makeClient(/*autoRefresh=*/false);
    awaitTask(client.auth().signInWithPassword("dana@example.com", "correct horse"));

    // Only the server knows that the hour has passed: it refuses the token.
    advanceBackendClock(2 * 3600);
    try {
        awaitTask(client.from("items").select().execute());
        ADD_FAILURE() << "an expired token was accepted";
    } catch (const platform::RestError &error) {
        EXPECT_EQ(error.httpStatus(), 401);
        EXPECT_FALSE(error.message().isEmpty());
    }

    // Once the client sees it too, it refreshes first and the request goes through.
    platform::Clock::setFixedNow(platform::Clock::nowUtc().addSeconds(2 * 3600));
    backend().clearRequestLog();
    EXPECT_NO_THROW(awaitTask(client.from("items").select().execute()));
    ASSERT_GE(backend().requestLog().size(), 2);
    EXPECT_TRUE(backend().requestLog()[0].path.startsWith("/auth/v1/token"));
    EXPECT_EQ(backend().requestLog()[1].status, 200);
}

TEST_F(AuthEndToEnd, SignOutEndsTheSessionOnTheServerAsAskedFor)
{
    createUser("dana@example.com", "correct horse");
    SupabaseClient client = makeClient();
    awaitTask(client.auth().signInWithPassword("dana@example.com", "correct horse"));
    const QString refreshToken = client.auth().currentSession()->refreshToken;
    AuthStateRecorder recorder(client.auth());

    awaitTask(client.auth().signOut());
    EXPECT_EQ(countRequests(backend(), "/auth/v1/logout"), 1);
    ASSERT_EQ(recorder.states.size(), 1);
    EXPECT_EQ(recorder.states[0].event, AuthChangeEvent::SignedOut);
    EXPECT_EQ(recorder.states[0].signOutReason, SignOutReason::UserRequested);
    EXPECT_FALSE(m_store->peek("client-test-session"));

    // The server no longer honours the old refresh token: a client restored from it is
    // signed out, not by request.
    Json stale = Json::object();
    stale["access_token"] = "stale";
    stale["refresh_token"] = refreshToken;
    stale["expires_in"] = 3600;
    stale["expires_at"] = 0;
    stale["user"] = Json::object();
    awaitTask(m_store->write("client-test-session", platform::json::dumpString(stale)));
    SupabaseClient restarted = makeClient();
    AuthStateRecorder restartRecorder(restarted.auth());
    awaitTask(restarted.auth().initialize());
    // Announced as restored first; the refresh that follows in the background is refused.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return restartRecorder.states.size() == 2; }));
    EXPECT_EQ(restartRecorder.states[0].event, AuthChangeEvent::InitialSession);
    EXPECT_EQ(restartRecorder.states[1].event, AuthChangeEvent::SignedOut);
    EXPECT_EQ(restartRecorder.states[1].signOutReason, SignOutReason::SessionExpired);
    EXPECT_FALSE(restarted.auth().currentSession());
}

TEST_F(StorageEndToEnd, UploadRefusesAnExistingObjectUnlessAskedToReplaceIt)
{
    SupabaseClient client = makeMemberClient();
    const auto bucket = client.storage().from("evidence");
    FileOptions options;
    options.contentType = QStringLiteral("image/jpeg");
    const QString path = inWorkplace("d 1/photo #1 ?&ë.jpg");

    const QString key = awaitTask(bucket.upload(path, "first", options));
    EXPECT_EQ(key, QStringLiteral("evidence/") + path);
    const auto stored = backend().object("evidence", path);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->contentType, "image/jpeg");
    EXPECT_EQ(stored->cacheControl, "max-age=3600");

    try {
        awaitTask(bucket.upload(path, "second", options));
        ADD_FAILURE() << "replaced without being asked";
    } catch (const platform::StorageError &error) {
        EXPECT_EQ(error.status(), 409);
        EXPECT_FALSE(error.message().isEmpty());
    }
    EXPECT_EQ(awaitTask(bucket.download(path)), "first");

    options.upsert = true;
    awaitTask(bucket.upload(path, "second", options));
    EXPECT_EQ(awaitTask(bucket.download(path)), "second");

    try {
        awaitTask(bucket.download(inWorkplace("missing.jpg")));
        ADD_FAILURE();
    } catch (const platform::StorageError &error) {
        EXPECT_GE(error.status().value_or(0), 400);
    }
}

TEST_F(StorageEndToEnd, SignedUrlsOpenTheObjectUntilTheyExpire)
{
    SupabaseClient client = makeMemberClient();
    const auto bucket = client.storage().from("evidence");
    const QString path = inWorkplace("report (final).pdf");
    awaitTask(bucket.upload(path, "pdf bytes"));

    const auto url = awaitTask(bucket.createSignedUrl(path, 60));
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->toString().startsWith(baseUrl().toString()));
    EXPECT_EQ(awaitTask(fetchStatus(*url)), 200);

    advanceBackendClock(61);
    const int expired = awaitTask(fetchStatus(*url));
    EXPECT_GE(expired, 400);
    EXPECT_LT(expired, 500);

    try {
        awaitTask(bucket.createSignedUrl(inWorkplace("missing.pdf"), 60));
        ADD_FAILURE();
    } catch (const platform::StorageError &error) {
        EXPECT_GE(error.status().value_or(0), 400);
    }
}

TEST_F(StorageEndToEnd, ASignedUrlOpensTheObjectWhateverCharactersItsNameHolds)
{
    SupabaseClient client = makeMemberClient();
    const auto bucket = client.storage().from("evidence");
    for (const QString &path : {inWorkplace("my photo.jpg"), inWorkplace("d 1/photo #1 ?&=;ë.jpg"),
                                inWorkplace("100% done+more.jpg")}) {
        SCOPED_TRACE(path.toStdString());
        awaitTask(bucket.upload(path, path.toUtf8()));
        const auto url = awaitTask(bucket.createSignedUrl(path, 60));
        ASSERT_TRUE(url);
        EXPECT_EQ(awaitTask(fetchBody(*url)), path.toUtf8()) << url->toString().toStdString();
    }
}
