#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "platform/json/json.h"
#include "workplace/app_user.h"
#include "workplace/company_membership.h"
#include "workplace/driver_invite.h"
#include "workplace/membership_session_bootstrap.h"

// Who the signed-in account is and where it may work (its profile and active memberships), and
// the office's invite and office-access operations. Holds only its scope; every call takes the
// backend client at the moment of the call. Backend failures reach the caller untranslated.
class SupabaseMembershipService
{
public:
    SupabaseMembershipService() = default;
    explicit SupabaseMembershipService(CompanyScope scope);

    // For the given account, or the auth client's current user when none is given; null when
    // there is nobody signed in or no profile row can be found or made.
    QCoro::Task<std::optional<MembershipSessionBootstrap>>
    loadSessionBootstrap(std::optional<QString> userId = std::nullopt);
    // Oldest first; a bad row fails the whole load.
    QCoro::Task<QList<CompanyMembership>> loadActiveMemberships(QString userId);
    QCoro::Task<> ensureProfileFromAuth();
    // The user of the current account's only membership; null with none or several.
    QCoro::Task<std::optional<AppUser>> loadCurrentAppUser();

    // Invites of the active workplace, newest first.
    QCoro::Task<QList<DriverInvite>> listDriverInvites();
    QCoro::Task<DriverInvite> createDriverInvite(QString code, QString companyId,
                                                 QString displayName, QString email);
    QCoro::Task<DriverInvite> createOfficeInvite(QString code, QString companyId,
                                                 QString displayName, QString email);
    // Marks an invite of the active workplace inactive; it stays in the list.
    QCoro::Task<> revokeDriverInvite(QString inviteId);
    QCoro::Task<> setMemberOfficeAccess(QString companyId, bool enabled, QString userId);
    QCoro::Task<DriverInvitePreview> previewDriverInvite(QString code);

    static CompanyMembership _membershipFromRow(const Json &row);

private:
    QCoro::Task<DriverInvite> createInvite(QString function, QString code, QString companyId,
                                           QString displayName, QString email);

    CompanyScope m_scope;
};
