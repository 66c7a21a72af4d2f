#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "workplace/app_user.h"
#include "workplace/driver_invite.h"

// The office's people management: members, driver details and employment, deactivating drivers,
// office access and invitations. Its own guards fail with a StateError carrying the sentence
// before anything is sent; backend failures pass through unchanged.
class UserService
{
public:
    using InviteCodeMaker = std::function<QString()>;

    UserService() = default;
    explicit UserService(CompanyScope scope);
    // Tests hand in a fixed code maker; the default draws from the secure random source.
    UserService(CompanyScope scope, InviteCodeMaker inviteCodeMaker);

    QCoro::Task<QList<AppUser>> getUsers();
    QCoro::Task<> updateUserProfile(AppUser user);
    // Drivers only: saves a copy of the user with the given active flag.
    QCoro::Task<> setDriverMembershipActive(AppUser user, bool active);
    QCoro::Task<> updateDriverDetails(AppUser user);
    QCoro::Task<> updateDriverEmployment(AppUser user);
    QCoro::Task<> updateDriverLateNotificationException(AppUser user);
    // The account owner keeps office access.
    QCoro::Task<> setMemberOfficeAccess(bool officeAccess, AppUser user);
    QCoro::Task<DriverInvite> createDriverInvite(QString displayName, QString email);
    QCoro::Task<DriverInvite> createOfficeInvite(QString displayName, QString email);
    // Newest first.
    QCoro::Task<QList<DriverInvite>> listDriverInvites();
    QCoro::Task<> revokeDriverInvite(QString inviteId);

private:
    QCoro::Task<DriverInvite> createInvite(bool office, QString displayName, QString email);

    CompanyScope m_scope;
    InviteCodeMaker m_inviteCodeMaker;
};
