#pragma once

#include <exception>
#include <memory>

#include "account/backend_auth_service.h"
#include "account/driver_session_keep_alive.h"
#include "account/pending_auth_onboarding_store.h"
#include "platform/supabase/supabase_client.h"
#include "workplace/supabase_membership_service.h"

// The backend's auth service: password sign-in and sign-up, invites, onboarding kept across an
// e-mail confirmation, the session bootstrap and the stream of signed-in user ids, which signs a
// driver in again, silently and once, when the backend ends the session on its own.
class SupabaseAuthService final : public BackendAuthService
{
public:
    SupabaseAuthService();

    std::unique_ptr<AuthUserIdStream> authUserIdChanges() override;
    QCoro::Task<std::optional<MembershipSessionBootstrap>> loadSessionBootstrap() override;
    QCoro::Task<std::optional<MembershipSessionBootstrap>>
    loadSessionBootstrapIfWanted(std::function<bool()> stillWanted) override;
    QCoro::Task<std::optional<AppUser>> getCurrentUserProfile() override;

    QCoro::Task<AppUser> signInWithEmailAndPassword(QString identifier, QString password) override;
    QCoro::Task<> signOut() override;
    std::optional<QString> currentAuthUserId() const override;

    QCoro::Task<AppUser> createOfficeAccount(QString companyName, QString displayName,
                                             QString email, QString password) override;
    QCoro::Task<AppUser> createDriverAccountFromInvite(QString displayName, QString email,
                                                       QString inviteCode,
                                                       QString password) override;
    QCoro::Task<AppUser> signInAndAcceptDriverInvite(QString displayName, QString email,
                                                     QString inviteCode, QString password) override;
    QCoro::Task<AppUser> acceptDriverInviteForCurrentUser(std::optional<QString> displayName,
                                                          QString inviteCode) override;
    QCoro::Task<DriverInvitePreview> previewDriverInvite(QString code) override;

    // Complete a pending onboarding, load the account, hand it to the session and answer its
    // user.
    QCoro::Task<AppUser> _bootstrapSession(QString userId);
    // One attempt with the remembered driver login; a failed one forgets it.
    QCoro::Task<std::optional<QString>> _trySilentDriverRelogin();
    // What the onboarding check learnt of the account: when it read the account and changed
    // nothing, that read, so that the caller need not read the same rows again.
    struct OnboardingCheck
    {
        bool accountRead = false;
        std::optional<MembershipSessionBootstrap> bootstrap;
        // The caller's interest lapsed while it waited for its turn: nothing was done.
        bool lapsed = false;
    };
    QCoro::Task<OnboardingCheck>
    _completePendingOnboardingIfNeeded(std::function<bool()> stillWanted = {});
    QCoro::Task<> _runOfficeBootstrap(PendingOfficeOnboarding record);
    QCoro::Task<> _runDriverInviteRedeem(PendingDriverOnboarding record, QString userId);
    // The record's second step: the name given with the invite, when not blank, on the profile.
    QCoro::Task<> _saveInviteDisplayName(PendingDriverOnboarding record, QString userId);
    static bool _isExistingAccountError(std::exception_ptr error);
    static bool _isAlreadyMemberRefusal(std::exception_ptr error);
    // The sentence for a preview reason.
    static QString inviteReasonSentence(const std::optional<QString> &reason);

    // The configured client; a StateError in this service's own words before configuration.
    static platform::supabase::SupabaseClient _client();

    struct ReloginState
    {
        bool inProgress = false;
    };

private:
    PendingAuthOnboardingStore &_pendingOnboarding();

    SupabaseMembershipService m_membership;
    DriverSessionKeepAlive m_keepAlive;
    std::unique_ptr<PendingAuthOnboardingStore> m_pendingOnboarding;
    std::shared_ptr<ReloginState> m_relogin = std::make_shared<ReloginState>();
};
