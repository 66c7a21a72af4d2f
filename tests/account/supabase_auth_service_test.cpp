/*
 * Runs SupabaseAuthService against an in-process backend, with a recording sink in place of the
 * app's session. Tests seed accounts, companies and invites, configure the client, call the
 * service and then check the returned user, the backend's rows and request log, and what is left
 * on the device. Server functions are replaced where a test needs a failure, a lost answer or a
 * look at the device during the call. A second fixture listens to the stream of user ids. Service
 * operations need a configured client, so configureClient comes before them, except where its
 * absence is tested.
 */
#include "account/supabase_auth_service.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "account/driver_login_identity.h"
#include "account/driver_session_keep_alive.h"
#include "account/email_confirmation_required_exception.h"
#include "account/existing_account_invite_exception.h"
#include "account/pending_auth_onboarding_store.h"
#include "backend/supabase_auth_error_mapper.h"
#include "backend/supabase_client_provider.h"
#include "backend/supabase_config_service.h"
#include "localbackend/functions/workplace.h"
#include "localbackend/schema.h"
#include "platform/registry/platform_services.h"
#include "platform/supabase/supabase_auth_client.h"
#include "platform/time/clock.h"
#include "support/backend/auth_test_support.h"
#include "support/backend/configured_backend_fixture.h"
#include "support/gated_secure_store.h"

using testsupport::awaitTask;
using testsupport::pumpUntil;

namespace {

// Turns the outcome of a call into text that can be compared. A StateError gives its message, any
// other standard exception gets the "unexpected: " prefix so that it can't match an expected
// sentence, and a call that returns gives "no failure".
QString stateErrorMessage(const std::function<void()> &call)
{
    try {
        call();
    } catch (const platform::StateError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QStringLiteral("unexpected: ") + platform::textFormOf(error);
    }
    return QStringLiteral("no failure");
}

// Adds the workplace server functions, one seeded company and the account service to the
// configured backend. The company from SetUp counts in every later check on the number of
// companies.
class SupabaseAuthServiceTest : public testsupport::ConfiguredBackendFixture
{
protected:
    void SetUp() override
    {
        // The base class has to set up first, since the next lines already use its backend.
        ConfiguredBackendFixture::SetUp();
        localbackend::functions::registerWorkplaceFunctions(backend());
        company = platform::json::stringAt(
            seed(QStringLiteral("companies"), Json{{"name", "Acme Haulage"}}).front(), "id");
    }

    // An account with a profile and, unless told otherwise, one membership.
    QString createMember(const QString &email, const QString &password,
                         const QString &role = QStringLiteral("office"), bool withMembership = true)
    {
        // createUser makes the login account; the profile and membership rows are seeded apart
        // from it, so a test can leave the membership out and let the service create it.
        const QString id = createUser(email, password);
        seed(QStringLiteral("profiles"),
             Json{{"id", id}, {"email", email}, {"display_name", "Pat"}});
        if (withMembership)
            seed(QStringLiteral("company_memberships"),
                 Json{{"company_id", company}, {"user_id", id}, {"role", role}});
        return id;
    }

    // Counts password sign-ins in the backend's request log, so a test can tell an automatic
    // re-login from a session that was merely refreshed.
    int passwordSignIns() const
    {
        int count = 0;
        // The cast is needed because backend() can't be called on a const fixture; the log is only
        // read.
        for (const auto &request :
             const_cast<SupabaseAuthServiceTest *>(this)->backend().requestLog()) {
            // The token path alone isn't enough, as refreshing a session uses it too; the grant
            // type in the query tells them apart.
            if (request.path == QLatin1String("/auth/v1/token")
                && request.query.contains(QLatin1String("grant_type=password")))
                ++count;
        }
        return count;
    }

    // The backend ends the session on its own: its refresh token is revoked, and the refresh
    // that follows is refused.
    void expireSessionOnBackend()
    {
        auto &auth = SupabaseClientProvider::client().auth();
        ASSERT_TRUE(auth.currentSession());
        // The request is handed straight to the backend, so the client isn't told and still
        // believes in its session until it next refreshes.
        localbackend::HttpRequest logout;
        logout.method = "POST";
        logout.path = "/auth/v1/logout";
        logout.query = "scope=global";
        logout.headers
            = {{"apikey", anonKey().toUtf8()},
               {"Authorization", "Bearer " + auth.currentSession()->accessToken.toUtf8()}};
        ASSERT_LT(backend().handle(logout).status, 300);
        // The refresh is where the client learns that its session is gone, which sets off the
        // unrequested sign-out the stream tests wait for.
        EXPECT_ANY_THROW(awaitTask(auth.refreshSession()));
    }

    // Records each bootstrap the service applies, so tests can count them and inspect the
    // memberships passed on.
    testsupport::RecordingSessionSink session;
    QString company;
    SupabaseAuthService service;
};

TEST_F(SupabaseAuthServiceTest, UsernameSignsInAsTheNormalisedLoginEmail)
{
    // The account lives under the login e-mail of "jsmith01", while the sign-in below types "
    // J.Smith-01 ". It succeeds only if the service reduces the typed name to the same address.
    const QString id
        = createMember(DriverLoginIdentity::emailForUsername(QStringLiteral("jsmith01")),
                       QStringLiteral("secret1"));
    configureClient();

    const AppUser user = awaitTask(service.signInWithEmailAndPassword(
        QStringLiteral("  J.Smith-01 "), QStringLiteral("secret1")));

    EXPECT_EQ(user.id, id);
    EXPECT_EQ(user.companyId, company);
    EXPECT_EQ(user.role, UserRole::office);
    EXPECT_EQ(service.currentAuthUserId(), id);
    // One sign-in hands the session exactly one bootstrap.
    ASSERT_EQ(session.applied.size(), 1);
    EXPECT_EQ(session.applied.first().memberships.first().companyName,
              QStringLiteral("Acme Haulage"));
}

TEST_F(SupabaseAuthServiceTest, WrongPasswordGivesTheAuthMappersSentence)
{
    createMember(QStringLiteral("boss@example.com"), QStringLiteral("secret1"));
    configureClient();

    EXPECT_EQ(stateErrorMessage([&] {
                  // The address differs from the account's only in capitals, so the wrong password
                  // is the sole reason for the refusal.
                  awaitTask(service.signInWithEmailAndPassword(QStringLiteral("Boss@Example.com"),
                                                               QStringLiteral("wrong")));
              }),
              QStringLiteral("Incorrect username, email or password."));
    // Without a session the current user is read locally.
    backend().clearRequestLog();
    // The log was emptied just before, so any request made to find the current user would show up
    // in the next check.
    EXPECT_FALSE(service.currentAuthUserId());
    EXPECT_TRUE(backend().requestLog().isEmpty());
}

// A sentence about a missing profile or membership must reach the user as written, not reworded by
// the mapper for backend errors.
TEST_F(SupabaseAuthServiceTest, BootstrapSentencesPassThroughUnmapped)
{
    struct Case
    {
        const char *name;
        bool profile;
        QString expected;
    };
    const Case cases[] = {
        {"no profile and none can be made", false,
         QStringLiteral(
             "Your PlimSorra profile is not ready yet. Ask your office to set up your login.")},
        {"profile without a membership", true,
         QStringLiteral(
             "No PlimSorra workplace membership yet. Ask your office to set up your login.")},
    };
    // The server function answers but makes no profile.
    int ensureCalls = 0;
    // Replaces the server function that would make the missing profile. It answers without an
    // error but adds no row, so the service has to notice that the profile is still absent.
    backend().registerRpc(QStringLiteral("ensure_plimsorra_profile"),
                          [&ensureCalls](const localbackend::RpcCall &) {
                              ++ensureCalls;
                              return Json();
                          });
    configureClient();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own address, person1 and then person2, so the profile seeded for one
        // can't help the other.
        const QString email = QStringLiteral("person%1@example.com").arg(++n);
        const QString id = createUser(email, QStringLiteral("secret1"));
        if (c.profile)
            seed(QStringLiteral("profiles"), Json{{"id", id}, {"email", email}});
        EXPECT_EQ(stateErrorMessage([&] {
                      awaitTask(
                          service.signInWithEmailAndPassword(email, QStringLiteral("secret1")));
                  }),
                  c.expected);
    }
    // No bootstrap may reach the session when the account has no profile or no workplace.
    EXPECT_TRUE(session.applied.isEmpty());
    // Shows that the repair was really tried, so the first sentence isn't given before the backend
    // had its chance.
    EXPECT_GT(ensureCalls, 0);
}

TEST_F(SupabaseAuthServiceTest, FailingProfileRepairIsMappedLikeAnyBackendFailure)
{
    createUser(QStringLiteral("p@example.com"), QStringLiteral("secret1"));
    // The account has no profile, so sign-in must call this function and meet its error.
    backend().registerRpc(
        QStringLiteral("ensure_plimsorra_profile"), [](const localbackend::RpcCall &) -> Json {
            throw platform::RestError(QStringLiteral("profile setup is unavailable"),
                                      QStringLiteral("P0001"));
        });
    configureClient();

    EXPECT_EQ(stateErrorMessage([&] {
                  awaitTask(service.signInWithEmailAndPassword(QStringLiteral("p@example.com"),
                                                               QStringLiteral("secret1")));
              }),
              SupabaseAuthErrorMapper::map(platform::RestError(
                  QStringLiteral("profile setup is unavailable"), QStringLiteral("P0001"))));
}

TEST_F(SupabaseAuthServiceTest, MissingProfileIsMadeByTheBackendAndSignInGoesOn)
{
    // Makes the login account only, without a profile or membership, which is what sends sign-in
    // to the server function below.
    const QString id = createUser(QStringLiteral("new@example.com"), QStringLiteral("secret1"));
    configureClient();
    // The membership needs the profile row the server function creates; seed it afterwards.
    backend().registerRpc(
        QStringLiteral("ensure_plimsorra_profile"), [this, id](const localbackend::RpcCall &call) {
            // Both rows appear during the call itself, so sign-in passes only if the service reads
            // the profile again and then loads the memberships after the call.
            call.backend->insertRows(QStringLiteral("profiles"),
                                     Json{{"id", id}, {"email", "new@example.com"}});
            call.backend->insertRows(
                QStringLiteral("company_memberships"),
                Json{{"company_id", company}, {"user_id", id}, {"role", "office"}});
            return Json();
        });

    const AppUser user = awaitTask(service.signInWithEmailAndPassword(
        QStringLiteral("new@example.com"), QStringLiteral("secret1")));

    EXPECT_EQ(user.id, id);
    EXPECT_EQ(user.email, QStringLiteral("new@example.com"));
}

TEST_F(SupabaseAuthServiceTest, BeforeConfigurationEveryOperationNamesTheMissingSetup)
{
    // configureClient is deliberately not called in this test. Signing in and out fail through
    // their tasks, while the last two calls throw directly, and all four must give this sentence.
    const QString expected
        = QStringLiteral("SupabaseAuthService requires SupabaseConfigService.initialize().");
    EXPECT_EQ(stateErrorMessage([&] {
                  awaitTask(service.signInWithEmailAndPassword(QStringLiteral("a@b.c"),
                                                               QStringLiteral("p")));
              }),
              expected);
    EXPECT_EQ(stateErrorMessage([&] { awaitTask(service.signOut()); }), expected);
    EXPECT_EQ(stateErrorMessage([&] { (void)service.currentAuthUserId(); }), expected);
    EXPECT_EQ(stateErrorMessage([&] { (void)service.authUserIdChanges(); }), expected);
}

TEST_F(SupabaseAuthServiceTest, TheSavedUserIsKnownAsSoonAsStartUpConfigurationReturns)
{
    const QString id = createMember(QStringLiteral("boss@example.com"), QStringLiteral("secret1"));
    auto keychain = std::make_shared<testsupport::GatedSecureStore>();
    // Has to be in place before the client is configured, so that the session from the sign-in is
    // saved in this keychain and can be found again after the restart.
    platform::PlatformServices::setSecureStore(keychain);
    configureClient();
    awaitTask(service.signInWithEmailAndPassword(QStringLiteral("boss@example.com"),
                                                 QStringLiteral("secret1")));

    // A new process, whose keychain answers a moment after it is asked, as a real one does.
    SupabaseConfigService::resetForTests();
    // From here the keychain leaves requests unanswered until the timer releases them 30 ms later.
    // Start-up must wait for that answer and not carry on without a user.
    keychain->hold();
    // The keychain is also the timer's context object, so the callback can't run on it once it has
    // been destroyed.
    QTimer::singleShot(30, keychain.get(), [raw = keychain.get()] { raw->releaseAll(); });
    // Sets the client up by hand and not through configureClient, so that the await on
    // initialize() below is the very step being measured.
    SupabaseConfigService::useInProcessBackend(baseUrl().toString(), anonKey());
    awaitTask(SupabaseConfigService::initialize());

    // Read at once, without pumping events in between: the user must be known by the time
    // initialize() has finished.
    EXPECT_EQ(service.currentAuthUserId(), id);
}

// Collects the stream's values in order. The stream delivers them through the event loop, so tests
// wait with pumpUntil for the number of values they expect before comparing.
class AuthUserIdStreamTest : public SupabaseAuthServiceTest
{
protected:
    void listen()
    {
        stream = service.authUserIdChanges();
        // Connected right after the stream is made; the tests count on the first value arriving
        // later than this, or it would be missing from the list.
        QObject::connect(stream.get(), &AuthUserIdStream::userIdChanged, stream.get(),
                         [this](const std::optional<QString> &id) { emitted.append(id); });
    }

    // Signs a driver in with "secret1", lets the keep-alive hold the same identifier with the given
    // password, and listens until the first value is in; the password sign-ins so far are kept.
    void listenAsKeptDriver(const QString &identifier, const QString &keptPassword)
    {
        configureClient();
        awaitTask(service.signInWithEmailAndPassword(identifier, QStringLiteral("secret1")));
        // Stored after the sign-in, with a password that may differ from the real one. Equal
        // passwords let a later re-login succeed; a different one makes it fail.
        awaitTask(keepAlive.rememberDriverLogin(identifier, keptPassword));
        listen();
        // Waits for the value that every new listener gets, so what a test triggers next starts
        // from exactly one entry.
        ASSERT_TRUE(pumpUntil([&] { return emitted.size() == 1; }));
        // The sign-in above is already in the log, so tests subtract this count to see only the
        // later attempts.
        signInsBefore = passwordSignIns();
    }

    std::unique_ptr<AuthUserIdStream> stream;
    QList<std::optional<QString>> emitted;
    DriverSessionKeepAlive keepAlive;
    int signInsBefore = 0;
};

TEST_F(AuthUserIdStreamTest, FirstValueIsThePersistedUserOrNull)
{
    configureClient();
    listen();
    // No one is signed in yet, and a listener must still hear something: an empty value, not
    // silence.
    ASSERT_TRUE(pumpUntil([&] { return emitted.size() == 1; }));
    EXPECT_EQ(emitted.first(), std::nullopt);

    const QString id = createMember(QStringLiteral("boss@example.com"), QStringLiteral("secret1"));
    awaitTask(service.signInWithEmailAndPassword(QStringLiteral("boss@example.com"),
                                                 QStringLiteral("secret1")));
    // Signing in adds one value to the stream that is already open, so the list becomes none and
    // then the user's id.
    ASSERT_TRUE(pumpUntil([&] { return emitted.size() == 2; }));
    EXPECT_EQ(emitted.last(), id);

    // A later listener hears the signed-in user first.
    QList<std::optional<QString>> later;
    // The second stream is opened after the sign-in and nothing changes after that, so its value
    // can only be the current state.
    auto second = service.authUserIdChanges();
    QObject::connect(second.get(), &AuthUserIdStream::userIdChanged, second.get(),
                     [&](const std::optional<QString> &value) { later.append(value); });
    ASSERT_TRUE(pumpUntil([&] { return !later.isEmpty(); }));
    EXPECT_EQ(later.first(), id);
}

TEST_F(AuthUserIdStreamTest, AtStartUpThePersistedSessionsUserIsTheFirstValue)
{
    const QString id = createMember(QStringLiteral("boss@example.com"), QStringLiteral("secret1"));
    configureClient();
    awaitTask(service.signInWithEmailAndPassword(QStringLiteral("boss@example.com"),
                                                 QStringLiteral("secret1")));

    // A new process: unconfigured again, over the same secure store.
    SupabaseConfigService::resetForTests();
    configureClient();
    listen();

    ASSERT_TRUE(pumpUntil([&] { return !emitted.isEmpty(); }));
    // The first value must already be the user. An empty value first would look like a signed-out
    // start.
    EXPECT_EQ(emitted.first(), id);
}

TEST_F(AuthUserIdStreamTest, UnrequestedSignOutWithAStoredDriverLoginSignsInAgainOnce)
{
    // The account is under "driver1", while the login kept below is "Driver 1". The automatic
    // re-login works only if it normalises the name just as a typed sign-in does.
    const QString id
        = createMember(DriverLoginIdentity::emailForUsername(QStringLiteral("driver1")),
                       QStringLiteral("secret1"), QStringLiteral("driver"));
    // An ASSERT inside the helper leaves only the helper, so this wrapper is what stops the test
    // when the set-up fails.
    ASSERT_NO_FATAL_FAILURE(
        listenAsKeptDriver(QStringLiteral("Driver 1"), QStringLiteral("secret1")));

    expireSessionOnBackend();

    ASSERT_TRUE(pumpUntil([&] { return emitted.size() == 3; }));
    // One value from starting to listen, then two after the session ended, all the same id. No
    // empty value may come between them, as a listener would take it for a sign-out.
    EXPECT_EQ(emitted, (QList<std::optional<QString>>{id, id, id}));
    // Exactly one re-login: none would leave the driver signed out, and more would mean that the
    // sign-in sets itself off again.
    EXPECT_EQ(passwordSignIns() - signInsBefore, 1);
    EXPECT_EQ(service.currentAuthUserId(), id);
    // A re-login that worked keeps the stored login, so the next lost session can be mended in the
    // same way.
    EXPECT_TRUE(awaitTask(keepAlive.readDriverLogin()));
}

TEST_F(AuthUserIdStreamTest, AtStartUpARefusedDriverSessionWithASavedLoginYieldsTheDriverNeverNull)
{
    const QString id
        = createMember(DriverLoginIdentity::emailForUsername(QStringLiteral("driver1")),
                       QStringLiteral("secret1"), QStringLiteral("driver"));
    configureClient();
    awaitTask(
        service.signInWithEmailAndPassword(QStringLiteral("driver1"), QStringLiteral("secret1")));
    awaitTask(keepAlive.rememberDriverLogin(QStringLiteral("driver1"), QStringLiteral("secret1")));

    // While the app is closed the backend ends the session and its access token runs out.
    auto &auth = SupabaseClientProvider::client().auth();
    // Kept so that the wait below can tell the old session from the new one; the user id is the
    // same in both.
    const QString revoked = auth.currentSession()->accessToken;
    const QString key = auth.storageKey();
    localbackend::HttpRequest logout;
    logout.method = "POST";
    logout.path = "/auth/v1/logout";
    logout.query = "scope=global";
    logout.headers
        = {{"apikey", anonKey().toUtf8()}, {"Authorization", "Bearer " + revoked.toUtf8()}};
    ASSERT_LT(backend().handle(logout).status, 300);
    // Edits the session saved on the device. The clock gives milliseconds and expires_at is in
    // seconds, so 1,700,000,000,000 becomes 1,700,000,000 and then 1,699,999,990, ten seconds in
    // the past. The client then has to refresh at start-up, and the backend refuses.
    Json stored = platform::json::parse(*secureStore->peek(key));
    stored["expires_at"] = platform::Clock::nowUtc().millisecondsSinceEpoch() / 1000 - 10;
    awaitTask(secureStore->write(key, platform::json::dumpString(stored)));

    SupabaseConfigService::resetForTests();
    configureClient();
    listen();

    // The id alone proves nothing, because the refused session belongs to the same driver. The
    // wait therefore also asks for a password sign-in and an access token other than the revoked
    // one.
    ASSERT_TRUE(pumpUntil([&] {
        const auto &session = SupabaseClientProvider::client().auth().currentSession();
        return passwordSignIns() == 1 && session && session->accessToken != revoked
            && !emitted.isEmpty() && emitted.last() == id;
    }));
    // Checked over the whole list, since an empty value between two ids would be hidden by looking
    // at the last value only.
    EXPECT_FALSE(emitted.contains(std::nullopt)) << emitted.size();
    EXPECT_EQ(service.currentAuthUserId(), id);
}

TEST_F(AuthUserIdStreamTest, FailingReloginEmitsNullAndForgetsTheStoredLogin)
{
    createMember(DriverLoginIdentity::emailForUsername(QStringLiteral("driver1")),
                 QStringLiteral("secret1"), QStringLiteral("driver"));
    // The account's password is "secret1" but the keep-alive holds "changed", as if the password
    // had been altered elsewhere. The re-login is bound to be refused.
    ASSERT_NO_FATAL_FAILURE(
        listenAsKeptDriver(QStringLiteral("driver1"), QStringLiteral("changed")));

    expireSessionOnBackend();

    // The second value is the sign-out, passed on once the re-login has failed.
    ASSERT_TRUE(pumpUntil([&] { return emitted.size() == 2; }));
    EXPECT_EQ(emitted.last(), std::nullopt);
    // One refused attempt is enough; the stored login isn't tried again.
    EXPECT_EQ(passwordSignIns() - signInsBefore, 1);
    // A login that was refused is forgotten, so later starts don't keep sending a wrong password.
    // The next check looks into the secure store itself to see that the password is gone as well.
    EXPECT_FALSE(awaitTask(keepAlive.readDriverLogin()));
    EXPECT_EQ(secureStore->peek(DriverSessionKeepAlive::passwordKey), std::nullopt);
}

TEST_F(AuthUserIdStreamTest, RequestedSignOutEmitsNullAndLeavesTheKeepAliveAlone)
{
    createMember(QStringLiteral("driver@example.com"), QStringLiteral("secret1"),
                 QStringLiteral("driver"));
    ASSERT_NO_FATAL_FAILURE(
        listenAsKeptDriver(QStringLiteral("driver@example.com"), QStringLiteral("secret1")));

    // Asked for through the service, unlike the sign-out in the tests above. The stored login is
    // valid here, so a re-login would succeed if it were tried by mistake.
    awaitTask(service.signOut());

    ASSERT_TRUE(pumpUntil([&] { return emitted.size() == 2; }));
    EXPECT_EQ(emitted.last(), std::nullopt);
    // The count hasn't moved since listening began, so no re-login was sent, and the next check
    // shows that the stored login was left as it was.
    EXPECT_EQ(passwordSignIns(), signInsBefore);
    EXPECT_TRUE(awaitTask(keepAlive.readDriverLogin()));
}

TEST_F(SupabaseAuthServiceTest,
       OfficeSignUpNeedingConfirmationKeepsThePendingRecordAndTheNextSignInCompletesIt)
{
    // With confirmation switched on, signing up gives no session, so the company can't be set up
    // yet and the details have to wait on the device.
    backend().setConfirmEmail(true);
    configureClient();
    QString confirmationEmail;
    try {
        awaitTask(service.createOfficeAccount(
            QStringLiteral("  New Fleet Ltd "), QStringLiteral(" Sam "),
            QStringLiteral(" Sam@Example.com "), QStringLiteral("secret1")));
    } catch (const EmailConfirmationRequiredException &error) {
        // Copied out and checked after the try. If nothing is thrown the text stays empty and the
        // comparison below fails.
        confirmationEmail = error.email();
        EXPECT_EQ(error.kind(), EmailConfirmationKind::officeSignup);
    }
    // The outer blanks are gone but the capitals remain, both here and in the saved record.
    EXPECT_EQ(confirmationEmail, QStringLiteral("Sam@Example.com"));
    PendingAuthOnboardingStore store;
    EXPECT_EQ(awaitTask(store.loadOffice()),
              (PendingOfficeOnboarding{"Sam@Example.com", "New Fleet Ltd", "Sam"}));

    const QString id
        = testsupport::authUserIdForEmail(backend(), QStringLiteral("sam@example.com"));
    ASSERT_FALSE(id.isEmpty());
    backend().confirmUser(id);
    Json timezone;
    // Takes the place of the server function that sets up a company: it notes the time zone it was
    // sent and adds a company and an office membership, so the sign-in below finds a workplace.
    backend().registerRpc(
        QStringLiteral("bootstrap_office_company"),
        [&timezone, id](const localbackend::RpcCall &call) {
            timezone = call.params["p_timezone"];
            const Json company = call.backend->insertRows(
                QStringLiteral("companies"), Json{{"name", call.params["p_company_name"]}});
            call.backend->insertRows(
                QStringLiteral("company_memberships"),
                Json{{"company_id", company.front()["id"]}, {"user_id", id}, {"role", "office"}});
            return Json();
        });

    const AppUser user = awaitTask(service.signInWithEmailAndPassword(
        QStringLiteral("sam@example.com "), QStringLiteral("secret1")));

    EXPECT_EQ(user.id, id);
    EXPECT_EQ(user.role, UserRole::office);
    EXPECT_EQ(timezone, Json("Europe/London"));
    // Once the company exists the record has done its work; left behind, it would be looked at
    // again on each sign-in.
    EXPECT_FALSE(awaitTask(store.loadOffice()));
    ASSERT_EQ(session.applied.size(), 1);
    EXPECT_EQ(session.applied.first().memberships.first().companyName,
              QStringLiteral("New Fleet Ltd"));
}

// The first sign-in after the confirmation and the session's own account load both find the
// record: only one of them sets the company up.
TEST_F(SupabaseAuthServiceTest, TwoLoadsFindingThePendingOfficeRecordSetUpOneCompany)
{
    backend().setConfirmEmail(true);
    configureClient();
    EXPECT_THROW(awaitTask(service.createOfficeAccount(
                     QStringLiteral("New Fleet Ltd"), QStringLiteral("Sam"),
                     QStringLiteral("sam@example.com"), QStringLiteral("secret1"))),
                 EmailConfirmationRequiredException);
    backend().confirmUser(
        testsupport::authUserIdForEmail(backend(), QStringLiteral("sam@example.com")));
    // Signs in on the auth client and not through the service, so no bootstrap runs yet and the
    // pending record is still there for both loads.
    awaitTask(SupabaseClientProvider::client().auth().signInWithPassword(
        QStringLiteral("sam@example.com"), QStringLiteral("secret1")));

    const qsizetype before = backend().rows(QStringLiteral("companies")).size();
    // A QCoro task starts running when it is created, so both loads are under way before either is
    // awaited. Awaiting the first before starting the second would test nothing.
    QCoro::Task<std::optional<MembershipSessionBootstrap>> first = service.loadSessionBootstrap();
    QCoro::Task<std::optional<MembershipSessionBootstrap>> second = service.loadSessionBootstrap();
    awaitTask(std::move(first));
    awaitTask(std::move(second));

    // The company from SetUp is there already, so the count goes from 1 to 2; a count of 3 would
    // mean that both loads had used the record.
    EXPECT_EQ(backend().rows(QStringLiteral("companies")).size(), before + 1);
    PendingAuthOnboardingStore store;
    EXPECT_FALSE(awaitTask(store.loadOffice()));
}

// What is on the device while the company is being set up is what a stopped app leaves: the
// record stays there until the backend has confirmed the company, and a setup that landed
// without its answer is finished by the next sign-in without a second company.
TEST_F(SupabaseAuthServiceTest, ThePendingOfficeRecordStaysUntilItsCompanyIsConfirmed)
{
    struct Setup
    {
        int calls = 0;
        int recordOnDevice = 0; // calls made while the record was still on the device
        bool loseAnswer = false;
    };
    // Shared between the test and the server function below, so the test can reset the counters
    // and switch the lost answer on or off between cases without registering the function again.
    auto setup = std::make_shared<Setup>();
    const std::shared_ptr<platform::InMemoryPreferencesStore> device = preferences;
    backend().registerRpc(
        QStringLiteral("bootstrap_office_company"),
        [setup, device](const localbackend::RpcCall &call) {
            ++setup->calls;
            // Looks at the device while the call is in progress, the only moment that shows
            // whether the record was removed too early.
            if (device->getString(PendingAuthOnboardingStore::officeKey))
                ++setup->recordOnDevice;
            const Json company = call.backend->insertRows(
                QStringLiteral("companies"),
                Json{{"name", call.params["p_company_name"]}, {"owner_id", call.caller.userId}});
            call.backend->insertRows(QStringLiteral("company_memberships"),
                                     Json{{"company_id", company.front()["id"]},
                                          {"user_id", call.caller.userId},
                                          {"role", "office"},
                                          {"is_account_owner", true},
                                          {"office_access", true}});
            // Thrown after both rows are in, so the company exists although the caller sees a 503.
            // A failure before the inserts would be a different case, with nothing to find again.
            if (setup->loseAnswer)
                throw platform::RestError(QStringLiteral("upstream unavailable"), QString(),
                                          QString(), QString(), 503);
            return company.front();
        });
    const struct
    {
        const char *name;
        bool confirmFirst; // set up at the first sign-in after confirming, else at sign-up
        bool loseAnswer; // the company is made but its answer never arrives
    } cases[] = {
        {"set up at the first sign-in", true, false},
        {"set up at the first sign-in, its answer lost", true, true},
        {"set up at sign-up", false, false},
        {"set up at sign-up, its answer lost", false, true},
    };
    configureClient();
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // New addresses and company names per case, founder1 with "Fleet 1" and so on, keep the
        // cases apart on the one backend they share.
        const QString email = QStringLiteral("founder%1@example.com").arg(++index);
        const QString companyName = QStringLiteral("Fleet %1").arg(index);
        *setup = Setup();
        setup->loseAnswer = c.loseAnswer;
        // Decides where the set-up happens: with confirmation on, it waits for the first sign-in;
        // with it off, sign-up does it straight away.
        backend().setConfirmEmail(c.confirmFirst);
        const qsizetype companiesBefore = backend().rows(QStringLiteral("companies")).size();

        // Stays empty if the call throws, so one check further down covers both success and
        // failure.
        std::optional<AppUser> signedIn;
        try {
            signedIn = awaitTask(service.createOfficeAccount(companyName, QStringLiteral("Sam"),
                                                             email, QStringLiteral("secret1")));
        } catch (const std::exception &) {
            // A confirmation to wait for, or a setup without its answer.
        }
        if (c.confirmFirst) {
            // While the address is unconfirmed there is no session, and the company must not have
            // been asked for yet.
            ASSERT_EQ(setup->calls, 0);
            backend().confirmUser(testsupport::authUserIdForEmail(backend(), email));
            try {
                signedIn = awaitTask(
                    service.signInWithEmailAndPassword(email, QStringLiteral("secret1")));
            } catch (const std::exception &) {
                // A setup without its answer.
            }
        }
        // Whichever way the case went, the set-up was requested exactly once by now.
        ASSERT_EQ(setup->calls, 1);
        EXPECT_EQ(setup->recordOnDevice, 1) << "taken off the device before its company was made";
        PendingAuthOnboardingStore store;
        // The record must outlive the call only when the answer was lost. With an answer the
        // company is confirmed and the record goes.
        EXPECT_EQ(awaitTask(store.loadOffice()).has_value(), c.loseAnswer);
        EXPECT_EQ(signedIn.has_value(), !c.loseAnswer);

        if (c.loseAnswer) {
            // The founder signs in again: the company the lost answer made is theirs.
            setup->loseAnswer = false;
            signedIn
                = awaitTask(service.signInWithEmailAndPassword(email, QStringLiteral("secret1")));
            // Still 1: the sign-in has found the membership made by the first call, so it drops
            // the record and sends no second request.
            EXPECT_EQ(setup->calls, 1) << "a second company set up";
            EXPECT_FALSE(awaitTask(store.loadOffice()).has_value());
        }
        ASSERT_TRUE(signedIn.has_value());
        EXPECT_EQ(signedIn->role, UserRole::office);
        // Holds for all four cases, also those where the first attempt looked like a failure to
        // the user.
        EXPECT_EQ(backend().rows(QStringLiteral("companies")).size(), companiesBefore + 1);
        EXPECT_EQ(session.applied.last().memberships.size(), 1);
        EXPECT_EQ(session.applied.last().memberships.first().companyName, companyName);
        // Ends the session so that the next case starts signed out.
        awaitTask(service.signOut());
    }
}

TEST_F(SupabaseAuthServiceTest, StalePendingOfficeRecordIsDroppedWithoutASecondCompany)
{
    createMember(QStringLiteral("boss@example.com"), QStringLiteral("secret1"));
    configureClient();
    PendingAuthOnboardingStore store;
    // A record left over for someone who already has a workplace. The address differs in capitals,
    // so it still counts as this account's record.
    awaitTask(store.saveOffice({"Boss@Example.com", "Second Co", "Boss"}));

    awaitTask(service.signInWithEmailAndPassword(QStringLiteral("boss@example.com"),
                                                 QStringLiteral("secret1")));

    EXPECT_FALSE(awaitTask(store.loadOffice()));
    // Only the company from SetUp; "Second Co" must not have been created.
    EXPECT_EQ(backend().rows(QStringLiteral("companies")).size(), 1);
}

TEST_F(SupabaseAuthServiceTest, OfficeSignUpWhoseCompanySetupFailsSignsOutAndKeepsTheRecord)
{
    // This set-up is refused before any row is made, so the account exists but has no company.
    backend().registerRpc(QStringLiteral("bootstrap_office_company"),
                          [](const localbackend::RpcCall &) -> Json {
                              throw platform::RestError(QStringLiteral("Company name is taken."),
                                                        QStringLiteral("P0001"));
                          });
    configureClient();

    const QString message = stateErrorMessage([&] {
        awaitTask(service.createOfficeAccount(QStringLiteral("Acme"), QStringLiteral("Sam"),
                                              QStringLiteral("sam@example.com"),
                                              QStringLiteral("secret1")));
    });

    // The fixed part and the closing bracket are checked apart, leaving the reason between them to
    // the error mapper.
    EXPECT_TRUE(message.startsWith(QStringLiteral(
        "Account was created but company setup failed. Sign in again after confirming your email "
        "to finish setup. (")))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QLatin1Char(')')));
    // The new session is ended, because without a company there is nothing to work in; the record
    // stays so that the next sign-in can try again.
    EXPECT_FALSE(service.currentAuthUserId());
    PendingAuthOnboardingStore store;
    EXPECT_TRUE(awaitTask(store.loadOffice()));
}

TEST_F(SupabaseAuthServiceTest, DriverSignUpWithAnInviteJoinsTheInvitingCompany)
{
    seed(QStringLiteral("driver_invites"),
         Json{{"company_id", company}, {"code", "QV-1"}, {"email", "d@example.com"}});
    configureClient();

    const AppUser user = awaitTask(service.createDriverAccountFromInvite(
        QStringLiteral(" Dee "), QStringLiteral(" d@example.com"), QStringLiteral(" QV-1 "),
        QStringLiteral("secret1")));

    // The company comes from the invite alone, as the sign-up never names one.
    EXPECT_EQ(user.companyId, company);
    EXPECT_EQ(user.role, UserRole::driver);
    EXPECT_EQ(user.displayName, QStringLiteral("Dee"));
}

TEST_F(SupabaseAuthServiceTest, DriverSignUpRefusesUnusableCodesBeforeAnyAccountIsMade)
{
    // A switched-off code and a code past its date are seeded apart, since each has a sentence of
    // its own.
    seed(QStringLiteral("driver_invites"),
         Json{{"company_id", company}, {"code", "QV-OLD"}, {"is_active", false}});
    seed(
        QStringLiteral("driver_invites"),
        Json{{"company_id", company}, {"code", "QV-PAST"}, {"expires_at", "2020-01-01T00:00:00Z"}});
    const QString member = createMember(QStringLiteral("member@example.com"),
                                        QStringLiteral("secret1"), QStringLiteral("driver"));
    seed(QStringLiteral("driver_invites"),
         Json{{"company_id", company},
              {"code", "QV-SPENT"},
              {"is_active", false},
              {"accepted_by", member}});
    seed(QStringLiteral("driver_invites"),
         Json{{"company_id", company}, {"code", "QV-FOR"}, {"email", " Other@Example.com "}});
    configureClient();
    struct Case
    {
        const char *name;
        QString code;
        QString expected;
    };
    const Case cases[] = {
        {"inactive", QStringLiteral("QV-OLD"),
         QStringLiteral("This invite code is no longer active.")},
        {"expired", QStringLiteral("QV-PAST"), QStringLiteral("This invite code has expired.")},
        {"unknown", QStringLiteral("nope"), QStringLiteral("This invite code is not valid.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stateErrorMessage([&] {
                      awaitTask(service.createDriverAccountFromInvite(
                          QStringLiteral("D"), QStringLiteral("d@example.com"), c.code,
                          QStringLiteral("secret1")));
                  }),
                  c.expected);
    }
    // The code is checked before signing up, so a refused code leaves no account behind that would
    // block the address later.
    EXPECT_TRUE(
        testsupport::authUserIdForEmail(backend(), QStringLiteral("d@example.com")).isEmpty());
}

TEST_F(SupabaseAuthServiceTest, DriverSignUpForAnExistingAccountNamesTheInvitingWorkplace)
{
    // The address already has a login, so each sign-up below has to end in an invitation to sign
    // in.
    createUser(QStringLiteral("d@example.com"), QStringLiteral("secret1"));
    struct Case
    {
        const char *name;
        Json companyName; // null: the company row of the invite has none
        QString expected;
    };
    // A missing name and one made only of blanks are treated alike, so the sentence never ends in
    // an empty name.
    const Case cases[] = {
        {"named", "Acme Haulage", QStringLiteral("Acme Haulage")},
        {"no name", Json(), QStringLiteral("this workplace")},
        {"blank name", "   ", QStringLiteral("this workplace")},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString code = QStringLiteral("QV-N%1").arg(++n);
        const Json other = seed(QStringLiteral("companies"), Json{{"name", c.companyName}});
        seed(QStringLiteral("driver_invites"),
             Json{{"company_id", other.front()["id"]}, {"code", code}});
    }
    configureClient();

    // Starts the count again so that this loop builds the same codes as the one above: QV-N1 for
    // the first case, QV-N2 for the second, QV-N3 for the third.
    n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = QStringLiteral("QV-N%1").arg(++n);
        // Holds a copy of the exception beyond the catch. It is empty if nothing was thrown, and
        // the ASSERT below then ends the test before reading it.
        std::optional<ExistingAccountInviteException> refused;
        try {
            awaitTask(service.createDriverAccountFromInvite(QStringLiteral("D"),
                                                            QStringLiteral("d@example.com"), code,
                                                            QStringLiteral("secret1")));
        } catch (const ExistingAccountInviteException &error) {
            refused = error;
        }
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->companyName(), c.expected);
        // The sentence is built from the same name, so the exception's two texts can't drift
        // apart.
        EXPECT_EQ(refused->userMessage(),
                  QStringLiteral("You already have a PlimSorra account. Sign in to join ")
                      + c.expected + QLatin1Char('.'));
    }
}

TEST_F(SupabaseAuthServiceTest, DriverSignUpWhoseRedemptionFailsKeepsTheSessionAndThePendingRecord)
{
    seed(QStringLiteral("driver_invites"), Json{{"company_id", company}, {"code", "QV-1"}});
    // The invite itself is valid and the account gets made; only this last step is refused.
    backend().registerRpc(
        QStringLiteral("accept_driver_invite"), [](const localbackend::RpcCall &) -> Json {
            throw platform::RestError(QStringLiteral("This invite code cannot be reused."),
                                      QStringLiteral("P0001"));
        });
    configureClient();

    const QString message = stateErrorMessage([&] {
        awaitTask(service.createDriverAccountFromInvite(
            QStringLiteral(" Dee "), QStringLiteral(" d@example.com "), QStringLiteral(" QV-1 "),
            QStringLiteral("secret1")));
    });

    EXPECT_EQ(message,
              QStringLiteral("Account was created but invite redemption failed. Sign in "
                             "again after confirming your email to finish joining. This "
                             "invite code cannot be reused."));
    const QString id = testsupport::authUserIdForEmail(backend(), QStringLiteral("d@example.com"));
    ASSERT_FALSE(id.isEmpty());
    // Unlike an office sign-up whose company set-up fails, this one leaves the driver signed in.
    EXPECT_EQ(service.currentAuthUserId(), id);
    PendingAuthOnboardingStore store;
    // The record keeps the trimmed values, ready to be redeemed at a later sign-in.
    EXPECT_EQ(awaitTask(store.loadDriver()),
              (PendingDriverOnboarding{"d@example.com", "QV-1", "Dee"}));
    // Without a membership there is no bootstrap to hand to the session.
    EXPECT_TRUE(session.applied.isEmpty());
}

TEST_F(SupabaseAuthServiceTest, SignInAndAcceptUsesTheTrimmedEmailAndClearsThePendingDriverRecord)
{
    // The account exists with a profile but no membership, so the workplace in the result can come
    // only from the invite.
    const QString id = createMember(QStringLiteral("dee@example.com"), QStringLiteral("secret1"),
                                    QStringLiteral("driver"), false);
    // Made for the account's address, written as the office typed it.
    seed(QStringLiteral("driver_invites"),
         Json{{"company_id", company}, {"code", "QV-7"}, {"email", " DEE@example.com"}});
    configureClient();
    // Left from an earlier sign-up: redeemed again at the bootstrap, it would fail the sign-in.
    PendingAuthOnboardingStore store;
    awaitTask(store.saveDriver({"dee@example.com", "QV-7", "Dee"}));

    const AppUser user = awaitTask(service.signInAndAcceptDriverInvite(
        QStringLiteral(" Dee "), QStringLiteral("  Dee@Example.com "), QStringLiteral(" QV-7 "),
        QStringLiteral("secret1")));

    EXPECT_EQ(user.id, id);
    EXPECT_EQ(user.companyId, company);
    EXPECT_EQ(user.role, UserRole::driver);
    EXPECT_EQ(user.displayName, QStringLiteral("Dee"));
    EXPECT_FALSE(awaitTask(store.loadDriver()));
    QStringList signInEmails;
    // Gathers the address of each token request. Exactly one is expected, trimmed but with its
    // capitals kept, which shows that this path sends what was typed and signs in only once.
    for (const auto &request : backend().requestLog()) {
        if (request.path == QLatin1String("/auth/v1/token"))
            signInEmails.append(
                platform::json::stringAt(platform::json::parse(request.body), "email"));
    }
    EXPECT_EQ(signInEmails, QStringList{QStringLiteral("Dee@Example.com")});
}

TEST_F(SupabaseAuthServiceTest, SignInAndAcceptFailuresBecomeOneSentenceWithoutAnyPreview)
{
    // A username account with the very password used below, so the first case fails only because
    // this path doesn't turn "jsmith01" into its login e-mail.
    createMember(DriverLoginIdentity::emailForUsername(QStringLiteral("jsmith01")),
                 QStringLiteral("secret1"), QStringLiteral("driver"), false);
    createMember(QStringLiteral("dee@example.com"), QStringLiteral("secret1"),
                 QStringLiteral("driver"), false);
    seed(QStringLiteral("driver_invites"), Json{{"company_id", company}, {"code", "QV-7"}});
    seed(
        QStringLiteral("driver_invites"),
        Json{{"company_id", company}, {"code", "QV-PAST"}, {"expires_at", "2020-01-01T00:00:00Z"}});
    const QString member = createMember(QStringLiteral("member@example.com"),
                                        QStringLiteral("secret1"), QStringLiteral("driver"));
    // Inactive because someone has used it, which is told apart from an unknown code by its own
    // sentence.
    seed(QStringLiteral("driver_invites"),
         Json{{"company_id", company},
              {"code", "QV-SPENT"},
              {"is_active", false},
              {"accepted_by", member}});
    seed(QStringLiteral("driver_invites"),
         Json{{"company_id", company}, {"code", "QV-FOR"}, {"email", " Other@Example.com "}});
    configureClient();
    struct Case
    {
        const char *name;
        QString email;
        QString code;
        QString expected;
    };
    // Apart from the first, these cases sign in and are then refused by the redemption. The
    // sentences come from there and differ from those of the preview: an expired code says "This
    // invite has expired."
    const Case cases[] = {
        {"a username is not turned into its login e-mail", QStringLiteral("jsmith01"),
         QStringLiteral("QV-7"), QStringLiteral("Incorrect username, email or password.")},
        {"unknown code", QStringLiteral("dee@example.com"), QStringLiteral("nope"),
         QStringLiteral("Invalid or inactive invite code.")},
        {"expired code", QStringLiteral("dee@example.com"), QStringLiteral("QV-PAST"),
         QStringLiteral("This invite has expired.")},
        {"code already redeemed", QStringLiteral("dee@example.com"), QStringLiteral("QV-SPENT"),
         QStringLiteral("This invite code cannot be reused.")},
        {"code made for another address", QStringLiteral("dee@example.com"),
         QStringLiteral("QV-FOR"), QStringLiteral("This invite is for a different email address.")},
        {"account already in the workplace", QStringLiteral("member@example.com"),
         QStringLiteral("QV-7"), QStringLiteral("You are already a member of this company.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stateErrorMessage([&] {
                      awaitTask(service.signInAndAcceptDriverInvite(
                          QStringLiteral("Dee"), c.email, c.code, QStringLiteral("secret1")));
                  }),
                  c.expected);
        // A refused invite can leave the account signed in, so the session is ended before the
        // next case signs in as somebody else.
        awaitTask(service.signOut());
    }
    EXPECT_EQ(backend().rows(QStringLiteral("company_memberships")).size(), 1);
    // The account is already there, so no preview is needed; asking for one would be an extra
    // request and bring the other set of sentences.
    for (const auto &request : backend().requestLog())
        EXPECT_FALSE(request.path.contains(QLatin1String("preview_driver_invite")));
}

TEST_F(SupabaseAuthServiceTest, AcceptingAnInviteWithoutASessionFailsBeforeAnyBackendCall)
{
    configureClient();

    EXPECT_EQ(stateErrorMessage([&] {
                  awaitTask(service.acceptDriverInviteForCurrentUser(std::nullopt,
                                                                     QStringLiteral("QV-1")));
              }),
              QStringLiteral("Sign in before accepting an invite."));
    // The missing session is noticed locally, so not even a redemption request is sent.
    EXPECT_TRUE(backend().requestLog().isEmpty());
}

TEST_F(SupabaseAuthServiceTest, SignedInAccountAcceptingAnInviteJoinsThatWorkplaceToo)
{
    // Already an office member of the first company, so accepting the invite must add a workplace
    // and not replace one.
    const QString id = createMember(QStringLiteral("boss@example.com"), QStringLiteral("secret1"));
    const QString beta = platform::json::stringAt(
        seed(QStringLiteral("companies"), Json{{"name", "Beta Freight"}}).front(), "id");
    seed(QStringLiteral("driver_invites"), Json{{"company_id", beta}, {"code", "QV-B"}});
    configureClient();
    awaitTask(service.signInWithEmailAndPassword(QStringLiteral("boss@example.com"),
                                                 QStringLiteral("secret1")));
    // Left from an earlier attempt: redeemed again at the bootstrap, it would fail the join.
    PendingAuthOnboardingStore store;
    awaitTask(store.saveDriver({"boss@example.com", "QV-B", ""}));

    // No address or password is passed: the invite is redeemed for whoever is signed in, and the
    // name is trimmed before it is saved.
    const AppUser user = awaitTask(service.acceptDriverInviteForCurrentUser(
        QStringLiteral(" Dee "), QStringLiteral(" QV-B ")));

    QList<QPair<QString, QString>> memberships;
    for (const Json &row : backend().rows(QStringLiteral("company_memberships"))) {
        EXPECT_EQ(platform::json::stringAt(row, "user_id"), id);
        memberships.append(
            {platform::json::stringAt(row, "company_id"), platform::json::stringAt(row, "role")});
    }
    // The first membership keeps its office role and the new one is a driver's, so a role belongs
    // to a membership and not to the person.
    EXPECT_EQ(memberships, (QList<QPair<QString, QString>>{{company, "office"}, {beta, "driver"}}));
    EXPECT_EQ(backend().rows(QStringLiteral("profiles")).front()["display_name"], Json("Dee"));
    EXPECT_FALSE(awaitTask(store.loadDriver()));
    // Two workplaces now: the session waits for a choice and the oldest membership answers.
    ASSERT_EQ(session.applied.size(), 2);
    // The sign-in applied the first bootstrap and accepting the invite applied the second, which
    // now carries both workplaces.
    EXPECT_EQ(session.applied.last().memberships.size(), 2);
    EXPECT_EQ(user.id, id);
    EXPECT_EQ(user.companyId, company);
}

TEST_F(SupabaseAuthServiceTest,
       SignInWithTwoWorkplacesAnswersTheOldestMembershipWhileTheChoiceWaits)
{
    const QString id = createMember(QStringLiteral("pat@example.com"), QStringLiteral("secret1"),
                                    QStringLiteral("office"), false);
    const QString beta = platform::json::stringAt(
        seed(QStringLiteral("companies"), Json{{"name", "Beta Freight"}}).front(), "id");
    // Seeded first but dated 2024; the second row is dated 2023. The order of creation dates and
    // the order of insertion disagree, so the test shows which one decides.
    seed(QStringLiteral("company_memberships"),
         Json{{"company_id", company},
              {"user_id", id},
              {"role", "office"},
              {"created_at", "2024-05-01T09:00:00Z"}});
    seed(QStringLiteral("company_memberships"),
         Json{{"company_id", beta},
              {"user_id", id},
              {"role", "driver"},
              {"created_at", "2023-01-01T09:00:00Z"}});
    configureClient();

    const AppUser user = awaitTask(service.signInWithEmailAndPassword(
        QStringLiteral("pat@example.com"), QStringLiteral("secret1")));

    EXPECT_EQ(user.id, id);
    // The 2023 membership wins, and its driver role comes with it, although the account is office
    // staff in the other company.
    EXPECT_EQ(user.companyId, beta);
    EXPECT_EQ(user.role, UserRole::driver);
    ASSERT_EQ(session.applied.size(), 1);
    EXPECT_EQ(session.applied.first().memberships.size(), 2);
    // The service returns a user, but the session has none of its own until a workplace is picked.
    EXPECT_FALSE(session.currentUser());
}

TEST_F(SupabaseAuthServiceTest, SignInIsRefusedWhenTheSessionBlocksItOrNoSessionChecksIt)
{
    createMember(QStringLiteral("boss@example.com"), QStringLiteral("secret1"));
    configureClient();
    struct Case
    {
        const char *name;
        bool sessionRegistered;
        std::optional<QString> refusal;
        QString expected;
    };
    const QString fallback = QStringLiteral("Unable to continue with this PlimSorra account.");
    // An empty refusal still blocks, but has no text to show, so the general sentence stands in
    // for it. The same sentence is given when there is no session to ask.
    const Case cases[] = {
        {"blocked with a message", true, QStringLiteral("Your access to Acme Haulage was removed."),
         QStringLiteral("Your access to Acme Haulage was removed.")},
        {"blocked without a message", true, QString(), fallback},
        {"no session registered", false, std::nullopt, fallback},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        session.refusal = c.refusal;
        SessionBootstrapSink::setInstance(c.sessionRegistered ? &session : nullptr);
        // The recorder isn't emptied between cases, so each case compares with the count from
        // before its own sign-in.
        const qsizetype appliedBefore = session.applied.size();

        EXPECT_EQ(stateErrorMessage([&] {
                      awaitTask(service.signInWithEmailAndPassword(
                          QStringLiteral("boss@example.com"), QStringLiteral("secret1")));
                  }),
                  c.expected);
        // A registered session is handed the bootstrap even when it refuses it; with none
        // registered nothing is recorded.
        EXPECT_EQ(session.applied.size() - appliedBefore, c.sessionRegistered ? 1 : 0);
    }
    // The last case leaves no sink registered, so the fixture's own is put back.
    SessionBootstrapSink::setInstance(&session);
}

TEST_F(SupabaseAuthServiceTest, PendingRecordsOfAnotherAddressAreLeftAlone)
{
    createMember(QStringLiteral("new@example.com"), QStringLiteral("secret1"),
                 QStringLiteral("office"), false);
    // A valid code, so the driver record below could be redeemed. If the service used it for the
    // wrong account, the sign-in would succeed and the test would fail.
    seed(QStringLiteral("driver_invites"), Json{{"company_id", company}, {"code", "QV-1"}});
    configureClient();
    PendingAuthOnboardingStore store;
    const PendingOfficeOnboarding office{"other@example.com", "Other Co", "Olly"};
    const PendingDriverOnboarding driver{"other@example.com", "QV-1", "Olly"};
    awaitTask(store.saveOffice(office));
    awaitTask(store.saveDriver(driver));

    EXPECT_EQ(stateErrorMessage([&] {
                  awaitTask(service.signInWithEmailAndPassword(QStringLiteral("new@example.com"),
                                                               QStringLiteral("secret1")));
              }),
              QStringLiteral(
                  "No PlimSorra workplace membership yet. Ask your office to set up your login."));

    EXPECT_EQ(awaitTask(store.loadOffice()), office);
    EXPECT_EQ(awaitTask(store.loadDriver()), driver);
    // Neither record was acted on: no company beyond the one from SetUp, and no membership at all.
    EXPECT_EQ(backend().rows(QStringLiteral("companies")).size(), 1);
    EXPECT_TRUE(backend().rows(QStringLiteral("company_memberships")).empty());
}

TEST_F(SupabaseAuthServiceTest, PendingDriverRecordIsRedeemedAtTheNextBootstrap)
{
    const QString id = createMember(QStringLiteral("d@example.com"), QStringLiteral("secret1"),
                                    QStringLiteral("driver"), false);
    seed(QStringLiteral("driver_invites"), Json{{"company_id", company}, {"code", "QV-9"}});
    configureClient();
    PendingAuthOnboardingStore store;
    // The address differs in its first letter's case and still matches. The display name is only
    // blanks, which must count as no name.
    awaitTask(store.saveDriver({"D@example.com", "QV-9", "  "}));
    // Saved for the same address, so both records could apply; the driver's has to win.
    awaitTask(store.saveOffice({"d@example.com", "Other Co", "D"}));

    const AppUser user = awaitTask(service.signInWithEmailAndPassword(
        QStringLiteral("d@example.com"), QStringLiteral("secret1")));

    EXPECT_EQ(user.id, id);
    EXPECT_EQ(user.companyId, company);
    EXPECT_FALSE(awaitTask(store.loadDriver()));
    // Only the driver record is used; a blank display name leaves the profile alone.
    EXPECT_TRUE(awaitTask(store.loadOffice()));
    EXPECT_EQ(backend().rows(QStringLiteral("profiles")).front()["display_name"], Json("Pat"));
}

TEST_F(SupabaseAuthServiceTest, AnInviteRedemptionCutShortByAKillIsFinishedAtTheNextSignIn)
{
    // What the device held when the backend made the membership: all that is left of the
    // device's state if the app is killed before the answer arrives.
    auto atTheCall = std::make_shared<std::optional<std::optional<QString>>>();
    // A second handle on the same preferences, captured by value so that the trigger can read the
    // device whenever the backend calls it.
    const std::shared_ptr<platform::InMemoryPreferencesStore> device = preferences;
    backend().addRowTrigger(
        QStringLiteral("company_memberships"),
        [atTheCall, device](localbackend::LocalBackend &, const localbackend::RowChange &change) {
            // There are two levels here: the outer optional says whether an insert was seen, the
            // inner one whether the record was on the device then. The test on the outer level
            // keeps the first insert's snapshot from being overwritten.
            if (change.type == QLatin1String("INSERT") && !*atTheCall)
                *atTheCall = device->getString(PendingAuthOnboardingStore::driverKey);
        });
    const struct
    {
        const char *name;
        bool confirmFirst; // redeemed at the first sign-in after confirming, else at sign-up
    } cases[] = {
        {"redeemed at the first sign-in", true},
        {"redeemed at sign-up", false},
    };
    configureClient();
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString email = QStringLiteral("joiner%1@example.com").arg(++index);
        const QString code = QStringLiteral("QV-K%1").arg(index);
        seed(QStringLiteral("driver_invites"), Json{{"company_id", company}, {"code", code}});
        // Resets the optional and not the shared pointer, so the trigger goes on writing to the
        // same place.
        atTheCall->reset();
        backend().setConfirmEmail(c.confirmFirst);
        try {
            awaitTask(service.createDriverAccountFromInvite(QStringLiteral("Dee"), email, code,
                                                            QStringLiteral("secret1")));
        } catch (const EmailConfirmationRequiredException &) {
            // Reached only in the case with confirmation: the first redemption then happens at
            // this sign-in and not at sign-up.
            const QString id = testsupport::authUserIdForEmail(backend(), email);
            backend().confirmUser(id);
            awaitTask(service.signInWithEmailAndPassword(email, QStringLiteral("secret1")));
        }
        ASSERT_TRUE(atTheCall->has_value()) << "no membership made";
        ASSERT_TRUE(atTheCall->value().has_value()) << "taken off the device before its call";

        // The app is killed between the call and its answer: the device is as the call found
        // it, and the next start of the app signs in again.
        awaitTask(service.signOut());
        // Puts the record back as it was during the call. The backend already has the membership,
        // so device and backend now disagree just as they would after a kill.
        preferences->setString(PendingAuthOnboardingStore::driverKey, atTheCall->value().value());
        const qsizetype callsBefore = sentTo(QStringLiteral("accept_driver_invite")).size();
        // A new service object, so nothing the first one remembered in memory can help; only the
        // device and the backend carry over.
        SupabaseAuthService restarted;
        const AppUser user
            = awaitTask(restarted.signInWithEmailAndPassword(email, QStringLiteral("secret1")));

        // The restored record leads to exactly one more redemption request, whose outcome must
        // count as done and not as an error.
        EXPECT_EQ(sentTo(QStringLiteral("accept_driver_invite")).size(), callsBefore + 1);
        EXPECT_EQ(user.companyId, company);
        EXPECT_EQ(user.role, UserRole::driver);
        PendingAuthOnboardingStore store;
        EXPECT_FALSE(awaitTask(store.loadDriver())) << "the spent invite is tried at every sign-in";
        qsizetype memberships = 0;
        // Counts only this account's rows, since the company collects a member from each case.
        for (const Json &row : backend().rows(QStringLiteral("company_memberships")))
            memberships += platform::json::stringAt(row, "user_id") == user.id ? 1 : 0;
        EXPECT_EQ(memberships, 1);
        awaitTask(restarted.signOut());
    }
}

TEST_F(SupabaseAuthServiceTest, APendingSpentInviteIsStaleOnlyForAnAccountThatJoinedItsCompany)
{
    const QString member = createMember(QStringLiteral("member@example.com"),
                                        QStringLiteral("secret1"), QStringLiteral("driver"));
    createMember(QStringLiteral("stranger@example.com"), QStringLiteral("secret1"),
                 QStringLiteral("driver"), false);
    seed(QStringLiteral("driver_invites"),
         Json{{"company_id", company},
              {"code", "QV-USED"},
              {"is_active", false},
              {"accepted_by", member},
              {"accepted_at", "2026-12-01T09:00:00Z"}});
    configureClient();
    const struct
    {
        const char *name;
        const char *email;
        const char *failure; // the sign-in's sentence; null when it succeeds
    } cases[] = {
        {"redeemed on another device by this account", "member@example.com", nullptr},
        {"redeemed by someone else", "stranger@example.com", "This invite code cannot be reused."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PendingAuthOnboardingStore store;
        const PendingDriverOnboarding record{QLatin1String(c.email), "QV-USED", "Dee"};
        // Planted directly, as if an earlier sign-up on this device had never finished.
        awaitTask(store.saveDriver(record));

        const QString message = stateErrorMessage([&] {
            awaitTask(service.signInWithEmailAndPassword(QLatin1String(c.email),
                                                         QStringLiteral("secret1")));
        });

        if (c.failure) {
            // For a stranger the code is refused and the sign-in fails with it. The record stays,
            // so the refusal doesn't silently drop the invite.
            EXPECT_EQ(message, QLatin1String(c.failure));
            EXPECT_EQ(awaitTask(store.loadDriver()), record) << "a refusal forgot the invite";
        } else {
            // The account's own spent invite is taken as already done: sign-in succeeds and the
            // record is removed.
            EXPECT_EQ(message, QStringLiteral("no failure"));
            EXPECT_FALSE(awaitTask(store.loadDriver()));
            EXPECT_EQ(service.currentAuthUserId(), member);
        }
        // The refused case leaves its record and perhaps a session behind, so both are cleared
        // before another case runs.
        awaitTask(store.clearDriver());
        awaitTask(service.signOut());
    }
}

TEST_F(SupabaseAuthServiceTest, ANameSaveThatFailedAfterTheRedemptionIsDoneAtTheNextSignIn)
{
    const QString id = createMember(QStringLiteral("d@example.com"), QStringLiteral("secret1"),
                                    QStringLiteral("driver"), false);
    seed(QStringLiteral("driver_invites"), Json{{"company_id", company}, {"code", "QV-N"}});
    configureClient();
    PendingAuthOnboardingStore store;
    const PendingDriverOnboarding record{"d@example.com", "QV-N", "Dee"};
    awaitTask(store.saveDriver(record));
    // The backend takes the redemption but refuses the profile's change once.
    const localbackend::TableSchema profiles
        = *localbackend::Schema::standard().table(QStringLiteral("profiles"));
    localbackend::TableSchema refusing = profiles;
    auto rules = std::make_shared<localbackend::RowPolicy>();
    rules->select = rules->insert = rules->update = rules->remove
        = localbackend::PolicyExpression::parse(QStringLiteral("true"));
    refusing.policy = rules;
    // Replaces the description of the profiles table for the first sign-in only; the membership
    // table isn't touched, so the redemption itself still goes through.
    backend().addTable(refusing);

    const QString firstFailure = stateErrorMessage([&] {
        awaitTask(service.signInWithEmailAndPassword(QStringLiteral("d@example.com"),
                                                     QStringLiteral("secret1")));
    });

    EXPECT_NE(firstFailure, QStringLiteral("no failure"));
    EXPECT_EQ(sentTo(QStringLiteral("accept_driver_invite")).size(), 1);
    // The record may go only after both steps, the redemption and the name. Removed after the
    // first, it would take the name "Dee" with it.
    EXPECT_EQ(awaitTask(store.loadDriver()), record) << "the name was never saved";
    EXPECT_EQ(backend().rows(QStringLiteral("profiles")).front()["display_name"], Json("Pat"));

    // Profile changes work again from here, so the second sign-in can finish what the first began.
    backend().addTable(profiles);
    awaitTask(service.signOut());
    const AppUser user = awaitTask(service.signInWithEmailAndPassword(
        QStringLiteral("d@example.com"), QStringLiteral("secret1")));

    EXPECT_EQ(user.id, id);
    EXPECT_EQ(user.companyId, company);
    // The name has gone from "Pat" to "Dee", although the invite was already spent when this
    // sign-in started.
    EXPECT_EQ(backend().rows(QStringLiteral("profiles")).front()["display_name"], Json("Dee"));
    EXPECT_FALSE(awaitTask(store.loadDriver()));
    qsizetype memberships = 0;
    for (const Json &row : backend().rows(QStringLiteral("company_memberships")))
        memberships += platform::json::stringAt(row, "user_id") == id ? 1 : 0;
    // The repeated run finishes the name without adding a second membership for the same account.
    EXPECT_EQ(memberships, 1);
}

} // namespace
