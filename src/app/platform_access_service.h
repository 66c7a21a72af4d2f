#pragma once

#include <QString>
#include <optional>

#include "app/target_platform.h"
#include "workplace/user_role.h"

// Which roles this build admits, which role a membership acts in here, and the sentence that
// refuses the rest. Pure functions; the platform defaults to the build's target, and tests pass
// the other one.
//
// The desktop build admits only the office role: a driver membership with office access works
// there as an office user. The phone build admits both; a driver membership with office access
// acts as a driver unless the person switched the session to the office app.
class PlatformAccessService
{
public:
    PlatformAccessService() = delete;

    static inline const QString driverRefusal
        = QStringLiteral("Driver accounts are only supported on iPhone and Android devices.");
    static inline const QString officeRefusal
        = QStringLiteral("Office accounts are not supported on this platform.");

    static bool canUseRole(UserRole role, TargetPlatform platform = buildTargetPlatform());
    // None when the role is admitted.
    static std::optional<QString>
    blockedMessageForRole(UserRole role, TargetPlatform platform = buildTargetPlatform());
    // The role the session takes for the membership here, or none when it may not be used.
    static std::optional<UserRole> sessionRole(UserRole membershipRole, bool officeAccess,
                                               std::optional<UserRole> preferredRole = std::nullopt,
                                               TargetPlatform platform = buildTargetPlatform());
    static bool canUseMembership(bool officeAccess, UserRole membershipRole,
                                 TargetPlatform platform = buildTargetPlatform());
    // None when the membership may be used, otherwise the driver refusal.
    static std::optional<QString>
    blockedMessageForMembership(bool officeAccess, UserRole membershipRole,
                                TargetPlatform platform = buildTargetPlatform());
    // Whether the membership may act in the given role here.
    static bool membershipCanUseRole(UserRole membershipRole, bool officeAccess, UserRole role,
                                     TargetPlatform platform = buildTargetPlatform());
};
