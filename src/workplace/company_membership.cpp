/*
 * Derives a membership from a user record alone; user "u1" in company "c1" gets the id
 * "membership-u1-c1".
 */
#include "workplace/company_membership.h"

#include "platform/time/clock.h"
#include "workplace/app_user.h"

CompanyMembership CompanyMembership::fromAppUser(const AppUser &user)
{
    CompanyMembership membership;
    membership.id = QStringLiteral("membership-") + user.id + QLatin1Char('-') + user.companyId;
    membership.companyId = user.companyId;
    membership.companyName = user.companyId;
    membership.role = user.role;
    membership.isActive = user.isActive;
    membership.isAccountOwner = user.accountOwner;
    membership.officeAccess = user.officeAccess || user.role == UserRole::office;
    // Without a creation time the current time stands in, so two calls for the same user can
    // compare unequal.
    membership.joinedAt = user.createdAt ? *user.createdAt : platform::Clock::nowUtc();
    return membership;
}
