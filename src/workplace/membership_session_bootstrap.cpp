/*
 * Builds the app's user record by joining the account's own profile fields with what one
 * membership decides: role, company, ownership, office access and active state. The same account
 * therefore gives a different user for each membership.
 */
#include "workplace/membership_session_bootstrap.h"

AppUser MembershipSessionBootstrap::toAppUser(const CompanyMembership &membership) const
{
    AppUser user;
    user.id = userId;
    user.displayName = displayName;
    user.email = email;
    user.role = membership.role;
    user.companyId = membership.companyId;
    user.accountOwner = membership.isAccountOwner;
    // The office role is tested here as well, so access follows from it even for a membership
    // whose officeAccess flag was left false.
    user.officeAccess = membership.officeAccess || membership.role == UserRole::office;
    user.isActive = membership.isActive;
    // A profile without a creation time takes the time the member joined this company.
    user.createdAt = createdAt ? createdAt : std::optional<platform::DateTime>(membership.joinedAt);
    user.phone = phone;
    user.employeeId = employeeId;
    user.licenceNumber = licenceNumber;
    user.licenceExpiry = licenceExpiry;
    user.emergencyContactName = emergencyContactName;
    user.emergencyContactPhone = emergencyContactPhone;
    user.photoUrl = photoUrl;
    user.profileNotes = profileNotes;
    user.homeDepotId = homeDepotId;
    user.loginUsername = loginUsername;
    user.employmentType = employmentType;
    user.contractedHoursPerWeek = contractedHoursPerWeek;
    user.annualHolidayEntitlementHours = annualHolidayEntitlementHours;
    user.skipLateNotifications = false;
    return user;
}
