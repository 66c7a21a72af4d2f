/*
 * Drives the AppSession singleton through restores, sign-ins, workplace choices and sign-outs, and
 * checks the resulting state, preferences and backend calls. A test shares an AuthScript with the
 * FakeAuthService that the session owns, so it sets the answers beforehand and reads the counters
 * afterwards. Timers and a gated secure store hold a coroutine at a chosen point, which lets a
 * second action overtake it. The singleton and the preferences outlive a table row, so rows reset
 * the session and install a fresh script before they act. The hook log puts service calls and
 * session notifications into one sequence.
 */
#include "app/app_session.h"

#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include "account/driver_session_keep_alive.h"
#include "app/target_platform.h"
#include "backend/connectivity_status_service.h"
#include "checks/outstanding_defect_acknowledgement.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"
#include "support/backend/configured_backend_fixture.h"
#include "support/expect_error.h"
#include "support/gated_secure_store.h"
#include "support/timer_gate.h"

namespace app_session_test {

namespace {

using testsupport::awaitTask;
using testsupport::pumpUntil;

const QString kUser = QStringLiteral("5a000000-0000-4000-8000-000000000001");
// The two ids differ in their last character, which membership() uses to derive the membership id
// and the company name.
const QString kCompanyA = QStringLiteral("0a000000-0000-4000-8000-00000000000a");
const QString kCompanyB = QStringLiteral("0b000000-0000-4000-8000-00000000000b");
const QString kDriverRefusal
    = QStringLiteral("Driver accounts are only supported on iPhone and Android devices.");

// What the fake auth service answers; shared with the test, which keeps it after the session
// has taken the service.
struct AuthScript
{
    // The user the backend client already holds at start-up. While it is empty, a restore settles
    // as signed out without loading anything.
    std::optional<QString> currentId;
    // Left empty, the load succeeds without memberships and the session falls back to the profile
    // below.
    std::optional<MembershipSessionBootstrap> bootstrap;
    std::optional<AppUser> profile;
    bool failLoad = false;
    bool failSignOut = false;
    // The backend's sign-out reaches the user-id stream before the call returns.
    bool streamReportsSignOut = false;
    // While set, loads wait for it to fire.
    QTimer *loadGate = nullptr;
    // Counted as a load begins, before it waits on the gate, so a test can tell that a load is
    // under way.
    int loads = 0;
    // Counts attempts, including those that then fail.
    int signOuts = 0;
    // The session's state at the moment the backend was asked to sign out; it shows whether the
    // local sign-out came first.
    std::optional<SessionAuthState> stateAtSignOut;
    // The session owns the stream. The QPointer turns null once the stream is destroyed, so a test
    // can check it before emitting.
    QPointer<AuthUserIdStream> stream;
};

// Stands in for the backend and keeps no state of its own: answers come from the shared script and
// calls are counted there, so they can be read even after the session has dropped the service.
class FakeAuthService final : public BackendAuthService
{
public:
    explicit FakeAuthService(std::shared_ptr<AuthScript> script)
        : m_script(std::move(script))
    { }

    std::unique_ptr<AuthUserIdStream> authUserIdChanges() override
    {
        // A client that is never initialised reports nothing itself: the test speaks for it.
        platform::supabase::SupabaseClient client(QUrl(QStringLiteral("http://127.0.0.1:9")),
                                                  QStringLiteral("anon"));
        // The resolver answers that nobody is signed in, whatever auth state it is given. User ids
        // therefore reach the session through the signal the test emits.
        auto stream = std::make_unique<AuthUserIdStream>(
            std::move(client),
            [](platform::supabase::AuthState) -> QCoro::Task<std::optional<QString>> {
                co_return std::nullopt;
            });
        m_script->stream = stream.get();
        return stream;
    }

    QCoro::Task<std::optional<MembershipSessionBootstrap>> loadSessionBootstrap() override
    {
        // Copied into the coroutine frame because the load may be suspended for a while. After the
        // wait it reads the script through this copy and not through the service object.
        const std::shared_ptr<AuthScript> script = m_script;
        ++script->loads;
        if (script->loadGate)
            co_await testsupport::nextTimeout(script->loadGate);
        // Looked at after the gate, so the flag counts as it stands when the load resumes. The
        // exception plays a backend that cannot be reached, as opposed to an account without
        // access.
        if (script->failLoad)
            throw platform::RestError(QStringLiteral("upstream unavailable"),
                                      QStringLiteral("503"));
        co_return script->bootstrap;
    }

    QCoro::Task<std::optional<AppUser>> getCurrentUserProfile() override
    {
        co_return m_script->profile;
    }

    QCoro::Task<> signOut() override
    {
        const std::shared_ptr<AuthScript> script = m_script;
        ++script->signOuts;
        // Recorded before the stream reports and before the failure is thrown, so it shows what
        // the session had done by itself.
        script->stateAtSignOut = AppSession::instance().authState();
        // Emitting here runs directly connected slots before the sign-out returns, which puts the
        // stream's report in the middle of the caller's own sign-out.
        if (script->streamReportsSignOut && script->stream)
            Q_EMIT script->stream->userIdChanged(std::nullopt);
        // Thrown last: a failing sign-out is still counted and may already have been reported
        // through the stream.
        if (script->failSignOut)
            throw platform::StateError(QStringLiteral("offline"));
        co_return;
    }

    std::optional<QString> currentAuthUserId() const override { return m_script->currentId; }

    // From here on the operations answer with default values. The tests hand a bootstrap or a
    // profile straight to the session instead of signing in through the service.
    QCoro::Task<AppUser> signInWithEmailAndPassword(QString, QString) override
    {
        co_return AppUser{};
    }
    QCoro::Task<AppUser> createOfficeAccount(QString, QString, QString, QString) override
    {
        co_return AppUser{};
    }
    QCoro::Task<AppUser> createDriverAccountFromInvite(QString, QString, QString, QString) override
    {
        co_return AppUser{};
    }
    QCoro::Task<AppUser> signInAndAcceptDriverInvite(QString, QString, QString, QString) override
    {
        co_return AppUser{};
    }
    QCoro::Task<AppUser> acceptDriverInviteForCurrentUser(std::optional<QString>, QString) override
    {
        co_return AppUser{};
    }
    QCoro::Task<DriverInvitePreview> previewDriverInvite(QString) override
    {
        co_return DriverInvitePreview{};
    }

private:
    std::shared_ptr<AuthScript> m_script;
};

// Builds a membership whose id and name follow from the company: kCompanyB gives "m-b" and
// "Company B". Two calls for one company give the same id, so a test can build a membership anew
// and have it match the loaded one.
CompanyMembership membership(const QString &companyId, UserRole role, bool officeAccess = false,
                             bool active = true)
{
    CompanyMembership result;
    result.id = QStringLiteral("m-") + companyId.right(1);
    result.companyId = companyId;
    result.companyName = QStringLiteral("Company ") + companyId.right(1).toUpper();
    result.role = role;
    // An office role implies office access; for a driver it has to be asked for.
    result.officeAccess = officeAccess || role == UserRole::office;
    result.isActive = active;
    result.joinedAt = platform::DateTime::utc(2025, 1, 2);
    return result;
}

// Wraps memberships in the account data that the tests share. The user id equals kUser, so it
// agrees with the id the script reports as signed in, and the phone number is checked after a
// restore.
MembershipSessionBootstrap bootstrapOf(QList<CompanyMembership> memberships)
{
    MembershipSessionBootstrap bootstrap;
    bootstrap.userId = kUser;
    bootstrap.displayName = QStringLiteral("Dee Office");
    bootstrap.email = QStringLiteral("dee@example.com");
    bootstrap.phone = QStringLiteral("07700 900000");
    bootstrap.memberships = std::move(memberships);
    return bootstrap;
}

// An office profile for the same user. It leaves isActive at its default, and tests derive their
// driver, inactive and owner variants by changing single fields.
AppUser officeUser(const QString &companyId)
{
    AppUser user;
    user.id = kUser;
    user.displayName = QStringLiteral("Dee Office");
    user.role = UserRole::office;
    user.officeAccess = true;
    user.companyId = companyId;
    return user;
}

// What the session told the services that follow it, in order, with its own notifications.
struct HookLog
{
    // Hook calls and state changes go into this one list, so a comparison also covers how the two
    // interleave.
    QStringList events;
    // While set, the push registration waits for it to fire.
    QTimer *pushGate = nullptr;
};

// Builds hooks that write to the log instead of reaching real services. The auth script comes
// along so that the sign-out entry can say whether the backend had been called yet.
SessionSignInHooks recordingHooks(std::shared_ptr<HookLog> log, std::shared_ptr<AuthScript> auth)
{
    SessionSignInHooks hooks;
    hooks.workplaceActivated = [log]() -> QCoro::Task<> {
        // Logged before the wait, so a test can see that the registration has started while it is
        // still held.
        log->events.append(QStringLiteral("push: workplace activated"));
        // Read once per call: clearing the gate later affects new registrations, not the one
        // already waiting.
        if (log->pushGate)
            co_await testsupport::nextTimeout(log->pushGate);
    };
    hooks.driverSessionReady = [log](QString reason) -> QCoro::Task<> {
        log->events.append(QStringLiteral("geofence: ") + reason);
        co_return;
    };
    hooks.signedOut = [log, auth]() -> QCoro::Task<> {
        // Depends on the fake counting a sign-out on entry: a count of zero means that the push
        // service heard first.
        log->events.append(auth->signOuts == 0 ? QStringLiteral("push: sign-out, backend not yet")
                                               : QStringLiteral("push: sign-out, backend already"));
        co_return;
    };
    return hooks;
}

// Gives each test a session that starts from nothing, a scripted auth service and a record of the
// states it announces. The session is a process-wide singleton, so both ends of a test reset it.
class AppSessionTest : public testsupport::ConfiguredBackendFixture
{
protected:
    void SetUp() override
    {
        ConfiguredBackendFixture::SetUp();
        // The expected refusals and admissions are those of a desktop build; on another platform
        // the same accounts would settle differently. TearDown still runs after the skip.
        if (buildTargetPlatform() != TargetPlatform::desktop)
            GTEST_SKIP() << "the cases follow the desktop build's platform gate";
        AppSession::resetForTests();
        configureClient();
        script = std::make_shared<AuthScript>();
        // The maker captures the script pointer by value. Assigning another script to the member
        // later does not reach the session, so tests that do so install a new maker as well.
        session().setAuthServiceMaker(
            [s = script] { return std::make_unique<FakeAuthService>(s); });
        // Notes the state at each notification, not the state the test ends in. The rerun test
        // reads this list after resetting the session, so the connection has to survive
        // resetForTests.
        QObject::connect(&session(), &AppSession::changed, &listener,
                         [this] { states.append(session().authState()); });
    }

    void TearDown() override
    {
        // Disconnected before the reset, so nothing that the reset announces reaches the listener.
        QObject::disconnect(&session(), nullptr, &listener, nullptr);
        AppSession::resetForTests();
        // A case that followed a connectivity monitor leaves no service over it behind.
        ConnectivityStatusService::resetInstance();
        ConfiguredBackendFixture::TearDown();
    }

    static AppSession &session() { return AppSession::instance(); }

    // Runs the start-up restore to its end. Tests that need to act in the middle of one call
    // initialize() directly and keep its task.
    void restore() { awaitTask(session().initialize()); }

    // Stores a login through a keep-alive object of its own. The session meets it through the
    // shared secure store, which is how a test can see whether the session erased it.
    void rememberDriverLogin()
    {
        DriverSessionKeepAlive keepAlive;
        awaitTask(keepAlive.rememberDriverLogin(QStringLiteral("dee"), QStringLiteral("pw")));
    }

    bool driverLoginRemembered()
    {
        DriverSessionKeepAlive keepAlive;
        return awaitTask(keepAlive.readDriverLogin()).has_value();
    }

    std::shared_ptr<AuthScript> script;
    QObject listener;
    QList<SessionAuthState> states;
};

TEST_F(AppSessionTest, RestoreSettlesByTheAccountsMembershipsAndTheRememberedWorkplace)
{
    struct Case
    {
        const char *name;
        QList<CompanyMembership> memberships;
        // The workplace id found in the preferences before the restore; empty means that none was
        // remembered.
        std::optional<QString> storedCompanyId;
        SessionAuthState state;
        std::optional<QString> activeCompanyId;
        std::optional<UserRole> role;
        bool needsSelection;
        // The session revision after the restore: 1 once the account has been taken, with or
        // without an active workplace, and 0 when it was blocked.
        int revision;
        std::optional<QString> blockedMessage;
    };
    // Inactive memberships are dropped first, and if none is left the session is blocked. Those
    // that this platform does not admit cannot be activated. A single admitted one becomes active
    // at once; of two, the remembered one does, and without a match the choice is left to the
    // user.
    const Case cases[] = {
        {"one office membership",
         {membership(kCompanyA, UserRole::office)},
         std::nullopt,
         SessionAuthState::signedIn,
         kCompanyA,
         UserRole::office,
         false,
         1,
         std::nullopt},
        {"two, the second remembered",
         {membership(kCompanyA, UserRole::office), membership(kCompanyB, UserRole::office)},
         kCompanyB,
         SessionAuthState::signedIn,
         kCompanyB,
         UserRole::office,
         false,
         1,
         std::nullopt},
        {"two, none remembered",
         {membership(kCompanyA, UserRole::office), membership(kCompanyB, UserRole::office)},
         std::nullopt,
         SessionAuthState::signedIn,
         std::nullopt,
         std::nullopt,
         true,
         1,
         std::nullopt},
        {"two, a remembered id that matches neither",
         {membership(kCompanyA, UserRole::office), membership(kCompanyB, UserRole::office)},
         QStringLiteral("elsewhere"),
         SessionAuthState::signedIn,
         std::nullopt,
         std::nullopt,
         true,
         1,
         std::nullopt},
        {"only a driver membership: nothing admitted here",
         {membership(kCompanyA, UserRole::driver)},
         std::nullopt,
         SessionAuthState::signedIn,
         std::nullopt,
         std::nullopt,
         true,
         1,
         std::nullopt},
        {"a driver with office access works as an office user",
         {membership(kCompanyA, UserRole::driver, true)},
         std::nullopt,
         SessionAuthState::signedIn,
         kCompanyA,
         UserRole::office,
         false,
         1,
         std::nullopt},
        {"an inactive membership is left out",
         {membership(kCompanyA, UserRole::office, false, false),
          membership(kCompanyB, UserRole::office)},
         std::nullopt,
         SessionAuthState::signedIn,
         kCompanyB,
         UserRole::office,
         false,
         1,
         std::nullopt},
        {"every membership inactive",
         {membership(kCompanyA, UserRole::office, false, false)},
         std::nullopt,
         SessionAuthState::blocked,
         std::nullopt,
         std::nullopt,
         false,
         0,
         AppSession::noMembershipMessage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppSession::resetForTests();
        // A successful restore remembers its workplace. Without this, the row with two memberships
        // and none remembered would find kCompanyB from the row before it and activate it.
        preferences->remove(AppSession::lastCompanyIdKey);
        if (c.storedCompanyId)
            preferences->setString(AppSession::lastCompanyIdKey, *c.storedCompanyId);
        auto caseScript = std::make_shared<AuthScript>();
        caseScript->currentId = kUser;
        caseScript->bootstrap = bootstrapOf(c.memberships);
        session().setAuthServiceMaker(
            [caseScript] { return std::make_unique<FakeAuthService>(caseScript); });

        restore();

        EXPECT_EQ(session().authState(), c.state);
        // Folded into an optional, so "no active workplace" is compared like a value instead of
        // being dereferenced. The role below is handled the same way.
        EXPECT_EQ(session().activeMembership()
                      ? std::optional(session().activeMembership()->companyId)
                      : std::nullopt,
                  c.activeCompanyId);
        EXPECT_EQ(session().currentUser() ? std::optional(session().currentUser()->role)
                                          : std::nullopt,
                  c.role);
        EXPECT_EQ(session().needsWorkplaceSelection(), c.needsSelection);
        EXPECT_EQ(session().sessionRevision(), c.revision);
        EXPECT_EQ(session().blockedMessage(), c.blockedMessage);
        // A block signs the backend out once; leaving the workplace choice open does not.
        EXPECT_EQ(caseScript->signOuts, c.blockedMessage ? 1 : 0);
        // The remaining checks read the active workplace and the user, which exist only in rows
        // that expect an active company.
        if (c.activeCompanyId) {
            EXPECT_EQ(preferences->getString(AppSession::lastCompanyIdKey), c.activeCompanyId);
            EXPECT_EQ(session().company()->id, *c.activeCompanyId);
            EXPECT_EQ(session().currentUser()->id, kUser);
            EXPECT_EQ(session().currentUser()->phone, QStringLiteral("07700 900000"));
        }
    }
}

// When the load brings no bootstrap, the session judges the plain profile instead: it must exist,
// be active and have a role this platform admits.
TEST_F(AppSessionTest, RestoreWithoutABootstrapChecksTheProfile)
{
    AppUser inactive = officeUser(kCompanyA);
    inactive.isActive = false;
    // Derived from the office user, so office access stays true. The profile is refused all the
    // same, unlike a driver membership with office access in a bootstrap.
    AppUser driver = officeUser(kCompanyA);
    driver.role = UserRole::driver;
    struct Case
    {
        const char *name;
        std::optional<AppUser> profile;
        SessionAuthState state;
        std::optional<QString> blockedMessage;
    };
    const Case cases[] = {
        {"no profile", std::nullopt, SessionAuthState::blocked, AppSession::noProfileMessage},
        {"an inactive user", inactive, SessionAuthState::blocked, AppSession::inactiveUserMessage},
        {"a driver on the desktop, office access or not", driver, SessionAuthState::blocked,
         kDriverRefusal},
        {"an office user", officeUser(kCompanyA), SessionAuthState::signedIn, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppSession::resetForTests();
        auto caseScript = std::make_shared<AuthScript>();
        caseScript->currentId = kUser;
        caseScript->profile = c.profile;
        session().setAuthServiceMaker(
            [caseScript] { return std::make_unique<FakeAuthService>(caseScript); });
        // Stored anew for each row, because a blocked row erases it.
        rememberDriverLogin();

        restore();

        EXPECT_EQ(session().authState(), c.state);
        EXPECT_EQ(session().blockedMessage(), c.blockedMessage);
        // A block signs the backend out and forgets the stored driver login.
        EXPECT_EQ(caseScript->signOuts, c.blockedMessage ? 1 : 0);
        EXPECT_EQ(driverLoginRemembered(), !c.blockedMessage);
        // An accepted profile yields one implied membership, while a block leaves none behind.
        EXPECT_EQ(session().availableMemberships().size(), c.blockedMessage ? 0 : 1);
    }
}

// No current id is scripted, so the restore passes through initializing and ends signed out
// without asking for the account, as the load count of 0 shows.
TEST_F(AppSessionTest, StartUpWithoutAPersistedSessionNotifiesInitializingThenSignedOut)
{
    restore();
    EXPECT_EQ(
        states,
        (QList<SessionAuthState>{SessionAuthState::initializing, SessionAuthState::signedOut}));
    EXPECT_EQ(script->loads, 0);
}

// A load that throws says nothing about the account, so the session blocks with a retryable
// message but keeps the backend session and the stored driver login. Erasing either would force a
// new sign-in after a passing outage.
TEST_F(AppSessionTest, AFailedLoadKeepsTheBackendSessionAndCanBeRetried)
{
    script->currentId = kUser;
    script->failLoad = true;
    rememberDriverLogin();

    restore();

    EXPECT_EQ(session().authState(), SessionAuthState::blocked);
    EXPECT_EQ(session().blockedMessage(), AppSession::restoreFailedMessage);
    EXPECT_TRUE(session().isRestoreRetryable());
    EXPECT_EQ(script->signOuts, 0);
    EXPECT_TRUE(driverLoginRemembered());

    // The same script object is changed in place, so the service the session holds gives the new
    // answer on the retry.
    script->failLoad = false;
    script->bootstrap = bootstrapOf({membership(kCompanyA, UserRole::office)});
    awaitTask(session().retryRestore());

    EXPECT_EQ(session().authState(), SessionAuthState::signedIn);
    EXPECT_EQ(session().currentUser()->companyId, kCompanyA);
    EXPECT_FALSE(session().isRestoreRetryable());
    EXPECT_EQ(session().blockedMessage(), std::nullopt);
}

// A start-up without a network keeps the backend session; the account is loaded once the device
// is back online, and only while loading it is still owed.
TEST_F(AppSessionTest, ARestoreThatFailedOfflineIsTriedAgainWhenTheNetworkReturns)
{
    using platform::ConnectionKind;
    auto monitor = std::make_shared<platform::ScriptedConnectivityMonitor>();
    platform::PlatformServices::setConnectivity(monitor);
    // Reset after the monitor is set, so that the next instance is made over the scripted monitor
    // and not kept from an earlier one.
    ConnectivityStatusService::resetInstance();
    script->currentId = kUser;
    script->failLoad = true;

    restore();
    monitor->answerChecks({ConnectionKind::none});
    // The service must have noticed being offline first; otherwise the wifi report below would not
    // count as the network returning.
    ASSERT_TRUE(pumpUntil([] { return !ConnectivityStatusService::instance().isOnline(); }));
    ASSERT_EQ(session().authState(), SessionAuthState::blocked);
    ASSERT_TRUE(session().isRestoreRetryable());
    ASSERT_EQ(script->loads, 1);

    // The answers change before the network is reported back, since the retry may start as soon as
    // the report arrives.
    script->failLoad = false;
    script->bootstrap = bootstrapOf({membership(kCompanyA, UserRole::office)});
    monitor->report({ConnectionKind::wifi});

    ASSERT_TRUE(pumpUntil([] { return session().authState() == SessionAuthState::signedIn; }));
    EXPECT_EQ(session().currentUser()->companyId, kCompanyA);
    EXPECT_EQ(session().blockedMessage(), std::nullopt);
    // One load failed offline and one succeeded after the return, which makes 2.
    EXPECT_EQ(script->loads, 2);

    // Restored: the network going and coming back loads nothing more.
    monitor->report({ConnectionKind::none});
    monitor->report({ConnectionKind::ethernet});
    // Lets any pending work finish before counting, so a superfluous load would show up instead of
    // arriving after the check.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    EXPECT_EQ(script->loads, 2);
    EXPECT_EQ(session().authState(), SessionAuthState::signedIn);
}

// A block signs the backend out, and that sign-out comes back through the user-id stream. If the
// session treated the report as an ordinary sign-out, the user would land on a signed-out screen
// without learning why.
TEST_F(AppSessionTest, TheSignOutABlockCausesKeepsTheBlockedMessage)
{
    enum class Path { awaitedReportedDuring, awaitedReportedAfter, throughTheSink };
    struct Case
    {
        const char *name;
        Path path;
    };
    const Case cases[] = {
        {"awaited, the stream reports the sign-out while it runs", Path::awaitedReportedDuring},
        {"awaited, the stream reports it afterwards", Path::awaitedReportedAfter},
        {"a sign-in's bootstrap through the sink", Path::throughTheSink},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppSession::resetForTests();
        auto caseScript = std::make_shared<AuthScript>();
        session().setAuthServiceMaker(
            [caseScript] { return std::make_unique<FakeAuthService>(caseScript); });
        restore(); // nobody signed in yet; the stream is followed from here on
        ASSERT_TRUE(caseScript->stream);
        // True for the sink path too, so there the report also arrives while the sign-out is still
        // running.
        caseScript->streamReportsSignOut = c.path != Path::awaitedReportedAfter;
        rememberDriverLogin();

        if (c.path == Path::throughTheSink) {
            // The sink's call returns nothing to await, so the test waits for the backend sign-out
            // instead.
            SessionBootstrapSink::instance()->applySessionBootstrap(bootstrapOf({}));
            ASSERT_TRUE(pumpUntil([&] { return caseScript->signOuts == 1; }));
        } else {
            awaitTask(session().applySessionBootstrap(bootstrapOf({})));
        }
        // Emitted on all three paths: where the fake has already reported the sign-out, this is a
        // second report, which must not replace the message either.
        if (caseScript->stream)
            Q_EMIT caseScript->stream->userIdChanged(std::nullopt);
        QCoreApplication::processEvents();

        EXPECT_EQ(session().authState(), SessionAuthState::blocked);
        EXPECT_EQ(session().blockedMessage(), AppSession::noMembershipMessage);
        EXPECT_EQ(caseScript->signOuts, 1);
        EXPECT_FALSE(driverLoginRemembered());
    }
}

// A load that answers after the user has signed out must be discarded, although it brings a valid
// account.
TEST_F(AppSessionTest, ASignOutDuringARestoreInFlightIsNotUndoneByTheLoad)
{
    QTimer gate;
    gate.setSingleShot(true);
    script->currentId = kUser;
    script->bootstrap = bootstrapOf({membership(kCompanyA, UserRole::office)});
    script->loadGate = &gate;

    auto restoring = std::make_shared<bool>(true);
    // Wraps the task so that its end can be polled through a flag. The task and the flag are
    // parameters, so they live in the coroutine frame, and the lambda captures nothing that could
    // go out of scope during the wait.
    auto run = [](QCoro::Task<> task, std::shared_ptr<bool> flag) -> QCoro::Task<> {
        co_await std::move(task);
        *flag = false;
    };
    [[maybe_unused]] auto restoreTask = run(session().initialize(), restoring);
    // A count of 1 means that the restore has entered the load and now stands at the gate; signing
    // out earlier would not test the overlap.
    ASSERT_TRUE(pumpUntil([&] { return script->loads == 1; }));

    awaitTask(session().signOut());
    EXPECT_EQ(session().authState(), SessionAuthState::signedOut);
    // A zero timeout fires on the next pass of the event loop, releasing the load once the
    // sign-out has completed.
    gate.start(0);
    ASSERT_TRUE(pumpUntil([&] { return !*restoring; }));

    EXPECT_EQ(session().authState(), SessionAuthState::signedOut);
    EXPECT_FALSE(session().currentUser().has_value());
    EXPECT_TRUE(session().availableMemberships().isEmpty());
}

// Running the restore a second time must start over from initializing and follow what the backend
// reports now, whatever the first run settled on.
TEST_F(AppSessionTest, ARerunOfTheRestoreLoadsTheAccountAgainAndSettles)
{
    // Start-up's Retry runs the whole sequence again, the session's restore included, also when
    // the session settled and a later step failed.
    struct Case
    {
        const char *name;
        bool firstLoadFails;
        // The id the backend client holds at the second run; empty plays a backend session that
        // ended in between.
        std::optional<QString> idAtRerun;
        QList<CompanyMembership> membershipsAtRerun;
        SessionAuthState state;
        bool needsSelection;
    };
    // The first run loads this list in all rows, so kCompanyA is the remembered workplace when the
    // rerun begins, unless the first load failed.
    const QList<CompanyMembership> one = {membership(kCompanyA, UserRole::office)};
    // Neither is the workplace remembered from the first run.
    const QString companyC = QStringLiteral("0c000000-0000-4000-8000-00000000000c");
    const QList<CompanyMembership> two
        = {membership(kCompanyB, UserRole::office), membership(companyC, UserRole::office)};
    const Case cases[] = {
        {"signed in, signed in again", false, kUser, one, SessionAuthState::signedIn, false},
        {"signed in, now two other workplaces to choose from", false, kUser, two,
         SessionAuthState::signedIn, true},
        {"signed in, the backend session gone since", false, std::nullopt, one,
         SessionAuthState::signedOut, false},
        {"the first load failed", true, kUser, one, SessionAuthState::signedIn, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppSession::resetForTests();
        preferences->remove(AppSession::lastCompanyIdKey);
        auto caseScript = std::make_shared<AuthScript>();
        caseScript->currentId = kUser;
        caseScript->bootstrap = bootstrapOf(one);
        caseScript->failLoad = c.firstLoadFails;
        session().setAuthServiceMaker(
            [caseScript] { return std::make_unique<FakeAuthService>(caseScript); });
        restore();
        ASSERT_EQ(session().authState(),
                  c.firstLoadFails ? SessionAuthState::blocked : SessionAuthState::signedIn);

        caseScript->failLoad = false;
        caseScript->currentId = c.idAtRerun;
        caseScript->bootstrap = bootstrapOf(c.membershipsAtRerun);
        const int loadsBefore = caseScript->loads;
        // Drops the first run's notifications, so that the first and last entries below belong to
        // the rerun.
        states.clear();
        restore();

        EXPECT_EQ(session().authState(), c.state);
        EXPECT_EQ(session().needsWorkplaceSelection(), c.needsSelection);
        // Without a current id there is nothing to load, so the count stays at 1 in that row; in
        // the others it goes from 1 to 2.
        EXPECT_EQ(caseScript->loads, loadsBefore + (c.idAtRerun ? 1 : 0));
        ASSERT_FALSE(states.isEmpty());
        EXPECT_EQ(states.first(), SessionAuthState::initializing);
        EXPECT_EQ(states.last(), c.state);
        if (c.state == SessionAuthState::signedIn && !c.needsSelection) {
            EXPECT_EQ(session().currentUser()->companyId, kCompanyA);
            EXPECT_EQ(session().blockedMessage(), std::nullopt);
        }
    }
}

// Two restores run at once and finish in either order. The one started last has to win both times,
// in the session as well as in the remembered workplace.
TEST_F(AppSessionTest, OfTwoOverlappingRestoresTheNewerDecides)
{
    struct Case
    {
        const char *name;
        bool newerFinishesFirst;
    };
    const Case cases[] = {
        {"the newer finishes first", true},
        {"the older finishes first", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppSession::resetForTests();
        preferences->remove(AppSession::lastCompanyIdKey);
        // Signed in once; then a Retry and another Retry before the first has finished.
        auto first = std::make_shared<AuthScript>();
        first->currentId = kUser;
        first->bootstrap = bootstrapOf({membership(kCompanyA, UserRole::office)});
        QTimer olderGate;
        olderGate.setSingleShot(true);
        QTimer newerGate;
        newerGate.setSingleShot(true);
        // Copied before the first restore runs, so the counters and answers start out unused.
        // Separate scripts let each restore have its own gate and its own account answer.
        auto older = std::make_shared<AuthScript>(*first);
        older->loads = 0;
        older->loadGate = &olderGate;
        auto newer = std::make_shared<AuthScript>(*first);
        newer->loads = 0;
        // The differing company makes the outcome readable: kCompanyB means that the newer restore
        // decided, kCompanyA that the older one did or that nothing changed.
        newer->bootstrap = bootstrapOf({membership(kCompanyB, UserRole::office)});
        newer->loadGate = &newerGate;
        // Held through a shared pointer because the maker takes from the list. Each restore asks
        // for one service, so the scripts go out in the order first, older, newer.
        auto scripts = std::make_shared<QList<std::shared_ptr<AuthScript>>>(
            QList<std::shared_ptr<AuthScript>>{first, older, newer});
        session().setAuthServiceMaker(
            [scripts] { return std::make_unique<FakeAuthService>(scripts->takeFirst()); });
        restore();
        ASSERT_EQ(session().currentUser()->companyId, kCompanyA);

        auto olderRunning = std::make_shared<bool>(true);
        auto newerRunning = std::make_shared<bool>(true);
        auto run = [](QCoro::Task<> task, std::shared_ptr<bool> flag) -> QCoro::Task<> {
            co_await std::move(task);
            *flag = false;
        };
        [[maybe_unused]] auto olderTask = run(session().initialize(), olderRunning);
        [[maybe_unused]] auto newerTask = run(session().initialize(), newerRunning);
        // Both restores must stand at their gates before one is released, or they would run one
        // after the other without overlapping.
        ASSERT_TRUE(pumpUntil([&] { return older->loads == 1 && newer->loads == 1; }));

        QTimer &firstGate = c.newerFinishesFirst ? newerGate : olderGate;
        QTimer &secondGate = c.newerFinishesFirst ? olderGate : newerGate;
        firstGate.start(0);
        // Waits for the first one to finish completely before releasing the second, which fixes
        // the finishing order.
        ASSERT_TRUE(
            pumpUntil([&] { return !*(c.newerFinishesFirst ? newerRunning : olderRunning); }));
        secondGate.start(0);
        ASSERT_TRUE(pumpUntil([&] { return !*olderRunning && !*newerRunning; }));

        EXPECT_EQ(session().authState(), SessionAuthState::signedIn);
        ASSERT_TRUE(session().currentUser());
        EXPECT_EQ(session().currentUser()->companyId, kCompanyB);
        // A late older restore must not overwrite the preference with kCompanyA, which the next
        // start would then open.
        EXPECT_EQ(preferences->getString(AppSession::lastCompanyIdKey), kCompanyB);
    }
}

// A block first erases the stored driver login and then signs the backend out. If another account
// signs in between the two steps, going on would end a session the block has nothing to do with.
TEST_F(AppSessionTest, AStaleBlockNeverSignsOutTheSessionThatReplacedIt)
{
    enum class Path { awaited, throughTheSink };
    struct Case
    {
        const char *name;
        Path path;
        // The backend reports nobody signed in while the stale block still waits.
        bool signedOutMeanwhile;
        SessionAuthState state;
    };
    const Case cases[] = {
        {"an awaited block, then a sign-in", Path::awaited, false, SessionAuthState::signedIn},
        {"a sign-in's block through the sink, then a sign-in", Path::throughTheSink, false,
         SessionAuthState::signedIn},
        {"an awaited block, a sign-in, then the backend signs out", Path::awaited, true,
         SessionAuthState::signedOut},
        {"a block through the sink, a sign-in, then the backend signs out", Path::throughTheSink,
         true, SessionAuthState::signedOut},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppSession::resetForTests();
        auto gated = std::make_shared<testsupport::GatedSecureStore>();
        platform::PlatformServices::setSecureStore(gated);
        auto caseScript = std::make_shared<AuthScript>();
        session().setAuthServiceMaker(
            [caseScript] { return std::make_unique<FakeAuthService>(caseScript); });
        restore();
        ASSERT_TRUE(caseScript->stream);

        // The block forgets the stored driver login first; the keychain is slow to answer.
        gated->hold();
        auto blocking = std::make_shared<bool>(true);
        auto run = [](QCoro::Task<> task, std::shared_ptr<bool> flag) -> QCoro::Task<> {
            co_await std::move(task);
            *flag = false;
        };
        // Filled on the awaited path alone; it keeps that task alive while the other account signs
        // in.
        std::optional<QCoro::Task<>> blockTask;
        if (c.path == Path::throughTheSink) {
            // Through the sink there is no task to follow, so the flag is cleared and the wait
            // below rests on the store's queue.
            SessionBootstrapSink::instance()->applySessionBootstrap(bootstrapOf({}));
            *blocking = false;
        } else {
            blockTask.emplace(run(session().applySessionBootstrap(bootstrapOf({})), blocking));
        }
        // Something waiting at the store shows that the block has begun and is now suspended ahead
        // of its backend sign-out.
        ASSERT_TRUE(pumpUntil([&] { return !gated->waiting().isEmpty(); }));

        // Another account signs in meanwhile.
        awaitTask(session().applyAuthenticatedProfile(officeUser(kCompanyA)));
        ASSERT_EQ(session().authState(), SessionAuthState::signedIn);
        // This sign-out concerns the new session and must take effect, with no message left over
        // from the stale block.
        if (c.signedOutMeanwhile)
            Q_EMIT caseScript->stream->userIdChanged(std::nullopt);

        gated->releaseAll();
        ASSERT_TRUE(pumpUntil([&] { return !*blocking && gated->waiting().isEmpty(); }));
        QCoreApplication::processEvents();

        // Zero in all rows, including those that end signed out: there the backend reported the
        // end itself and the session had no call to make.
        EXPECT_EQ(caseScript->signOuts, 0);
        EXPECT_EQ(session().authState(), c.state);
        EXPECT_EQ(session().currentUser().has_value(), c.state == SessionAuthState::signedIn);
        EXPECT_EQ(session().blockedMessage(), std::nullopt);
    }
}

// Records hooks and notifications together, because their order matters: on an awaited path the
// push registration and the geofence come before the notification that the session is signed in,
// whereas the sink announces first.
TEST_F(AppSessionTest, SignInsAndSignOutsReachPushAndGeofenceInTheirOrder)
{
    const QList<CompanyMembership> driverWithOffice
        = {membership(kCompanyA, UserRole::driver, true)};
    AppUser driver = officeUser(kCompanyA);
    driver.role = UserRole::driver;
    driver.officeAccess = false;
    struct Case
    {
        const char *name;
        TargetPlatform platform;
        // Brings the session to where the case starts; nothing it causes is recorded.
        std::function<void(AuthScript &)> arrange;
        std::function<void()> act;
        QStringList expected;
    };
    // Returns a function that writes the account into the script. It runs no restore itself, so
    // the initializing notifications belong to the recorded part.
    auto restoreWith = [](QList<CompanyMembership> memberships) {
        return [memberships](AuthScript &auth) {
            auth.currentId = kUser;
            auth.bootstrap = bootstrapOf(memberships);
        };
    };
    auto nothing = [](AuthScript &) {};
    // A restore notifies initializing twice: once as it starts, once as it takes the user.
    const Case cases[] = {
        {"a restore into the one office workplace",
         TargetPlatform::desktop,
         restoreWith({membership(kCompanyA, UserRole::office)}),
         [this] { restore(); },
         {"changed: initializing", "changed: initializing", "push: workplace activated",
          "changed: signedIn"}},
        {"a restore into a driver's workplace on the phone",
         TargetPlatform::phone,
         restoreWith({membership(kCompanyA, UserRole::driver)}),
         [this] { restore(); },
         {"changed: initializing", "changed: initializing", "push: workplace activated",
          "geofence: workplace_selected", "changed: signedIn"}},
        {"a restore that leaves the choice to the user",
         TargetPlatform::desktop,
         restoreWith(
             {membership(kCompanyA, UserRole::office), membership(kCompanyB, UserRole::office)}),
         [this] { restore(); },
         {"changed: initializing", "changed: initializing", "changed: signedIn"}},
        {"choosing a workplace",
         TargetPlatform::desktop,
         [this](AuthScript &) {
             // With two memberships and none remembered this stops at the choice, which is the
             // state the row starts from.
             awaitTask(session().applySessionBootstrap(
                 bootstrapOf({membership(kCompanyA, UserRole::office),
                              membership(kCompanyB, UserRole::office)})));
         },
         [this] { awaitTask(session().selectWorkplace(membership(kCompanyB, UserRole::office))); },
         {"push: workplace activated", "changed: signedIn"}},
        {"a sign-in's bootstrap through the sink",
         TargetPlatform::desktop,
         nothing,
         [] {
             SessionBootstrapSink::instance()->applySessionBootstrap(
                 bootstrapOf({membership(kCompanyA, UserRole::office)}));
             // The registration is not finished when the sink's call returns; processing events
             // lets it reach the log.
             QCoreApplication::processEvents();
         },
         // The sink's caller reads the outcome at once; the registration follows.
         {"changed: signedIn", "push: workplace activated"}},
        {"a driver's profile applied on the phone",
         TargetPlatform::phone,
         nothing,
         [this, driver] { awaitTask(session().applyAuthenticatedProfile(driver)); },
         {"geofence: profile_applied", "changed: signedIn"}},
        {"an office profile applied",
         TargetPlatform::desktop,
         nothing,
         [this] { awaitTask(session().applyAuthenticatedProfile(officeUser(kCompanyA))); },
         {"changed: signedIn"}},
        {"switching a driver to the office app on the phone",
         TargetPlatform::phone,
         restoreWith(driverWithOffice),
         [this] {
             restore();
             // Changing the app activates the workplace again, so the push entry appears a second
             // time. The geofence entry does not, since the session now works as an office user.
             awaitTask(session().switchSessionApp(UserRole::office));
         },
         {"changed: initializing", "changed: initializing", "push: workplace activated",
          "geofence: workplace_selected", "changed: signedIn", "push: workplace activated",
          "changed: signedIn"}},
        {"signing out",
         TargetPlatform::desktop,
         restoreWith({membership(kCompanyA, UserRole::office)}),
         [this] {
             restore();
             awaitTask(session().signOut());
             // signOut() may finish before the backend has been called, so the row waits for that
             // call; the push entry is already in the log by then.
             ASSERT_TRUE(pumpUntil([&] { return script->signOuts == 1; }));
         },
         {"changed: initializing", "changed: initializing", "push: workplace activated",
          "changed: signedIn", "changed: signedOut", "push: sign-out, backend not yet"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the platform for the row: a plain driver is refused on the desktop, so the driver
        // rows need the phone.
        AppSession::resetForTests(c.platform);
        preferences->remove(AppSession::lastCompanyIdKey);
        preferences->remove(AppSession::sessionAppRoleKey);
        // Assigned to the fixture's member because the sign-out row reads its counter through it.
        script = std::make_shared<AuthScript>();
        session().setAuthServiceMaker(
            [s = script] { return std::make_unique<FakeAuthService>(s); });
        auto log = std::make_shared<HookLog>();
        session().setSignInHooks(recordingHooks(log, script));
        c.arrange(*script);
        // Lives for one row; its destruction removes the connection, so a later row does not write
        // into this log.
        QObject recorder;
        QObject::connect(&session(), &AppSession::changed, &recorder, [log] {
            // Cuts the state's text at the dot and keeps the part after it, which gives entries
            // such as "changed: signedIn".
            log->events.append(QStringLiteral("changed: ")
                               + sessionAuthStateText(AppSession::instance().authState())
                                     .section(QLatin1Char('.'), 1));
        });
        // The hooks were already recording during the arrangement; clearing here leaves what the
        // act causes.
        log->events.clear();

        c.act();

        // Joined into one string, so a mismatch prints both sequences in full.
        EXPECT_EQ(log->events.join(QStringLiteral(" | ")).toStdString(),
                  c.expected.join(QStringLiteral(" | ")).toStdString());
    }
}

// The session waits for the push registration before it reports a driver as ready. A sign-out
// during that wait has to end the sequence, or geofencing would start for somebody who has left.
TEST_F(AppSessionTest, ASignOutDuringThePushRegistrationStopsWhatWouldFollowIt)
{
    // On the phone a driver's membership is admitted, and a driver's restore is the one that goes
    // on to the geofence hook.
    AppSession::resetForTests(TargetPlatform::phone);
    script = std::make_shared<AuthScript>();
    script->currentId = kUser;
    script->bootstrap = bootstrapOf({membership(kCompanyA, UserRole::driver)});
    session().setAuthServiceMaker([s = script] { return std::make_unique<FakeAuthService>(s); });
    auto log = std::make_shared<HookLog>();
    QTimer gate;
    gate.setSingleShot(true);
    log->pushGate = &gate;
    session().setSignInHooks(recordingHooks(log, script));

    auto restoring = std::make_shared<bool>(true);
    auto run = [](QCoro::Task<> task, std::shared_ptr<bool> flag) -> QCoro::Task<> {
        co_await std::move(task);
        *flag = false;
    };
    [[maybe_unused]] auto restoreTask = run(session().initialize(), restoring);
    ASSERT_TRUE(pumpUntil([&] { return log->events.contains("push: workplace activated"); }));
    // The registration under way still waits on the timer; later ones would pass without waiting.
    log->pushGate = nullptr;
    awaitTask(session().signOut());
    gate.start(0);
    ASSERT_TRUE(pumpUntil([&] { return !*restoring; }));

    EXPECT_EQ(session().authState(), SessionAuthState::signedOut);
    EXPECT_FALSE(log->events.contains("geofence: workplace_selected"));
}

// The stream may repeat the id of the user who is already signed in. That must neither notify nor
// load again; the load count stays at the 1 of the restore.
TEST_F(AppSessionTest, TheSameUserFromTheStreamWhileSignedInChangesNothing)
{
    script->currentId = kUser;
    script->bootstrap = bootstrapOf({membership(kCompanyA, UserRole::office)});
    restore();
    states.clear();

    Q_EMIT script->stream->userIdChanged(kUser);
    QCoreApplication::processEvents();

    EXPECT_TRUE(states.isEmpty());
    EXPECT_EQ(script->loads, 1);
}

// The sign-in code knows the session through two narrower views, the sink and SessionState; both
// have to lead to the same object.
TEST_F(AppSessionTest, SignInsReachTheSessionThroughTheRegisteredSink)
{
    SessionBootstrapSink *sink = SessionBootstrapSink::instance();
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(&SessionState::instance(), &session());

    // The results are read right after the call, without running the event loop, because the
    // sink's caller does the same.
    sink->applySessionBootstrap(bootstrapOf(
        {membership(kCompanyA, UserRole::office), membership(kCompanyB, UserRole::office)}));
    EXPECT_FALSE(sink->isBlocked());
    EXPECT_EQ(sink->currentUser(), std::nullopt);
    EXPECT_TRUE(session().needsWorkplaceSelection());

    // A driver membership alone is not a block on the desktop: the account is valid, but no
    // workplace can be activated here.
    sink->applySessionBootstrap(bootstrapOf({membership(kCompanyA, UserRole::driver)}));
    EXPECT_FALSE(sink->isBlocked());
    EXPECT_TRUE(session().needsWorkplaceSelection());

    sink->applySessionBootstrap(
        bootstrapOf({membership(kCompanyA, UserRole::office, false, false)}));
    EXPECT_TRUE(sink->isBlocked());
    EXPECT_EQ(sink->blockedMessage(), AppSession::noMembershipMessage);
}

TEST_F(AppSessionTest, SelectingAWorkplaceChecksItBeforeActivating)
{
    awaitTask(session().applySessionBootstrap(bootstrapOf(
        {membership(kCompanyA, UserRole::office), membership(kCompanyB, UserRole::office)})));
    ASSERT_TRUE(session().needsWorkplaceSelection());
    // Same company and role as a loaded membership but another id, so a refusal shows that the id
    // is compared.
    CompanyMembership unknown = membership(kCompanyB, UserRole::office);
    unknown.id = QStringLiteral("m-unknown");

    struct Case
    {
        const char *name;
        CompanyMembership membership;
        const char *sentence;
    };
    // The first two carry the id of a loaded membership, "m-a", so they are refused for their own
    // flag or role and not for being unknown.
    const Case cases[] = {
        {"inactive", membership(kCompanyA, UserRole::office, false, false),
         "That workplace membership is inactive."},
        {"refused by the platform", membership(kCompanyA, UserRole::driver),
         "Driver accounts are only supported on iPhone and Android devices."},
        {"not one of the account's", unknown, "That workplace is not available for this account."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::expectStateError([&] { awaitTask(session().selectWorkplace(c.membership)); },
                                      c.sentence);
        // A refused choice must leave the session as it was, still waiting for a workplace.
        EXPECT_TRUE(session().needsWorkplaceSelection());
    }

    const int revision = session().sessionRevision();
    awaitTask(session().selectWorkplace(membership(kCompanyB, UserRole::office)));
    EXPECT_EQ(session().currentUser()->companyId, kCompanyB);
    EXPECT_EQ(session().sessionRevision(), revision + 1);

    // Leaves the workplace but not the account: the memberships and the display name stay, and so
    // does the remembered id. The revision rises here as it did on activation, which makes 2 in
    // total.
    session().clearActiveWorkplace();
    EXPECT_EQ(session().authState(), SessionAuthState::signedIn);
    EXPECT_TRUE(session().needsWorkplaceSelection());
    EXPECT_EQ(session().availableMemberships().size(), 2);
    EXPECT_EQ(session().profile().displayName, QStringLiteral("Dee Office"));
    EXPECT_EQ(preferences->getString(AppSession::lastCompanyIdKey), kCompanyB);
    EXPECT_EQ(session().sessionRevision(), revision + 2);
}

// An acknowledgement counts for the workplace and the user who gave it. It has to go when either
// changes, or the next driver would not be asked about the same vehicle's defects.
TEST_F(AppSessionTest, AcknowledgedDefectsAreForgottenAtAWorkplaceSwitchAndAtSignOut)
{
    OutstandingDefectAcknowledgement &acknowledged = OutstandingDefectAcknowledgement::instance();
    const QString van = QStringLiteral("van-1");
    awaitTask(session().applySessionBootstrap(bootstrapOf(
        {membership(kCompanyA, UserRole::office), membership(kCompanyB, UserRole::office)})));
    awaitTask(session().selectWorkplace(membership(kCompanyA, UserRole::office)));
    acknowledged.acknowledge(van);
    // An empty vehicle id is not recorded, so a screen without a vehicle cannot count as
    // acknowledged.
    acknowledged.acknowledge(QString());
    EXPECT_TRUE(acknowledged.isAcknowledged(van));
    EXPECT_FALSE(acknowledged.isAcknowledged(QString()));

    session().clearActiveWorkplace();
    EXPECT_FALSE(acknowledged.isAcknowledged(van));

    awaitTask(session().selectWorkplace(membership(kCompanyA, UserRole::office)));
    acknowledged.acknowledge(van);
    // Switches directly from one workplace to the other, without clearing in between, which has to
    // forget just as well.
    awaitTask(session().selectWorkplace(membership(kCompanyB, UserRole::office)));
    EXPECT_FALSE(acknowledged.isAcknowledged(van));

    acknowledged.acknowledge(van);
    awaitTask(session().signOut());
    EXPECT_FALSE(acknowledged.isAcknowledged(van));
}

// Applying a profile replaces the loaded account: two memberships become the one that the profile
// implies, and the user is kept as given.
TEST_F(AppSessionTest, AnAuthenticatedProfileIsTakenUnchangedAsTheOnlyMembership)
{
    awaitTask(session().applySessionBootstrap(bootstrapOf(
        {membership(kCompanyA, UserRole::office), membership(kCompanyB, UserRole::office)})));
    AppUser owner = officeUser(kCompanyB);
    owner.accountOwner = true;

    awaitTask(session().applyAuthenticatedProfile(owner));

    EXPECT_EQ(session().currentUser(), owner);
    ASSERT_EQ(session().availableMemberships().size(), 1);
    EXPECT_EQ(session().availableMemberships().first().companyId, kCompanyB);
    // The owner flag on the profile makes this user the company's owner.
    EXPECT_EQ(session().company()->ownerId, kUser);
    EXPECT_EQ(session().company()->timezone, QStringLiteral("Europe/London"));

    AppUser driver = officeUser(kCompanyA);
    driver.role = UserRole::driver;
    // The profile is judged again although a session is active, so a refused one blocks instead of
    // leaving the owner signed in.
    awaitTask(session().applyAuthenticatedProfile(driver));
    EXPECT_EQ(session().authState(), SessionAuthState::blocked);
    EXPECT_EQ(session().blockedMessage(), kDriverRefusal);
}

TEST_F(AppSessionTest, AnAuthenticatedProfileNamesItsWorkplaceAsTheLoadedMembershipsDo)
{
    // Nothing loaded names the workplace: the implied membership knows it by id alone.
    awaitTask(session().applyAuthenticatedProfile(officeUser(kCompanyB)));
    EXPECT_EQ(session().activeMembership()->companyName, kCompanyB);

    // A sign-in loads the account's memberships before it applies the profile.
    awaitTask(session().applySessionBootstrap(bootstrapOf(
        {membership(kCompanyA, UserRole::office), membership(kCompanyB, UserRole::office)})));
    awaitTask(session().applyAuthenticatedProfile(officeUser(kCompanyB)));
    EXPECT_EQ(session().activeMembership()->companyName, QStringLiteral("Company B"));
    ASSERT_EQ(session().availableMemberships().size(), 1);
    EXPECT_EQ(session().availableMemberships().first().companyName, QStringLiteral("Company B"));
    EXPECT_EQ(session().company()->name, QStringLiteral("Company B"));
}

// Signing out takes effect locally first, so a backend that cannot be reached does not keep the
// user signed in.
TEST_F(AppSessionTest, SigningOutNotifiesBeforeTheBackendHearsAndIgnoresItsFailure)
{
    script->currentId = kUser;
    script->bootstrap = bootstrapOf({membership(kCompanyA, UserRole::driver, true)});
    script->failSignOut = true;
    restore();
    // Written after the restore, so the value checked at the end is the one that the sign-out has
    // to leave alone.
    preferences->setString(AppSession::sessionAppRoleKey, QStringLiteral("office"));
    rememberDriverLogin();

    awaitTask(session().signOut());
    ASSERT_TRUE(pumpUntil([&] { return script->signOuts == 1; }));

    // Read by the fake during its sign-out call: the session was already signed out when the
    // backend was asked.
    EXPECT_EQ(script->stateAtSignOut, SessionAuthState::signedOut);
    EXPECT_EQ(session().authState(), SessionAuthState::signedOut);
    EXPECT_FALSE(driverLoginRemembered());
    // The workplace and the chosen app survive a sign-out as preferences for the next sign-in,
    // while the stored login does not.
    EXPECT_EQ(preferences->getString(AppSession::lastCompanyIdKey), kCompanyA);
    EXPECT_EQ(preferences->getString(AppSession::sessionAppRoleKey), QStringLiteral("office"));
}

// Office access lets this driver in as an office user, but the driver app is not available on a
// desktop, so there is nothing to switch to.
TEST_F(AppSessionTest, TheDesktopCannotSwitchADriverWithOfficeAccessToTheDriverApp)
{
    awaitTask(session().applySessionBootstrap(
        bootstrapOf({membership(kCompanyA, UserRole::driver, true)})));
    ASSERT_EQ(session().currentUser()->role, UserRole::office);

    EXPECT_FALSE(session().canSwitchSessionApp());
    testsupport::expectStateError(
        [&] { awaitTask(session().switchSessionApp(UserRole::driver)); },
        "This account cannot switch between driver and office on this device.");
    // The refusal comes before the choice is stored; otherwise a later start could pick up a role
    // that this device does not admit.
    EXPECT_FALSE(preferences->contains(AppSession::sessionAppRoleKey));
}

} // namespace

} // namespace app_session_test
