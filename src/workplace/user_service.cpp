/*
 * Carries out the office's people management by forwarding each request to a user repository or a
 * membership service, both made afresh per call from the stored scope. Member reads and updates go
 * to the repository; office access and invitations go to the membership service. Two guards, one
 * on the role and one on the account owner, run before anything is forwarded. Both kinds of
 * invitation meet in createInvite, which picks the code and the company before it branches.
 */
#include "workplace/user_service.h"

#include "backend/repository_factory.h"
#include "platform/errors/errors.h"
#include "workplace/invite_code.h"
#include "workplace/supabase_membership_service.h"
#include "workplace/user_repository.h"

UserService::UserService(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

UserService::UserService(CompanyScope scope, InviteCodeMaker inviteCodeMaker)
    : m_scope(std::move(scope))
    , m_inviteCodeMaker(std::move(inviteCodeMaker))
{ }

QCoro::Task<QList<AppUser>> UserService::getUsers()
{
    // Held in a local so the repository lives in this coroutine's frame until the awaited task has
    // ended; the other forwarding methods do the same.
    const std::unique_ptr<UserRepository> repository = RepositoryFactory::user(m_scope);
    QList<AppUser> users = co_await repository->getUsers();
    co_return users;
}

QCoro::Task<> UserService::updateUserProfile(AppUser user)
{
    const std::unique_ptr<UserRepository> repository = RepositoryFactory::user(m_scope);
    co_await repository->updateUserProfile(std::move(user));
}

// Goes through updateUserProfile, whose server function takes the display name as well as the
// flag. The name in the passed user is therefore written back too, not only the active state.
QCoro::Task<> UserService::setDriverMembershipActive(AppUser user, bool active)
{
    if (user.role != UserRole::driver)
        throw platform::StateError(
            QStringLiteral("Only drivers can be removed from the driver list."));
    AppUser changed = user;
    changed.isActive = active;
    co_await updateUserProfile(std::move(changed));
}

QCoro::Task<> UserService::updateDriverDetails(AppUser user)
{
    const std::unique_ptr<UserRepository> repository = RepositoryFactory::user(m_scope);
    co_await repository->updateDriverDetails(std::move(user));
}

QCoro::Task<> UserService::updateDriverEmployment(AppUser user)
{
    const std::unique_ptr<UserRepository> repository = RepositoryFactory::user(m_scope);
    co_await repository->updateDriverEmployment(std::move(user));
}

QCoro::Task<> UserService::updateDriverLateNotificationException(AppUser user)
{
    const std::unique_ptr<UserRepository> repository = RepositoryFactory::user(m_scope);
    co_await repository->updateDriverLateNotificationException(std::move(user));
}

QCoro::Task<> UserService::setMemberOfficeAccess(bool officeAccess, AppUser user)
{
    // Only taking access away is refused: an owner with officeAccess false throws, while an owner
    // with officeAccess true goes on to the server.
    if (user.accountOwner && !officeAccess)
        throw platform::StateError(QStringLiteral("The main company account keeps office access."));
    const QString companyId = m_scope.requiredCompanyId();
    SupabaseMembershipService membership(m_scope);
    co_await membership.setMemberOfficeAccess(companyId, officeAccess, user.id);
}

QCoro::Task<DriverInvite> UserService::createDriverInvite(QString displayName, QString email)
{
    DriverInvite invite = co_await createInvite(false, std::move(displayName), std::move(email));
    co_return invite;
}

QCoro::Task<DriverInvite> UserService::createOfficeInvite(QString displayName, QString email)
{
    DriverInvite invite = co_await createInvite(true, std::move(displayName), std::move(email));
    co_return invite;
}

QCoro::Task<DriverInvite> UserService::createInvite(bool office, QString displayName, QString email)
{
    // An empty std::function tests false, so a service built without a code maker falls back to
    // InviteCode::generate(). The code is made on this side and sent along with the request.
    const QString code = m_inviteCodeMaker ? m_inviteCodeMaker() : InviteCode::generate();
    const QString companyId = m_scope.requiredCompanyId();
    SupabaseMembershipService membership(m_scope);
    if (office) {
        DriverInvite invite
            = co_await membership.createOfficeInvite(code, companyId, displayName, email);
        co_return invite;
    }
    DriverInvite invite
        = co_await membership.createDriverInvite(code, companyId, displayName, email);
    co_return invite;
}

QCoro::Task<QList<DriverInvite>> UserService::listDriverInvites()
{
    SupabaseMembershipService membership(m_scope);
    QList<DriverInvite> invites = co_await membership.listDriverInvites();
    co_return invites;
}

QCoro::Task<> UserService::revokeDriverInvite(QString inviteId)
{
    SupabaseMembershipService membership(m_scope);
    co_await membership.revokeDriverInvite(std::move(inviteId));
}
