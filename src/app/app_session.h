#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "account/backend_auth_service.h"
#include "account/session_bootstrap_sink.h"
#include "app/session_auth_state.h"
#include "app/session_state.h"
#include "app/target_platform.h"
#include "platform/async/generation.h"
#include "platform/time/date_time.h"
#include "workplace/app_user.h"
#include "workplace/company.h"
#include "workplace/company_membership.h"
#include "workplace/membership_session_bootstrap.h"

class ConnectivityStatusService;
namespace platform {
class PreferencesStore;
}

// The signed-in person's own profile, copied into every user the session builds.
struct SessionProfile
{
    QString displayName;
    QString email;
    std::optional<QString> phone;
    std::optional<QString> employeeId;
    std::optional<QString> licenceNumber;
    std::optional<platform::DateTime> licenceExpiry;
    std::optional<QString> emergencyContactName;
    std::optional<QString> emergencyContactPhone;
    std::optional<QString> photoUrl;
    std::optional<QString> profileNotes;
    std::optional<QString> homeDepotId;
    std::optional<platform::DateTime> createdAt;
    EmploymentType employmentType = EmploymentType::fullTime;
    std::optional<double> contractedHoursPerWeek;
    std::optional<double> annualHolidayEntitlementHours;

    static SessionProfile fromBootstrap(const MembershipSessionBootstrap &bootstrap);
    static SessionProfile fromUser(const AppUser &user);

    bool operator==(const SessionProfile &) const = default;
};

// The services that follow the session's sign-ins and sign-outs. The defaults reach the
// process-wide push coordinator and driver geofence controller; tests hand in their own.
struct SessionSignInHooks
{
    // Awaited after every workplace activation, before listeners hear of it.
    std::function<QCoro::Task<>()> workplaceActivated;
    // A driver session became ready, with the reason; the session starts it without waiting,
    // the sign-in pages await it before opening the driver app.
    std::function<QCoro::Task<>(QString reason)> driverSessionReady;
    // Started after a sign-out, before the backend hears of it.
    std::function<QCoro::Task<>()> signedOut;

    static SessionSignInHooks defaults();
};

// Who is signed in, in which workplace and with which role: the one process-wide record that
// the router, the repository scopes and the screens follow. Registers itself as the process's
// SessionState and SessionBootstrapSink when first made. Notifies `changed` on every transition.
//
// Everything that awaits re-checks afterwards that it is still current: a sign-out, a newer auth
// user or a newer sign-in makes earlier work stale, and stale work commits nothing.
class AppSession final : public QObject, public SessionState
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppSession)

public:
    static inline const QString lastCompanyIdKey = QStringLiteral("plimsorra_last_company_id");
    static inline const QString sessionAppRoleKey = QStringLiteral("plimsorra_session_app_role");

    static inline const QString noProfileMessage
        = QStringLiteral("No PlimSorra user profile exists for this account.");
    static inline const QString noMembershipMessage
        = QStringLiteral("No PlimSorra company membership exists for this account.");
    static inline const QString inactiveUserMessage
        = QStringLiteral("This PlimSorra user is inactive.");
    static inline const QString restoreFailedMessage
        = QStringLiteral("Unable to restore your PlimSorra session.");

    using AuthServiceMaker = std::function<std::unique_ptr<BackendAuthService>()>;

    static AppSession &instance();
    // Tests: back to the initial state, registered again, with the default auth service maker
    // and hooks, gating roles as the given build does (by default as buildTargetPlatform answers
    // at each use). Work still in flight becomes stale.
    static void resetForTests(std::optional<TargetPlatform> platform = std::nullopt);
    // The auth service `initialize` makes (tests hand in their own).
    void setAuthServiceMaker(AuthServiceMaker maker);
    void setSignInHooks(SessionSignInHooks hooks);
    const SessionSignInHooks &signInHooks() const { return m_hooks; }
    // The build whose platform gate the session applies.
    TargetPlatform platform() const { return m_platform.value_or(buildTargetPlatform()); }

    SessionAuthState authState() const { return m_authState; }
    std::optional<QString> authUserId() const { return m_authUserId; }
    std::optional<AppUser> currentUser() const override { return m_currentUser; }
    std::optional<CompanyMembership> activeMembership() const override
    {
        return m_activeMembership;
    }
    std::optional<QString> blockedMessage() const { return m_blockedMessage; }
    QList<CompanyMembership> availableMemberships() const { return m_memberships; }
    std::optional<Company> company() const { return m_company; }
    bool needsWorkplaceSelection() const { return m_needsWorkplaceSelection; }
    int sessionRevision() const { return m_sessionRevision; }
    const SessionProfile &profile() const { return m_profile; }
    std::optional<UserRole> preferredSessionRole() const { return m_preferredSessionRole; }
    std::optional<QString> lastCompanyId() const { return m_lastCompanyId; }
    // Blocked because the account could not be loaded (network or server), not because it was
    // refused: the backend session is kept and `retryRestore` may succeed.
    bool isRestoreRetryable() const { return m_restoreRetryable; }
    // Whether the account of this auth user is signed in here with all its workplaces and one
    // it can use, active or still to be chosen among those this build admits: what a sign-in's
    // own bootstrap leaves for an account that may work here.
    bool hasSettledAccount(const QString &authUserId) const;

    // Restores the persisted backend session at start-up and follows the auth user from then on.
    // A rerun (start-up's Retry) loads the account again; the newest run wins. From then on a
    // restore that could not load the account is tried again each time the device comes back
    // online (when a connectivity monitor is registered).
    QCoro::Task<> initialize();
    // Loads the account of the kept backend session again after a retryable failure.
    QCoro::Task<> retryRestore();
    QCoro::Task<> applySessionBootstrap(MembershipSessionBootstrap bootstrap);
    QCoro::Task<> applyMembershipBootstrap(QString userId, SessionProfile profile,
                                           QList<CompanyMembership> memberships);
    QCoro::Task<> applyAuthenticatedProfile(AppUser user,
                                            std::optional<QString> authUserId = std::nullopt);
    // Fails with a StateError carrying the sentence.
    QCoro::Task<> selectWorkplace(CompanyMembership membership);
    void clearActiveWorkplace();
    QCoro::Task<> signOut();
    // What the sign-in pages await before opening the driver app: the driver's geofence
    // monitoring and attendance brought up to date. Its failure never stops the sign-in.
    QCoro::Task<> driverSessionReady(QString reason);
    bool canSwitchSessionApp() const;
    // Fails with a StateError carrying the sentence.
    QCoro::Task<> switchSessionApp(UserRole role);

Q_SIGNALS:
    void changed();

private:
    // What the auth service hands a sign-in's account to; it reads the outcome at once.
    class BootstrapSink final : public SessionBootstrapSink
    {
    public:
        explicit BootstrapSink(AppSession &session)
            : m_session(session)
        { }
        void applySessionBootstrap(const MembershipSessionBootstrap &bootstrap) override;
        bool isBlocked() const override;
        QString blockedMessage() const override;
        std::optional<AppUser> currentUser() const override;
        std::optional<AppUser> standInUser() const override;

    private:
        AppSession &m_session;
    };

    AppSession();
    void registerInstance();
    void notify() { Q_EMIT changed(); }

    QCoro::Task<> _initializeFromBackend();
    void _followConnectivity();
    void _onOnlineChanged(bool online);
    // A reload loads the account even when it is the one already shown.
    QCoro::Task<> _handleAuthUserId(std::optional<QString> userId, bool fromStream,
                                    bool reload = false);
    void _onNoAuthUser();
    void _setSignedOut();
    // What settling a bootstrap decided: a refusal to block with, or whether it activated a
    // workplace, whose listeners hear of it only after `_afterActivation`.
    struct Settled
    {
        std::optional<QString> refusal;
        bool activated = false;
    };
    // Sets everything a bootstrap decides.
    Settled _settleBootstrap(QString userId, SessionProfile profile,
                             QList<CompanyMembership> memberships);
    // Commits the activation at once; answers the refusal to block with instead, leaving the
    // state untouched.
    std::optional<QString> _activateMembership(const CompanyMembership &membership);
    // What follows a committed activation: the push registration (awaited), a driver's geofence
    // start, then the notification when asked. Nothing of it runs once the activation is stale;
    // a failure of the push registration reaches the caller after the listeners were told.
    QCoro::Task<> _afterActivation(bool notifyListeners);
    void _startDriverSessionReady(const QString &reason);
    void _applyProfileNow(const AppUser &user, const std::optional<QString> &authUserId);
    AppUser _buildAppUser(const CompanyMembership &membership) const;
    // The first of the account's memberships this build admits.
    std::optional<CompanyMembership> _firstAdmittedMembership() const;
    std::optional<QString> _validationMessageForProfile(const AppUser &user) const;
    Company _companyStub(const CompanyMembership &membership) const;
    // Signs the backend out, then blocks; failures of the sign-out reach the caller.
    QCoro::Task<> _blockSession(QString message);
    // Blocks at once and signs the backend out in the background (the sink's callers read the
    // outcome synchronously).
    void _blockNow(const QString &message);
    // The block's sign-out, sent only while the block is still current.
    QCoro::Task<> _signOutForBlock(std::shared_ptr<BackendAuthService> auth,
                                   platform::Generation::Ticket ticket);
    void _commitBlock(const QString &message);
    void _reportRestoreFailure();
    void _clearSession();
    void _resetMembershipState();
    std::optional<QString> _readLastCompanyId();
    void _persistLastCompanyId(const QString &companyId);
    void _readPreferredSessionRole();
    void _persistSessionAppRole(UserRole role);
    static platform::PreferencesStore *_prefsOrNull();

    BootstrapSink m_sink{*this};
    AuthServiceMaker m_authServiceMaker;
    SessionSignInHooks m_hooks;
    std::optional<TargetPlatform> m_platform;
    std::shared_ptr<BackendAuthService> m_authService;
    std::unique_ptr<AuthUserIdStream> m_authSubscription;
    // The connectivity service whose return online retries a failed restore.
    QPointer<ConnectivityStatusService> m_connectivity;
    platform::Generation m_generation;
    // The block whose backend sign-out is under way: while it is current, the signed-out user id
    // that sign-out causes must not end the block. A stale block's sign-out is never sent.
    int m_blockSignOutsInProgress = 0;
    platform::Generation::Ticket m_blockSignOutTicket;

    SessionAuthState m_authState = SessionAuthState::signedOut;
    std::optional<QString> m_authUserId;
    std::optional<AppUser> m_currentUser;
    std::optional<QString> m_blockedMessage;
    bool m_restoreRetryable = false;
    QList<CompanyMembership> m_memberships;
    std::optional<CompanyMembership> m_activeMembership;
    std::optional<Company> m_company;
    bool m_needsWorkplaceSelection = false;
    int m_sessionRevision = 0;
    SessionProfile m_profile;
    std::optional<UserRole> m_preferredSessionRole;
    std::optional<QString> m_lastCompanyId;
};
