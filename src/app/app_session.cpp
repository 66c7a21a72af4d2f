/*
 * Holds who is signed in, at which workplace and in which role, and moves between signed out,
 * initializing, signed in and blocked. Accounts arrive from a restore or the auth stream through
 * _handleAuthUserId, from the auth service through BootstrapSink, or by direct calls. Memberships
 * pass through _settleBootstrap and _activateMembership, after which _afterActivation runs the
 * hooks. A step can be overtaken while it awaits the backend, so steps that replace the account
 * advance m_generation and resumed ones check that their ticket is still current. A restore needs
 * initialize() first, because that creates the auth service.
 */
#include "app/app_session.h"

#include <exception>

#include "account/driver_session_keep_alive.h"
#include "app/driver_geofence_controller.h"
#include "app/platform_access_service.h"
#include "app/push_notification_coordinator.h"
#include "backend/connectivity_status_service.h"
#include "backend/supabase_config_service.h"
#include "checks/outstanding_defect_acknowledgement.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"

namespace {

// Counts a block's sign-out for as long as it runs, however it ends.
class InProgress
{
public:
    // Keeps a reference, so the counter has to outlive the guard. It is a count and not a flag
    // because a second block may start its sign-out before the first has finished.
    explicit InProgress(int &counter)
        : m_counter(counter)
    {
        ++m_counter;
    }
    ~InProgress() { --m_counter; }
    InProgress(const InProgress &) = delete;
    InProgress &operator=(const InProgress &) = delete;

private:
    int &m_counter;
};

// The user-requested sign-out, after the session has already let go: the push registration is
// retired first, while the backend still accepts this user's calls, then the backend hears it.
QCoro::Task<> signOutQuietly(std::function<QCoro::Task<>()> pushSignOut,
                             std::shared_ptr<BackendAuthService> auth)
{
    if (pushSignOut) {
        try {
            QCoro::Task<> retiring = pushSignOut();
            co_await std::move(retiring);
        } catch (...) {
            // A registration left active is retired by the next one on this device.
        }
    }
    if (!auth)
        co_return;
    try {
        co_await auth->signOut();
    } catch (...) {
        // The session is signed out either way; a backend that did not hear it ends the token
        // on its own.
    }
}

UserRole otherApp(UserRole role)
{
    return role == UserRole::office ? UserRole::driver : UserRole::office;
}

} // namespace

// Takes over the person's details only; the user id and the memberships travel beside the profile
// into _settleBootstrap. A new detail also needs a line in fromUser and in _buildAppUser, or it is
// lost on one of the ways an account comes in.
SessionProfile SessionProfile::fromBootstrap(const MembershipSessionBootstrap &bootstrap)
{
    SessionProfile profile;
    profile.displayName = bootstrap.displayName;
    profile.email = bootstrap.email;
    profile.phone = bootstrap.phone;
    profile.employeeId = bootstrap.employeeId;
    profile.licenceNumber = bootstrap.licenceNumber;
    profile.licenceExpiry = bootstrap.licenceExpiry;
    profile.emergencyContactName = bootstrap.emergencyContactName;
    profile.emergencyContactPhone = bootstrap.emergencyContactPhone;
    profile.photoUrl = bootstrap.photoUrl;
    profile.profileNotes = bootstrap.profileNotes;
    profile.homeDepotId = bootstrap.homeDepotId;
    profile.createdAt = bootstrap.createdAt;
    profile.employmentType = bootstrap.employmentType;
    profile.contractedHoursPerWeek = bootstrap.contractedHoursPerWeek;
    profile.annualHolidayEntitlementHours = bootstrap.annualHolidayEntitlementHours;
    return profile;
}

SessionProfile SessionProfile::fromUser(const AppUser &user)
{
    SessionProfile profile;
    profile.displayName = user.displayName;
    profile.email = user.email;
    profile.phone = user.phone;
    profile.employeeId = user.employeeId;
    profile.licenceNumber = user.licenceNumber;
    profile.licenceExpiry = user.licenceExpiry;
    profile.emergencyContactName = user.emergencyContactName;
    profile.emergencyContactPhone = user.emergencyContactPhone;
    profile.photoUrl = user.photoUrl;
    profile.profileNotes = user.profileNotes;
    profile.homeDepotId = user.homeDepotId;
    profile.createdAt = user.createdAt;
    profile.employmentType = user.employmentType;
    profile.contractedHoursPerWeek = user.contractedHoursPerWeek;
    profile.annualHolidayEntitlementHours = user.annualHolidayEntitlementHours;
    return profile;
}

// ---- the sink the auth service calls ----

void AppSession::BootstrapSink::applySessionBootstrap(const MembershipSessionBootstrap &bootstrap)
{
    // Runs without awaiting, so the state is settled when the call returns. If neither branch
    // below applies, the person still has to choose a workplace and _settleBootstrap has already
    // told the listeners.
    const Settled settled = m_session._settleBootstrap(
        bootstrap.userId, SessionProfile::fromBootstrap(bootstrap), bootstrap.memberships);
    if (settled.refusal) {
        m_session._blockNow(*settled.refusal);
    } else if (settled.activated) {
        // The caller reads the outcome at once, so it is told now and the services that follow
        // an activation run after.
        m_session.notify();
        platform::runDetached(m_session._afterActivation(false),
                              QStringLiteral("session workplace activation"));
    }
}

// Also true after a failed restore, which uses the blocked state together with the retry flag.
bool AppSession::BootstrapSink::isBlocked() const
{
    return m_session.authState() == SessionAuthState::blocked;
}

QString AppSession::BootstrapSink::blockedMessage() const
{
    return m_session.blockedMessage().value_or(QString());
}

std::optional<AppUser> AppSession::BootstrapSink::currentUser() const
{
    return m_session.currentUser();
}

// Answers with a user while a workplace is still to be chosen and currentUser is empty. It is
// built from the first membership this platform admits and is not stored, so nothing becomes
// active.
std::optional<AppUser> AppSession::BootstrapSink::standInUser() const
{
    if (!m_session.m_needsWorkplaceSelection)
        return std::nullopt;
    if (const std::optional<CompanyMembership> usable = m_session._firstAdmittedMembership())
        return m_session._buildAppUser(*usable);
    return std::nullopt;
}

// ---- lifetime ----

SessionSignInHooks SessionSignInHooks::defaults()
{
    SessionSignInHooks hooks;
    hooks.workplaceActivated = []() -> QCoro::Task<> {
        co_await PushNotificationCoordinator::instance().onWorkplaceActivated();
    };
    hooks.driverSessionReady = [](QString reason) -> QCoro::Task<> {
        co_await DriverGeofenceBootstrap::onDriverSessionReady(std::move(reason));
    };
    hooks.signedOut
        = []() -> QCoro::Task<> { co_await PushNotificationCoordinator::instance().onSignOut(); };
    return hooks;
}

AppSession::AppSession()
    : m_authServiceMaker(&AuthServiceFactory::create)
    , m_hooks(SessionSignInHooks::defaults())
{
    registerInstance();
}

AppSession &AppSession::instance()
{
    // Never deleted, so the pointers handed out by registerInstance stay valid until the process
    // ends.
    static AppSession *session = new AppSession();
    return *session;
}

void AppSession::registerInstance()
{
    SessionState::setInstance(this);
    SessionBootstrapSink::setInstance(&m_sink);
}

void AppSession::resetForTests(std::optional<TargetPlatform> platform)
{
    AppSession &session = instance();
    session.m_hooks = SessionSignInHooks::defaults();
    session.m_platform = platform;
    // Makes the loads in flight stale, so that a task resuming after the reset does not write its
    // account into the fresh state.
    session.m_generation.advance();
    session.m_authSubscription.reset();
    if (session.m_connectivity)
        disconnect(session.m_connectivity, nullptr, &session, nullptr);
    session.m_connectivity.clear();
    session.m_authService.reset();
    session.m_authServiceMaker = &AuthServiceFactory::create;
    session.m_authState = SessionAuthState::signedOut;
    session.m_authUserId.reset();
    session.m_currentUser.reset();
    session.m_blockedMessage.reset();
    session.m_restoreRetryable = false;
    session._resetMembershipState();
    session.m_sessionRevision = 0;
    session.m_lastCompanyId.reset();
    session.registerInstance();
}

// Takes effect at the next initialize(); an empty maker means no backend, and the session then
// starts signed out.
void AppSession::setAuthServiceMaker(AuthServiceMaker maker)
{
    m_authServiceMaker = std::move(maker);
}

void AppSession::setSignInHooks(SessionSignInHooks hooks)
{
    m_hooks = std::move(hooks);
}

// ---- restore and the auth user ----

QCoro::Task<> AppSession::initialize()
{
    m_authService
        = m_authServiceMaker ? std::shared_ptr<BackendAuthService>(m_authServiceMaker()) : nullptr;
    if (!m_authService || !SupabaseConfigService::isInitialized()) {
        _setSignedOut();
        co_return;
    }
    _followConnectivity();
    co_await _initializeFromBackend();
}

void AppSession::_followConnectivity()
{
    ConnectivityStatusService *connectivity = nullptr;
    try {
        connectivity = &ConnectivityStatusService::instance();
    } catch (const platform::Error &) {
        // No connectivity monitor here: a failed restore waits for start-up's Retry or a
        // sign-in.
        return;
    }
    if (m_connectivity == connectivity)
        return;
    if (m_connectivity)
        disconnect(m_connectivity, nullptr, this, nullptr);
    m_connectivity = connectivity;
    connect(connectivity, &ConnectivityStatusService::onlineChanged, this,
            &AppSession::_onOnlineChanged);
}

// retryRestore clears the flag before its first wait, so a second signal during the reload starts
// nothing.
void AppSession::_onOnlineChanged(bool online)
{
    // A start-up without a network keeps the backend session but could not load the account:
    // the network's return is when loading it can work.
    if (online && m_restoreRetryable)
        platform::runDetached(retryRestore(), QStringLiteral("session restore on reconnect"));
}

QCoro::Task<> AppSession::_initializeFromBackend()
{
    // A copy keeps the service alive through the waits and shows afterwards whether it has been
    // replaced.
    const std::shared_ptr<BackendAuthService> auth = m_authService;
    // A rerun replaces whatever an earlier run or the stream still has in flight, and loads the
    // account again even when it is the one already shown: otherwise the ignore rule for a
    // known user would leave the session initializing.
    m_generation.advance();
    m_authState = SessionAuthState::initializing;
    notify();
    co_await _handleAuthUserId(auth->currentAuthUserId(), false, true);
    // Another run may have subscribed during the wait, and two subscriptions would handle each
    // change twice. A replaced service is no longer the one to listen to.
    if (m_authSubscription || auth != m_authService)
        co_return;
    m_authSubscription = auth->authUserIdChanges();
    connect(m_authSubscription.get(), &AuthUserIdStream::userIdChanged, this,
            [this](const std::optional<QString> &userId) {
                // The handler takes the id by value, since the task goes on after the signal's
                // reference has ended.
                platform::runDetached(_handleAuthUserId(userId, true),
                                      QStringLiteral("session auth user"));
            });
}

// Does nothing unless the last restore failed. That failure cleared both the user and the pending
// choice, so the known-user rule in _handleAuthUserId does not stop the reload.
QCoro::Task<> AppSession::retryRestore()
{
    if (!m_restoreRetryable || !m_authService)
        co_return;
    co_await _handleAuthUserId(m_authService->currentAuthUserId(), false);
}

// Turns an auth user id into a signed-in, blocked or retryable session. It asks for the bootstrap
// with memberships first and falls back to the plain profile when there is none; a newer event
// during either wait ends this run without further changes.
QCoro::Task<> AppSession::_handleAuthUserId(std::optional<QString> userId, bool fromStream,
                                            bool reload)
{
    if (!userId) {
        _onNoAuthUser();
        co_return;
    }
    // The rule for an account already loaded: the same id again is ignored, so a repeated stream
    // event does not reload it. A stream event counts as a repeat only in the signed-in state,
    // whereas a direct call also skips in other states; reload overrides both.
    if (!reload && userId == m_authUserId && (m_currentUser || m_needsWorkplaceSelection)
        && (m_authState == SessionAuthState::signedIn || !fromStream))
        co_return;

    const std::shared_ptr<BackendAuthService> auth = m_authService;
    if (!auth)
        co_return;
    // Overtakes any earlier load, so of two overlapping calls only the later one may settle the
    // session.
    const platform::Generation::Ticket ticket = m_generation.next();
    m_authUserId = userId;
    m_restoreRetryable = false;
    if (m_authState != SessionAuthState::signedIn) {
        m_authState = SessionAuthState::initializing;
        notify();
    }

    // Only definitive answers block (no profile, no membership, a refused user); a load that
    // fails keeps the backend session so that the restore can be tried again.
    std::optional<QString> refusal;
    // The refusal is acted on after the try block, so that an error while blocking is not mistaken
    // for a failed load.
    bool loadFailed = false;
    try {
        // A sign-in that settles the account first makes this load stale before it reads.
        std::function<bool()> stillWanted = [ticket] { return ticket.isCurrent(); };
        const std::optional<MembershipSessionBootstrap> bootstrap
            = co_await auth->loadSessionBootstrapIfWanted(std::move(stillWanted));
        // Checked before the result is looked at: an empty answer to a load that is no longer
        // wanted would otherwise start the profile fallback.
        if (!ticket.isCurrent())
            co_return;
        if (bootstrap) {
            const Settled settled
                = _settleBootstrap(bootstrap->userId, SessionProfile::fromBootstrap(*bootstrap),
                                   bootstrap->memberships);
            refusal = settled.refusal;
            if (settled.activated)
                co_await _afterActivation(true);
            if (!refusal)
                co_return;
        } else {
            const std::optional<AppUser> user = co_await auth->getCurrentUserProfile();
            if (!ticket.isCurrent())
                co_return;
            if (!user)
                refusal = noProfileMessage;
            else
                refusal = _validationMessageForProfile(*user);
            if (!refusal) {
                _applyProfileNow(*user, userId);
                co_return;
            }
        }
    } catch (...) {
        loadFailed = true;
    }
    if (loadFailed) {
        // _settleBootstrap advances the generation, so if a hook throws after the account was
        // activated, this ticket is already stale and the session stays signed in. Only a load
        // that failed before settling is reported.
        if (ticket.isCurrent())
            _reportRestoreFailure();
        co_return;
    }
    // The block takes its ticket before its first await (tasks start at once); it stays current
    // unless something newer happened.
    QCoro::Task<> blocking = _blockSession(*refusal);
    const platform::Generation::Ticket blockTicket = m_generation.ticket();
    try {
        co_await std::move(blocking);
    } catch (...) {
        // The answer stands even when the backend did not hear the sign-out.
        if (blockTicket.isCurrent())
            _commitBlock(*refusal);
    }
}

void AppSession::_onNoAuthUser()
{
    // The sign-out a block causes arrives as "nobody signed in": the block and its message stay.
    // Once something newer replaced the block, the backend's word counts again.
    if (m_blockSignOutsInProgress > 0 && m_blockSignOutTicket.isCurrent())
        return;
    // A refusal stands until someone signs in again. A failed restore was waiting for a backend
    // session that is now gone, so it falls through to signed out.
    if (m_authState == SessionAuthState::blocked && !m_restoreRetryable)
        return;
    // Nothing is left to clear, and listeners are spared a needless notification. The session's
    // own signOut ends here when the stream reports it afterwards.
    if (m_authState == SessionAuthState::signedOut && !m_authUserId && !m_blockedMessage)
        return;
    _clearSession();
}

void AppSession::_setSignedOut()
{
    m_generation.advance();
    _resetMembershipState();
    m_authUserId.reset();
    m_currentUser.reset();
    m_blockedMessage.reset();
    m_restoreRetryable = false;
    m_authState = SessionAuthState::signedOut;
    notify();
}

// Leaves m_authUserId and the generation as they are, because this is the same account waiting for
// another try. The blocked state with the retry flag set is what tells it from a refusal.
void AppSession::_reportRestoreFailure()
{
    _resetMembershipState();
    m_currentUser.reset();
    m_blockedMessage = restoreFailedMessage;
    m_restoreRetryable = true;
    m_authState = SessionAuthState::blocked;
    notify();
}

// Agrees with what the sink can hand out: a current user or, while a workplace is to be chosen,
// the result of standInUser. A pending choice with no admitted membership is not settled.
bool AppSession::hasSettledAccount(const QString &authUserId) const
{
    if (m_authState != SessionAuthState::signedIn || m_authUserId != authUserId)
        return false;
    return m_currentUser || (m_needsWorkplaceSelection && _firstAdmittedMembership());
}

std::optional<CompanyMembership> AppSession::_firstAdmittedMembership() const
{
    for (const CompanyMembership &membership : m_memberships) {
        if (PlatformAccessService::canUseMembership(membership.officeAccess, membership.role,
                                                    platform()))
            return membership;
    }
    return std::nullopt;
}

// ---- bootstrap, activation, profile ----

QCoro::Task<> AppSession::applySessionBootstrap(MembershipSessionBootstrap bootstrap)
{
    co_await applyMembershipBootstrap(bootstrap.userId, SessionProfile::fromBootstrap(bootstrap),
                                      bootstrap.memberships);
}

// The awaitable way in, unlike the sink: it returns once the block has been carried out or the
// workplaceActivated hook has run, and errors from them reach the caller.
QCoro::Task<> AppSession::applyMembershipBootstrap(QString userId, SessionProfile profile,
                                                   QList<CompanyMembership> memberships)
{
    const Settled settled
        = _settleBootstrap(std::move(userId), std::move(profile), std::move(memberships));
    if (settled.refusal)
        co_await _blockSession(*settled.refusal);
    else if (settled.activated)
        co_await _afterActivation(true);
}

// Decides what a set of memberships leads to, without awaiting. The result is a refusal for the
// caller to block with, an activation for the caller to follow up with _afterActivation, or
// neither, when the choice is open and listeners have been notified here.
AppSession::Settled AppSession::_settleBootstrap(QString userId, SessionProfile profile,
                                                 QList<CompanyMembership> memberships)
{
    m_generation.advance();
    QList<CompanyMembership> usable;
    for (const CompanyMembership &membership : memberships) {
        if (membership.isActive)
            usable.append(membership);
    }
    m_authUserId = userId;
    m_profile = std::move(profile);
    m_memberships = usable;
    m_blockedMessage.reset();
    m_restoreRetryable = false;
    if (usable.isEmpty())
        return {noMembershipMessage, false};

    const std::optional<QString> lastCompanyId = _readLastCompanyId();
    // A second, narrower list: m_memberships keeps every active membership, while only those this
    // platform admits may be picked automatically.
    QList<CompanyMembership> admitted;
    for (const CompanyMembership &membership : usable) {
        if (PlatformAccessService::canUseMembership(membership.officeAccess, membership.role,
                                                    platform()))
            admitted.append(membership);
    }
    std::optional<CompanyMembership> choice;
    // One admitted membership is taken without asking, even if another company was used last. With
    // "c1" and "c2" admitted and "c2" remembered, "c2" is taken; if the remembered company is not
    // among them, the choice stays open.
    if (admitted.size() == 1) {
        choice = admitted.first();
    } else if (lastCompanyId && !lastCompanyId->isEmpty()) {
        for (const CompanyMembership &membership : admitted) {
            if (membership.companyId == *lastCompanyId) {
                choice = membership;
                break;
            }
        }
    }

    // Reached with several admitted memberships and no remembered match, and also with none
    // admitted. The session counts as signed in but has no current user yet.
    if (!choice) {
        m_activeMembership.reset();
        m_company.reset();
        m_currentUser.reset();
        m_needsWorkplaceSelection = true;
        m_authState = SessionAuthState::signedIn;
        ++m_sessionRevision;
        notify();
        return {};
    }
    if (std::optional<QString> refused = _activateMembership(*choice))
        return {refused, false};
    return {std::nullopt, true};
}

// Validates before it changes anything about the active workplace, so a refusal leaves the old one
// in place for the caller to deal with. It does not notify; that is left to the caller or
// _afterActivation.
std::optional<QString> AppSession::_activateMembership(const CompanyMembership &membership)
{
    // Has to come first, because _buildAppUser picks the role with the help of this preference.
    _readPreferredSessionRole();
    const AppUser user = _buildAppUser(membership);
    if (std::optional<QString> refusal = _validationMessageForProfile(user))
        return refusal;
    // Makes a hook still running for the previous activation stale, so _afterActivation stays
    // silent for that one.
    m_generation.advance();
    // Acknowledged defects belong to one sign-in at one workplace.
    if (!m_activeMembership || m_activeMembership->companyId != membership.companyId)
        OutstandingDefectAcknowledgement::instance().clear();
    m_activeMembership = membership;
    m_company = _companyStub(membership);
    m_currentUser = user;
    m_needsWorkplaceSelection = false;
    m_blockedMessage.reset();
    m_restoreRetryable = false;
    m_authState = SessionAuthState::signedIn;
    ++m_sessionRevision;
    _persistLastCompanyId(membership.companyId);
    return std::nullopt;
}

// Runs the workplaceActivated hook and then, for a driver, starts the driver hook. The sink passes
// false because it has told the listeners already.
QCoro::Task<> AppSession::_afterActivation(bool notifyListeners)
{
    const platform::Generation::Ticket ticket = m_generation.ticket();
    std::exception_ptr failure;
    // The hook is copied so that setSignInHooks during the wait cannot destroy the function being
    // run.
    if (const std::function<QCoro::Task<>()> push = m_hooks.workplaceActivated) {
        try {
            QCoro::Task<> registering = push();
            co_await std::move(registering);
        } catch (...) {
            // Kept and thrown again at the end, so that listeners still learn of the activation,
            // which stands even though the hook failed.
            failure = std::current_exception();
        }
    }
    // A sign-out or a newer activation meanwhile owns what listeners hear.
    if (!ticket.isCurrent()) {
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    if (!failure && m_currentUser && m_currentUser->role == UserRole::driver)
        _startDriverSessionReady(QStringLiteral("workplace_selected"));
    if (notifyListeners)
        notify();
    if (failure)
        std::rethrow_exception(failure);
}

// The awaited form, which swallows failures; _startDriverSessionReady starts the same hook without
// waiting for it.
QCoro::Task<> AppSession::driverSessionReady(QString reason)
{
    const std::function<QCoro::Task<>(QString)> ready = m_hooks.driverSessionReady;
    if (!ready)
        co_return;
    try {
        QCoro::Task<> readying = ready(std::move(reason));
        co_await std::move(readying);
    } catch (...) {
        // Monitoring comes up again at its next reconcile; the driver app opens regardless.
    }
}

void AppSession::_startDriverSessionReady(const QString &reason)
{
    if (const std::function<QCoro::Task<>(QString)> ready = m_hooks.driverSessionReady)
        platform::runDetached(ready(reason), QStringLiteral("driver session ready"));
}

// Joins the stored profile with one membership and changes nothing, which lets standInUser use it
// for a workplace that is not active.
AppUser AppSession::_buildAppUser(const CompanyMembership &membership) const
{
    UserRole role = membership.role;
    // If sessionRole gives no answer, the fallback still names a role: a driver membership with
    // office access becomes office, and _validationMessageForProfile then decides on that.
    if (const std::optional<UserRole> admitted = PlatformAccessService::sessionRole(
            membership.role, membership.officeAccess, m_preferredSessionRole, platform())) {
        role = *admitted;
    } else if (membership.officeAccess || membership.role == UserRole::office) {
        role = UserRole::office;
    }
    AppUser user;
    user.id = m_authUserId.value_or(membership.id);
    user.displayName = m_profile.displayName;
    user.email = m_profile.email;
    user.role = role;
    user.companyId = membership.companyId;
    user.accountOwner = membership.isAccountOwner;
    user.officeAccess = membership.officeAccess;
    user.isActive = membership.isActive;
    user.createdAt = m_profile.createdAt ? m_profile.createdAt
                                         : std::optional<platform::DateTime>(membership.joinedAt);
    user.phone = m_profile.phone;
    user.employeeId = m_profile.employeeId;
    user.licenceNumber = m_profile.licenceNumber;
    user.licenceExpiry = m_profile.licenceExpiry;
    user.emergencyContactName = m_profile.emergencyContactName;
    user.emergencyContactPhone = m_profile.emergencyContactPhone;
    user.photoUrl = m_profile.photoUrl;
    user.profileNotes = m_profile.profileNotes;
    user.homeDepotId = m_profile.homeDepotId;
    user.employmentType = m_profile.employmentType;
    user.contractedHoursPerWeek = m_profile.contractedHoursPerWeek;
    user.annualHolidayEntitlementHours = m_profile.annualHolidayEntitlementHours;
    user.skipLateNotifications = false;
    return user;
}

std::optional<QString> AppSession::_validationMessageForProfile(const AppUser &user) const
{
    if (!user.isActive)
        return inactiveUserMessage;
    return PlatformAccessService::blockedMessageForRole(user.role, platform());
}

Company AppSession::_companyStub(const CompanyMembership &membership) const
{
    Company company;
    company.id = membership.companyId;
    company.name = membership.companyName;
    // The owner is known here only when it is this user; otherwise the id stays empty.
    company.ownerId = membership.isAccountOwner ? m_authUserId.value_or(QString()) : QString();
    company.createdAt = membership.joinedAt;
    return company;
}

QCoro::Task<> AppSession::applyAuthenticatedProfile(AppUser user, std::optional<QString> authUserId)
{
    if (const std::optional<QString> refusal = _validationMessageForProfile(user)) {
        co_await _blockSession(*refusal);
        co_return;
    }
    _applyProfileNow(user, authUserId);
}

// Signs in from a user record alone and replaces the loaded memberships with the single one it
// implies. The caller must have validated the user. The workplaceActivated hook is not run; only
// the driver hook is started.
void AppSession::_applyProfileNow(const AppUser &user, const std::optional<QString> &authUserId)
{
    m_generation.advance();
    const QString accountId = authUserId.value_or(user.id);
    CompanyMembership membership = CompanyMembership::fromAppUser(user);
    // The membership a user implies knows its workplace by id alone. A sign-in applies the
    // profile after it loaded the account's memberships with their workplaces' names: the
    // workplace keeps the name it was loaded with, so the pages that name it never show its id.
    if (m_authUserId == accountId) {
        // Has to read m_authUserId and m_memberships before both are overwritten below. A loaded
        // "c1" named "North" gives its name to the implied membership for "c1"; a name that is
        // blank or merely repeats the id is passed over.
        for (const CompanyMembership &loaded : std::as_const(m_memberships)) {
            if (loaded.companyId == membership.companyId && !loaded.companyName.trimmed().isEmpty()
                && loaded.companyName != loaded.companyId) {
                membership.companyName = loaded.companyName;
                break;
            }
        }
    }
    m_authUserId = accountId;
    m_profile = SessionProfile::fromUser(user);
    m_memberships = {membership};
    m_activeMembership = membership;
    m_company = _companyStub(membership);
    m_currentUser = user;
    m_needsWorkplaceSelection = false;
    m_blockedMessage.reset();
    m_restoreRetryable = false;
    m_authState = SessionAuthState::signedIn;
    ++m_sessionRevision;
    _persistLastCompanyId(user.companyId);
    if (user.role == UserRole::driver)
        _startDriverSessionReady(QStringLiteral("profile_applied"));
    notify();
}

// The three checks throw before anything changes, so the session is left as it was. The later
// refusal, by contrast, blocks the session.
QCoro::Task<> AppSession::selectWorkplace(CompanyMembership membership)
{
    if (!membership.isActive)
        throw platform::StateError(QStringLiteral("That workplace membership is inactive."));
    if (const std::optional<QString> refusal = PlatformAccessService::blockedMessageForMembership(
            membership.officeAccess, membership.role, platform()))
        throw platform::StateError(*refusal);
    bool known = false;
    for (const CompanyMembership &candidate : m_memberships)
        known = known || candidate.id == membership.id;
    if (!known)
        throw platform::StateError(
            QStringLiteral("That workplace is not available for this account."));
    if (const std::optional<QString> refusal = _activateMembership(membership)) {
        co_await _blockSession(*refusal);
        co_return;
    }
    co_await _afterActivation(true);
}

// Keeps the memberships, profile and auth user id, so the person can choose again without signing
// in. The generation advances so that a hook still running for the old workplace does not lead to
// a notification.
void AppSession::clearActiveWorkplace()
{
    m_generation.advance();
    OutstandingDefectAcknowledgement::instance().clear();
    m_activeMembership.reset();
    m_company.reset();
    m_currentUser.reset();
    m_needsWorkplaceSelection = true;
    ++m_sessionRevision;
    notify();
}

// ---- app-role switch ----

bool AppSession::canSwitchSessionApp() const
{
    if (!m_activeMembership || m_activeMembership->role != UserRole::driver
        || !m_activeMembership->officeAccess)
        return false;
    // For a user now in the driver app the question below is whether this platform admits office,
    // and the other way round.
    const UserRole current = m_currentUser ? m_currentUser->role : m_activeMembership->role;
    return PlatformAccessService::membershipCanUseRole(
        m_activeMembership->role, m_activeMembership->officeAccess, otherApp(current), platform());
}

QCoro::Task<> AppSession::switchSessionApp(UserRole role)
{
    if (!m_activeMembership || !canSwitchSessionApp())
        throw platform::StateError(
            QStringLiteral("This account cannot switch between driver and office on this device."));
    // A copy, because _activateMembership assigns m_activeMembership and a block clears it.
    const CompanyMembership membership = *m_activeMembership;
    // canSwitchSessionApp looked at the other app only; the requested role may be the current one
    // and is tested by itself.
    if (!PlatformAccessService::membershipCanUseRole(membership.role, membership.officeAccess, role,
                                                     platform()))
        throw platform::StateError(
            PlatformAccessService::blockedMessageForRole(role, platform())
                .value_or(QStringLiteral("That app is not available on this device.")));
    // Set before the activation, which keeps a preference already in memory and builds the user's
    // role from it.
    m_preferredSessionRole = role;
    _persistSessionAppRole(role);
    if (const std::optional<QString> refusal = _activateMembership(membership)) {
        co_await _blockSession(*refusal);
        co_return;
    }
    co_await _afterActivation(true);
}

// ---- blocking and signing out ----

QCoro::Task<> AppSession::_blockSession(QString message)
{
    // The block is committed last, after the stored driver login is forgotten and the backend
    // signed out. If the sign-out throws, the state is not changed here; _handleAuthUserId catches
    // that and commits the block itself.
    const platform::Generation::Ticket ticket = m_generation.next();
    const std::shared_ptr<BackendAuthService> auth = m_authService;
    DriverSessionKeepAlive keepAlive;
    co_await keepAlive.clearAll();
    // A newer sign-in may have taken the backend session meanwhile: not ours to end.
    if (!ticket.isCurrent())
        co_return;
    if (auth) {
        // While this guard lives, _onNoAuthUser takes a "nobody signed in" event for the result of
        // this sign-out, provided the ticket stored next is still current.
        const InProgress signingOut(m_blockSignOutsInProgress);
        m_blockSignOutTicket = ticket;
        co_await auth->signOut();
        if (!ticket.isCurrent())
            co_return;
    }
    _commitBlock(message);
}

// The order is the reverse of _blockSession: the block is visible at once to the sink's caller,
// and the sign-out follows detached.
void AppSession::_blockNow(const QString &message)
{
    m_generation.advance();
    _commitBlock(message);
    platform::runDetached(_signOutForBlock(m_authService, m_generation.ticket()),
                          QStringLiteral("session block"));
}

QCoro::Task<> AppSession::_signOutForBlock(std::shared_ptr<BackendAuthService> auth,
                                           platform::Generation::Ticket ticket)
{
    DriverSessionKeepAlive keepAlive;
    co_await keepAlive.clearAll();
    // A newer sign-in may have taken the backend session meanwhile: not ours to end.
    if (!auth || !ticket.isCurrent())
        co_return;
    const InProgress signingOut(m_blockSignOutsInProgress);
    m_blockSignOutTicket = ticket;
    co_await auth->signOut();
}

// Forgets the auth user id, so the same person signing in again is not taken for a known user.
// With the retry flag off, the reconnect signal leaves this block alone.
void AppSession::_commitBlock(const QString &message)
{
    _resetMembershipState();
    m_authUserId.reset();
    m_currentUser.reset();
    m_blockedMessage = message;
    m_restoreRetryable = false;
    m_authState = SessionAuthState::blocked;
    notify();
}

void AppSession::_clearSession()
{
    m_generation.advance();
    _resetMembershipState();
    m_authUserId.reset();
    m_currentUser.reset();
    m_blockedMessage.reset();
    m_restoreRetryable = false;
    m_authState = SessionAuthState::signedOut;
    notify();
}

QCoro::Task<> AppSession::signOut()
{
    // Makes running loads stale before the first wait, so none of them can sign the person back in
    // meanwhile.
    m_generation.advance();
    try {
        DriverSessionKeepAlive keepAlive;
        co_await keepAlive.clearAll();
    } catch (...) {
        // Forgetting the stored driver login is best effort; signing out goes ahead.
    }
    const std::shared_ptr<BackendAuthService> auth = m_authService;
    // Listeners see signed out at once; the backend calls then run detached with their own copies
    // of the hook and the service.
    _clearSession();
    platform::runDetached(signOutQuietly(m_hooks.signedOut, auth),
                          QStringLiteral("session sign-out"));
}

// Clears what hangs on a workplace and leaves the auth user id, the state, the message and the
// notification to the caller. The role preference is dropped from memory only; the next activation
// reads the stored one again.
void AppSession::_resetMembershipState()
{
    OutstandingDefectAcknowledgement::instance().clear();
    m_memberships.clear();
    m_activeMembership.reset();
    m_company.reset();
    m_needsWorkplaceSelection = false;
    m_profile = SessionProfile();
    m_preferredSessionRole.reset();
}

// ---- preferences ----

platform::PreferencesStore *AppSession::_prefsOrNull()
{
    // Preferences are optional: if the lookup throws, the callers go on without them. The pointer
    // is used at once and not kept.
    try {
        return platform::PlatformServices::preferences().get();
    } catch (...) {
        return nullptr;
    }
}

// A stored value replaces the one in memory; without one the memory still answers, so the last
// company is remembered within a run even with no store.
std::optional<QString> AppSession::_readLastCompanyId()
{
    if (platform::PreferencesStore *prefs = _prefsOrNull()) {
        const std::optional<QString> stored = prefs->getString(lastCompanyIdKey);
        if (stored && !stored->isEmpty())
            m_lastCompanyId = stored;
    }
    return m_lastCompanyId;
}

void AppSession::_persistLastCompanyId(const QString &companyId)
{
    m_lastCompanyId = companyId;
    if (platform::PreferencesStore *prefs = _prefsOrNull())
        prefs->setString(lastCompanyIdKey, companyId);
}

// A role already in memory wins; the store is read only while none is set.
void AppSession::_readPreferredSessionRole()
{
    if (m_preferredSessionRole)
        return;
    platform::PreferencesStore *prefs = _prefsOrNull();
    if (!prefs)
        return;
    m_preferredSessionRole = userRoleFromWire(prefs->getString(sessionAppRoleKey));
}

// Does not touch m_preferredSessionRole, which switchSessionApp has set beforehand. Without a
// store the choice lasts until the membership state is reset.
void AppSession::_persistSessionAppRole(UserRole role)
{
    if (platform::PreferencesStore *prefs = _prefsOrNull())
        prefs->setString(sessionAppRoleKey, userRoleWireValue(role));
}
