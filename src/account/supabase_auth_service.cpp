#include "account/supabase_auth_service.h"

#include "account/driver_login_identity.h"
#include "account/email_confirmation_required_exception.h"
#include "account/existing_account_invite_exception.h"
#include "account/session_bootstrap_sink.h"
#include "backend/supabase_auth_error_mapper.h"
#include "backend/supabase_client_provider.h"
#include "backend/supabase_config_service.h"
#include "platform/async/one_at_a_time.h"
#include "platform/diagnostics/soft_assert.h"
#include "platform/errors/errors.h"
#include "platform/supabase/supabase_auth_client.h"
#include "platform/time/clock.h"

namespace {

using platform::supabase::AuthResponse;
using platform::supabase::AuthState;
using platform::supabase::SupabaseClient;

QString authNormalizedEmail(const QString &email)
{
    return email.trimmed().toLower();
}

Json signUpMetadata(const QString &displayName)
{
    Json metadata = Json::object();
    metadata["display_name"] = displayName;
    return metadata;
}

// The new account's id. The office and driver sign-ups differ only in what follows.
QCoro::Task<QString> signUpUser(SupabaseClient client, QString email, QString password,
                                QString displayName)
{
    const Json metadata = signUpMetadata(displayName);
    const AuthResponse response = co_await client.auth().signUp(email, password, metadata);
    if (!response.user)
        throw platform::StateError(QStringLiteral("Supabase did not return a created user."));
    co_return response.user->id;
}

// A state error is already the sentence to show; anything else is the auth mapper's.
[[noreturn]] void rethrowMapped(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const platform::StateError &) {
        throw;
    } catch (...) {
        throw platform::StateError(SupabaseAuthErrorMapper::map(std::current_exception()));
    }
}

QCoro::Task<std::optional<QString>>
trySilentDriverRelogin(std::shared_ptr<SupabaseAuthService::ReloginState> state)
{
    if (state->inProgress)
        co_return std::nullopt;
    state->inProgress = true;
    DriverSessionKeepAlive keepAlive;
    std::optional<QString> userId;
    bool failed = false;
    try {
        const std::optional<DriverSessionKeepAlive::DriverLogin> login
            = co_await keepAlive.readDriverLogin();
        if (!login) {
            state->inProgress = false;
            co_return std::nullopt;
        }
        const SupabaseClient client = SupabaseAuthService::_client();
        const AuthResponse response = co_await client.auth().signInWithPassword(
            DriverLoginIdentity::authEmailForIdentifier(login->identifier), login->password);
        if (response.user && !response.user->id.isEmpty())
            userId = response.user->id;
        else if (response.session && !response.session->user.id.isEmpty())
            userId = response.session->user.id;
    } catch (...) {
        failed = true;
    }
    if (failed) {
        // Forgotten, so that a later unrequested sign-out does not try the same login again.
        co_await keepAlive.clearDriverLogin();
    }
    state->inProgress = false;
    co_return userId;
}

QCoro::Task<std::optional<QString>>
handleAuthState(std::shared_ptr<SupabaseAuthService::ReloginState> relogin, AuthState state)
{
    if (state.session)
        co_return state.session->user.id;
    if (state.event == platform::supabase::AuthChangeEvent::SignedOut
        && !state.isUserRequestedSignOut()) {
        std::optional<QString> userId = co_await trySilentDriverRelogin(relogin);
        co_return userId;
    }
    co_return std::nullopt;
}

// The process's one turn for completing a pending onboarding: every auth service instance
// (the session's, each sign-in page's) shares the records it completes.
platform::OneAtATime &onboardingTurns()
{
    static platform::OneAtATime *const turns = new platform::OneAtATime;
    return *turns;
}

} // namespace

BackendAuthService::~BackendAuthService() = default;

std::unique_ptr<BackendAuthService> AuthServiceFactory::create()
{
    return std::make_unique<SupabaseAuthService>();
}

SupabaseAuthService::SupabaseAuthService() = default;

SupabaseClient SupabaseAuthService::_client()
{
    if (!SupabaseConfigService::isInitialized())
        throw platform::StateError(
            QStringLiteral("SupabaseAuthService requires SupabaseConfigService.initialize()."));
    return SupabaseClientProvider::client();
}

PendingAuthOnboardingStore &SupabaseAuthService::_pendingOnboarding()
{
    if (!m_pendingOnboarding)
        m_pendingOnboarding = std::make_unique<PendingAuthOnboardingStore>();
    return *m_pendingOnboarding;
}

std::unique_ptr<AuthUserIdStream> SupabaseAuthService::authUserIdChanges()
{
    SupabaseClient client = _client();
    std::shared_ptr<ReloginState> relogin = m_relogin;
    return std::make_unique<AuthUserIdStream>(
        std::move(client), [relogin](AuthState state) { return handleAuthState(relogin, state); });
}

QCoro::Task<std::optional<QString>> SupabaseAuthService::_trySilentDriverRelogin()
{
    std::optional<QString> userId = co_await trySilentDriverRelogin(m_relogin);
    co_return userId;
}

QCoro::Task<std::optional<MembershipSessionBootstrap>> SupabaseAuthService::loadSessionBootstrap()
{
    std::optional<MembershipSessionBootstrap> bootstrap
        = co_await loadSessionBootstrapIfWanted(std::function<bool()>());
    co_return bootstrap;
}

QCoro::Task<std::optional<MembershipSessionBootstrap>>
SupabaseAuthService::loadSessionBootstrapIfWanted(std::function<bool()> stillWanted)
{
    OnboardingCheck check = co_await _completePendingOnboardingIfNeeded(std::move(stillWanted));
    if (check.lapsed)
        co_return std::nullopt;
    const std::optional<platform::supabase::User> user = _client().auth().currentUser();
    if (check.accountRead && user && check.bootstrap && check.bootstrap->userId == user->id)
        co_return std::move(check.bootstrap);
    std::optional<MembershipSessionBootstrap> bootstrap
        = co_await m_membership.loadSessionBootstrap();
    co_return bootstrap;
}

QCoro::Task<std::optional<AppUser>> SupabaseAuthService::getCurrentUserProfile()
{
    std::optional<AppUser> user = co_await m_membership.loadCurrentAppUser();
    co_return user;
}

QCoro::Task<AppUser> SupabaseAuthService::_bootstrapSession(QString userId)
{
    OnboardingCheck check = co_await _completePendingOnboardingIfNeeded();
    std::optional<MembershipSessionBootstrap> bootstrap;
    // The check has just read this account and changed nothing: its rows are the ones to use.
    if (check.accountRead && check.bootstrap && check.bootstrap->userId == userId)
        bootstrap = std::move(check.bootstrap);
    else
        bootstrap = co_await m_membership.loadSessionBootstrap(userId);
    if (!bootstrap) {
        co_await m_membership.ensureProfileFromAuth();
        bootstrap = co_await m_membership.loadSessionBootstrap(userId);
    }
    if (!bootstrap)
        throw platform::StateError(QStringLiteral(
            "Your PlimSorra profile is not ready yet. Ask your office to set up your login."));
    if (bootstrap->memberships.isEmpty())
        throw platform::StateError(QStringLiteral(
            "No PlimSorra workplace membership yet. Ask your office to set up your login."));

    const QString refused = QStringLiteral("Unable to continue with this PlimSorra account.");
    // Without a session nobody has checked the memberships: a sign-in must not succeed unchecked.
    SessionBootstrapSink *session = SessionBootstrapSink::instance();
    if (!PLIM_SOFT_ASSERT(session))
        throw platform::StateError(refused);
    session->applySessionBootstrap(*bootstrap);
    if (session->isBlocked()) {
        const QString message = session->blockedMessage();
        throw platform::StateError(message.isEmpty() ? refused : message);
    }
    if (const std::optional<AppUser> current = session->currentUser())
        co_return *current;
    // A workplace must still be chosen. Meanwhile the account stands as a workplace it can use
    // here, so that the sign-in keeps the login of the right kind (an office login, not a
    // driver's, for an office user whose oldest membership is a driver one); the oldest
    // membership only when this build admits none.
    if (const std::optional<AppUser> standIn = session->standInUser())
        co_return *standIn;
    co_return bootstrap->toAppUser(bootstrap->memberships.first());
}

QCoro::Task<AppUser> SupabaseAuthService::signInWithEmailAndPassword(QString identifier,
                                                                     QString password)
{
    QString userId;
    std::exception_ptr failure;
    try {
        const SupabaseClient client = _client();
        const QString email = DriverLoginIdentity::authEmailForIdentifier(identifier);
        const AuthResponse response = co_await client.auth().signInWithPassword(email, password);
        if (!response.user)
            throw platform::StateError(QStringLiteral("Supabase did not return a signed-in user."));
        userId = response.user->id;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        rethrowMapped(failure);
    try {
        AppUser user = co_await _bootstrapSession(userId);
        co_return user;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowMapped(failure);
}

QCoro::Task<> SupabaseAuthService::signOut()
{
    const SupabaseClient client = _client();
    co_await client.auth().signOut();
}

std::optional<QString> SupabaseAuthService::currentAuthUserId() const
{
    const SupabaseClient client = _client();
    const std::optional<platform::supabase::User> user = client.auth().currentUser();
    if (!user || user->id.isEmpty())
        return std::nullopt;
    return user->id;
}

QCoro::Task<SupabaseAuthService::OnboardingCheck>
SupabaseAuthService::_completePendingOnboardingIfNeeded(std::function<bool()> stillWanted)
{
    OnboardingCheck check;
    const SupabaseClient client = _client();
    // A sign-in's own completion and the session's account load run side by side, and each
    // decides from what the other may be changing: they take turns.
    const platform::OneAtATime::Turn turn = co_await onboardingTurns().take();
    // The session's load of an account that a sign-in settled meanwhile has nothing to do.
    if (stillWanted && !stillWanted()) {
        check.lapsed = true;
        co_return check;
    }
    const std::optional<platform::supabase::User> user = client.auth().currentUser();
    if (!user)
        co_return check;
    const QString email = authNormalizedEmail(user->email);
    if (email.isEmpty())
        co_return check;

    PendingAuthOnboardingStore &store = _pendingOnboarding();
    const std::optional<PendingDriverOnboarding> driver = co_await store.loadDriver();
    // The record stays on the device until the backend has redeemed the invite and taken the
    // name given with it: a redemption cut short (the app stopped, the answer lost, the name
    // save failed) is tried again at the next sign-in, where the backend refuses it as already
    // done; the name is saved then, and only then is the record dropped.
    if (driver && authNormalizedEmail(driver->email) == email) {
        std::exception_ptr failure;
        try {
            co_await _runDriverInviteRedeem(*driver, user->id);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            co_await store.clearDriver();
            co_return check;
        }
        if (!_isAlreadyMemberRefusal(failure))
            std::rethrow_exception(failure);
        // The invite was redeemed before (a name save that failed after it, or an answer that
        // never arrived): the name given with it is still to be saved, and the record stays on
        // the device until that step has succeeded too.
        co_await _saveInviteDisplayName(*driver, user->id);
        co_await store.clearDriver();
    }

    std::optional<MembershipSessionBootstrap> bootstrap
        = co_await m_membership.loadSessionBootstrap(user->id);
    if (!bootstrap || bootstrap->memberships.isEmpty()) {
        const std::optional<PendingOfficeOnboarding> office = co_await store.loadOffice();
        if (office && authNormalizedEmail(office->email) == email) {
            // The record stays on the device until the backend has confirmed the company: a
            // setup cut short (the app stopped, the answer lost) is done at the next sign-in,
            // and one that landed shows there as the membership it made, which drops the record
            // below instead of making a second company.
            co_await _runOfficeBootstrap(*office);
            co_await store.clearOffice();
            co_return check;
        }
        check.accountRead = true;
        check.bootstrap = std::move(bootstrap);
        co_return check;
    }
    // The account already works somewhere: whatever was pending for it is stale.
    co_await store.clearMatchingEmail(email);
    check.accountRead = true;
    check.bootstrap = std::move(bootstrap);
    co_return check;
}

QCoro::Task<> SupabaseAuthService::_runOfficeBootstrap(PendingOfficeOnboarding record)
{
    const SupabaseClient client = _client();
    Json params = Json::object();
    params["p_company_name"] = record.companyName;
    params["p_display_name"] = record.displayName;
    // Every new company starts here; the office changes it in the company settings.
    params["p_timezone"] = "Europe/London";
    co_await client.rpc(QStringLiteral("bootstrap_office_company"), std::move(params));
}

QCoro::Task<> SupabaseAuthService::_runDriverInviteRedeem(PendingDriverOnboarding record,
                                                          QString userId)
{
    const SupabaseClient client = _client();
    Json params = Json::object();
    params["p_code"] = record.inviteCode;
    co_await client.rpc(QStringLiteral("accept_driver_invite"), std::move(params));
    co_await _saveInviteDisplayName(std::move(record), std::move(userId));
}

QCoro::Task<> SupabaseAuthService::_saveInviteDisplayName(PendingDriverOnboarding record,
                                                          QString userId)
{
    const QString displayName = record.displayName.trimmed();
    if (displayName.isEmpty())
        co_return;
    const SupabaseClient client = _client();
    Json values = Json::object();
    values["display_name"] = displayName;
    values["updated_at"] = platform::Clock::nowUtc().toUtcIsoString();
    co_await client.from(QStringLiteral("profiles"))
        .update(std::move(values))
        .eq(QStringLiteral("id"), userId)
        .execute();
}

bool SupabaseAuthService::_isAlreadyMemberRefusal(std::exception_ptr error)
{
    // The backend looks at the caller's memberships before whether the invite is spent or has
    // expired, so this refusal is the one that says the account already joined its company.
    try {
        std::rethrow_exception(error);
    } catch (const platform::RestError &rest) {
        return rest.message().toLower().contains(QLatin1String("already a member of this company"));
    } catch (...) {
        return false;
    }
}

bool SupabaseAuthService::_isExistingAccountError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const platform::AuthError &auth) {
        const QString code = auth.code().value_or(QString()).toLower();
        const QString message = auth.message().toLower();
        return code.contains(QLatin1String("user_already"))
            || message.contains(QLatin1String("already registered"))
            || message.contains(QLatin1String("already been registered"));
    } catch (...) {
        return SupabaseAuthErrorMapper::map(std::current_exception())
            .toLower()
            .contains(QLatin1String("already exists"));
    }
}

QString SupabaseAuthService::inviteReasonSentence(const std::optional<QString> &reason)
{
    if (reason == QLatin1String("expired"))
        return QStringLiteral("This invite code has expired.");
    if (reason == QLatin1String("inactive"))
        return QStringLiteral("This invite code is no longer active.");
    return QStringLiteral("This invite code is not valid.");
}

QCoro::Task<AppUser> SupabaseAuthService::createOfficeAccount(QString companyName,
                                                              QString displayName, QString email,
                                                              QString password)
{
    const QString trimmedEmail = email.trimmed();
    const QString trimmedCompany = companyName.trimmed();
    const QString trimmedName = displayName.trimmed();
    QString userId;
    std::exception_ptr failure;
    try {
        const SupabaseClient client = _client();
        userId = co_await signUpUser(client, trimmedEmail, password, trimmedName);
        const PendingOfficeOnboarding record{trimmedEmail, trimmedCompany, trimmedName};
        PendingAuthOnboardingStore &store = _pendingOnboarding();
        if (!client.auth().currentSession()) {
            co_await store.saveOffice(record);
            throw EmailConfirmationRequiredException(trimmedEmail,
                                                     EmailConfirmationKind::officeSignup);
        }
        std::exception_ptr setupFailure;
        {
            // On the device before the company is asked for and until the backend confirms it,
            // so a setup cut short is done at the next sign-in. The session's own account load,
            // which the new session starts, waits for this turn and then finds the company.
            const platform::OneAtATime::Turn turn = co_await onboardingTurns().take();
            co_await store.saveOffice(record);
            try {
                co_await _runOfficeBootstrap(record);
                co_await store.clearOffice();
            } catch (...) {
                setupFailure = std::current_exception();
            }
        }
        if (setupFailure) {
            try {
                co_await client.auth().signOut();
            } catch (...) {
                // The auth client drops its session even when the server call fails.
            }
            throw platform::StateError(
                QStringLiteral("Account was created but company setup failed. Sign in again "
                               "after confirming your email to finish setup. (")
                + SupabaseAuthErrorMapper::map(setupFailure) + QStringLiteral(")"));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const EmailConfirmationRequiredException &) {
            throw;
        } catch (...) {
            rethrowMapped(std::current_exception());
        }
    }
    AppUser user = co_await _bootstrapSession(userId);
    co_return user;
}

QCoro::Task<AppUser> SupabaseAuthService::createDriverAccountFromInvite(QString displayName,
                                                                        QString email,
                                                                        QString inviteCode,
                                                                        QString password)
{
    const QString trimmedEmail = email.trimmed();
    const QString trimmedCode = inviteCode.trimmed();
    const QString trimmedName = displayName.trimmed();
    const DriverInvitePreview preview = co_await previewDriverInvite(trimmedCode);
    if (!preview.valid)
        throw platform::StateError(inviteReasonSentence(preview.reason));

    QString userId;
    std::exception_ptr failure;
    try {
        const SupabaseClient client = _client();
        userId = co_await signUpUser(client, trimmedEmail, password, trimmedName);
        const PendingDriverOnboarding record{trimmedEmail, trimmedCode, trimmedName};
        PendingAuthOnboardingStore &store = _pendingOnboarding();
        if (!client.auth().currentSession()) {
            co_await store.saveDriver(record);
            throw EmailConfirmationRequiredException(trimmedEmail,
                                                     EmailConfirmationKind::driverSignup);
        }
        std::exception_ptr redeemFailure;
        {
            // On the device before the invite is redeemed and until the backend confirms it, so
            // a redemption cut short is finished at the next sign-in. The session's own account
            // load waits for this turn and then finds the membership.
            const platform::OneAtATime::Turn turn = co_await onboardingTurns().take();
            co_await store.saveDriver(record);
            try {
                co_await _runDriverInviteRedeem(record, userId);
                co_await store.clearDriver();
            } catch (...) {
                redeemFailure = std::current_exception();
            }
        }
        if (redeemFailure) {
            // The session stays: the next bootstrap of this account tries the invite again.
            throw platform::StateError(
                QStringLiteral("Account was created but invite redemption failed. Sign in again "
                               "after confirming your email to finish joining. ")
                + SupabaseAuthErrorMapper::map(redeemFailure));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const EmailConfirmationRequiredException &) {
            throw;
        } catch (const platform::StateError &) {
            throw;
        } catch (...) {
            if (_isExistingAccountError(std::current_exception()))
                throw ExistingAccountInviteException(
                    preview.companyName && !preview.companyName->trimmed().isEmpty()
                        ? *preview.companyName
                        : QStringLiteral("this workplace"));
            throw platform::StateError(SupabaseAuthErrorMapper::map(std::current_exception()));
        }
    }
    AppUser user = co_await _bootstrapSession(userId);
    co_return user;
}

QCoro::Task<AppUser> SupabaseAuthService::signInAndAcceptDriverInvite(QString displayName,
                                                                      QString email,
                                                                      QString inviteCode,
                                                                      QString password)
{
    QString userId;
    std::exception_ptr failure;
    try {
        const SupabaseClient client = _client();
        const QString trimmedEmail = email.trimmed();
        const AuthResponse response
            = co_await client.auth().signInWithPassword(trimmedEmail, password);
        if (!response.user)
            throw platform::StateError(QStringLiteral("Supabase did not return a signed-in user."));
        userId = response.user->id;
        // Named first: temporaries inside a co_await operand are destroyed twice by g++ 12.
        const PendingDriverOnboarding record{trimmedEmail, inviteCode.trimmed(),
                                             displayName.trimmed()};
        co_await _runDriverInviteRedeem(record, userId);
        co_await _pendingOnboarding().clearDriver();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        rethrowMapped(failure);
    AppUser user = co_await _bootstrapSession(userId);
    co_return user;
}

QCoro::Task<AppUser>
SupabaseAuthService::acceptDriverInviteForCurrentUser(std::optional<QString> displayName,
                                                      QString inviteCode)
{
    const SupabaseClient client = _client();
    const std::optional<platform::supabase::User> user = client.auth().currentUser();
    if (!user)
        throw platform::StateError(QStringLiteral("Sign in before accepting an invite."));
    const QString userId = user->id;
    const PendingDriverOnboarding record{user->email, inviteCode.trimmed(),
                                         displayName.value_or(QString()).trimmed()};
    co_await _runDriverInviteRedeem(record, userId);
    co_await _pendingOnboarding().clearDriver();
    AppUser signedIn = co_await _bootstrapSession(userId);
    co_return signedIn;
}

QCoro::Task<DriverInvitePreview> SupabaseAuthService::previewDriverInvite(QString code)
{
    DriverInvitePreview preview = co_await m_membership.previewDriverInvite(code);
    co_return preview;
}
