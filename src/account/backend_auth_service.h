#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "account/auth_user_id_stream.h"
#include "workplace/app_user.h"
#include "workplace/driver_invite.h"
#include "workplace/membership_session_bootstrap.h"

// How the session and the sign-in screens talk to the backend's auth service. Every successful
// sign-in and sign-up ends with the session bootstrap and answers the signed-in user.
class BackendAuthService
{
public:
    virtual ~BackendAuthService();

    // A subscription to the signed-in user id; throws when the backend is not configured.
    virtual std::unique_ptr<AuthUserIdStream> authUserIdChanges() = 0;
    virtual QCoro::Task<std::optional<MembershipSessionBootstrap>> loadSessionBootstrap() = 0;
    // The same for a caller whose interest may lapse while it waits behind a sign-in's own load
    // of the account: once stillWanted answers false, nothing is read and the answer is none.
    virtual QCoro::Task<std::optional<MembershipSessionBootstrap>>
    loadSessionBootstrapIfWanted(std::function<bool()> stillWanted)
    {
        Q_UNUSED(stillWanted);
        return loadSessionBootstrap();
    }
    virtual QCoro::Task<std::optional<AppUser>> getCurrentUserProfile() = 0;

    virtual QCoro::Task<AppUser> signInWithEmailAndPassword(QString identifier, QString password)
        = 0;
    virtual QCoro::Task<> signOut() = 0;
    virtual std::optional<QString> currentAuthUserId() const = 0;

    virtual QCoro::Task<AppUser> createOfficeAccount(QString companyName, QString displayName,
                                                     QString email, QString password)
        = 0;
    virtual QCoro::Task<AppUser> createDriverAccountFromInvite(QString displayName, QString email,
                                                               QString inviteCode, QString password)
        = 0;
    virtual QCoro::Task<AppUser> signInAndAcceptDriverInvite(QString displayName, QString email,
                                                             QString inviteCode, QString password)
        = 0;
    virtual QCoro::Task<AppUser>
    acceptDriverInviteForCurrentUser(std::optional<QString> displayName, QString inviteCode) = 0;
    virtual QCoro::Task<DriverInvitePreview> previewDriverInvite(QString code) = 0;
};

// Every user of the auth service makes its own: the session once, each sign-in screen for
// itself.
class AuthServiceFactory
{
public:
    static std::unique_ptr<BackendAuthService> create();
};
