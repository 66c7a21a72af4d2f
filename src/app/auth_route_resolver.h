#pragma once

#include <QString>
#include <optional>

#include "app/session_auth_state.h"
#include "app/target_platform.h"
#include "devices/company_device.h"
#include "workplace/app_user.h"

class AppSession;
class DeviceProfile;

// What the redirect reads of the session, as it is at the moment of the navigation.
struct RedirectSession
{
    SessionAuthState authState = SessionAuthState::signedOut;
    bool needsWorkplaceSelection = false;
    std::optional<AppUser> currentUser;
    std::optional<QString> blockedMessage;

    static RedirectSession of(const AppSession &session);
};

// What the redirect reads of the device profile.
struct RedirectDevice
{
    bool initialized = false;
    std::optional<DeviceUsageMode> mode;
    bool sharedRegistrationComplete = false;

    static RedirectDevice of(const DeviceProfile &profile);
};

// The device rules of the redirect and the sign-out destination.
class AuthRouteResolver
{
public:
    AuthRouteResolver() = delete;

    // The device-setup, shared-device and shared-driver pages.
    static bool isDeviceAuthPath(const QString &path);
    // Where a device nobody is signed in on must go instead of the path, or none.
    static std::optional<QString> redirectForUnsignedDevice(bool isAppPath, const QString &path,
                                                            const RedirectDevice &device);
    // "/shared-driver-select" on a shared device, "/login" otherwise (the process's profile).
    static QString postSignOutRoute();
    static QString postSignOutRoute(std::optional<DeviceUsageMode> mode);
};

// The location to show instead of the requested one, or none to show it. Pure: reads only the
// values given.
std::optional<QString> resolveAppRedirect(const RedirectDevice &device,
                                          const RedirectSession &session, const QString &location,
                                          TargetPlatform platform = buildTargetPlatform());
// Over the process-wide session and device profile as they are now.
std::optional<QString> resolveAppRedirect(const DeviceProfile &device, const AppSession &session,
                                          const QString &location);

// The refusal text for the role and user, or none.
std::optional<QString> blockedRouteMessage(UserRole role, const std::optional<AppUser> &user,
                                           TargetPlatform platform = buildTargetPlatform());
// "/login", carrying the message unless it is empty.
QString loginWithMessage(const QString &message);
// The shared driver picker carrying a blocked session's message.
QString sharedDriverSelectWithMessage(const QString &message);
