/*
 * Decides which app a person may use on a platform. The platform rule in canUseRole comes first,
 * membershipCanUseRole adds what the membership allows, and sessionRole picks one role from those
 * that pass both. The remaining functions turn these answers into a yes or no or a refusal text.
 */
#include "app/platform_access_service.h"

bool PlatformAccessService::canUseRole(UserRole role, TargetPlatform platform)
{
    if (role == UserRole::office)
        return true;
    return platform == TargetPlatform::phone;
}

std::optional<QString> PlatformAccessService::blockedMessageForRole(UserRole role,
                                                                    TargetPlatform platform)
{
    if (canUseRole(role, platform))
        return std::nullopt;
    return role == UserRole::office ? officeRefusal : driverRefusal;
}

// A driver with office access on the phone becomes a driver, or office if preferred. On the
// desktop the same membership becomes office even when driver is preferred, and without office
// access it gets none.
std::optional<UserRole> PlatformAccessService::sessionRole(UserRole membershipRole,
                                                           bool officeAccess,
                                                           std::optional<UserRole> preferredRole,
                                                           TargetPlatform platform)
{
    const bool mayUseOffice
        = membershipCanUseRole(membershipRole, officeAccess, UserRole::office, platform);
    const bool mayUseDriver
        = membershipCanUseRole(membershipRole, officeAccess, UserRole::driver, platform);
    // The preference only chooses between two admitted apps; it never admits a refused one.
    if (preferredRole
        && membershipCanUseRole(membershipRole, officeAccess, *preferredRole, platform))
        return preferredRole;
    if (membershipRole == UserRole::driver && mayUseDriver)
        return UserRole::driver;
    if (mayUseOffice)
        return UserRole::office;
    return std::nullopt;
}

bool PlatformAccessService::canUseMembership(bool officeAccess, UserRole membershipRole,
                                             TargetPlatform platform)
{
    // No preference is needed, since it cannot change whether some role is admitted. Note that the
    // first two arguments swap places.
    return sessionRole(membershipRole, officeAccess, std::nullopt, platform).has_value();
}

std::optional<QString> PlatformAccessService::blockedMessageForMembership(bool officeAccess,
                                                                          UserRole membershipRole,
                                                                          TargetPlatform platform)
{
    if (canUseMembership(officeAccess, membershipRole, platform))
        return std::nullopt;
    // Of office and driver memberships, only a driver without office access on the desktop gets
    // here.
    return driverRefusal;
}

bool PlatformAccessService::membershipCanUseRole(UserRole membershipRole, bool officeAccess,
                                                 UserRole role, TargetPlatform platform)
{
    if (!canUseRole(role, platform))
        return false;
    if (role == UserRole::office)
        return membershipRole == UserRole::office || officeAccess;
    // Office access widens one way only: an office membership cannot act as a driver.
    return membershipRole == UserRole::driver;
}
