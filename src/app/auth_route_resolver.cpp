/*
 * Decides whether a requested location is shown (no value) or replaced by another path, from
 * snapshots of the session and the device plus the platform. resolveAppRedirect tests the cases in
 * a fixed order: unready state, root, device rules for anyone not signed in, blocked session,
 * workplace choice, missing user, then the signed-in rules. Later steps rely on the earlier ones
 * having returned. A refusal travels as text from blockedRouteMessage into the message query of
 * the login page.
 */
#include "app/auth_route_resolver.h"

#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/platform_access_service.h"
#include "devices/device_profile.h"

namespace {

const QString kMessageKey = QStringLiteral("message");

bool isDriverPath(const QString &path)
{
    // Anchored at the start of the path, so "/shared-driver-select" is not an app path although it
    // contains the word.
    return path.startsWith(QLatin1String("/driver"));
}

bool isOfficePath(const QString &path)
{
    return path.startsWith(QLatin1String("/office"));
}

bool isAppPath(const QString &path)
{
    return isDriverPath(path) || isOfficePath(path);
}

QString homeOf(const AppUser &user)
{
    return user.role == UserRole::office ? AppRoutes::office : AppRoutes::driver;
}

QString withMessage(const QString &path, const QString &message)
{
    if (message.isEmpty())
        return path;
    // Opens a new query, so the path passed in must not have one already. "/login" with "Blocked"
    // gives "/login?message=Blocked".
    return path + QLatin1Char('?') + kMessageKey + QLatin1Char('=')
        + AppRoutes::encodeQueryComponent(message);
}

// A blocked session shows its message where this device lets people sign in. On a device whose
// rules keep it off the sign-in page (not set up, or shared), sending it there would only bounce
// back: it stays on the device pages instead, and the driver picker carries the message.
std::optional<QString> blockedRedirect(const RedirectDevice &device, const RedirectSession &session,
                                       const AppRoutes::Location &location)
{
    const QString message = session.blockedMessage.value_or(QString());
    // Asks the device rules about the login page itself instead of repeating them. For an
    // initialized device, false means personal mode.
    const bool loginKeptAway
        = AuthRouteResolver::redirectForUnsignedDevice(false, AppRoutes::login, device).has_value();
    if (loginKeptAway) {
        // The comparison ends the redirect: once the picker's location carries this message, the
        // next pass changes nothing. It relies on queryValue returning the text as it was before
        // encoding.
        if (location.path == AppRoutes::sharedDriverSelect && !message.isEmpty()
            && location.queryValue(kMessageKey) != message)
            return sharedDriverSelectWithMessage(message);
        return std::nullopt;
    }
    if (location.path != AppRoutes::login)
        return loginWithMessage(message);
    if (!message.isEmpty() && location.queryValue(kMessageKey) != message)
        return loginWithMessage(message);
    return std::nullopt;
}

std::optional<QString> signedInRedirect(const AppUser &user, const QString &path,
                                        TargetPlatform platform)
{
    if (path == AppRoutes::workplace || path == AppRoutes::login
        || AuthRouteResolver::isDeviceAuthPath(path))
        return homeOf(user);
    if (isDriverPath(path)) {
        // Office access keeps a person out of the driver app only where that app is refused;
        // where both run, the role the session switched to decides.
        const bool officeBound = user.role == UserRole::office
            || (user.officeAccess
                && !PlatformAccessService::canUseRole(UserRole::driver, platform));
        // Tested before the refusal below, so an office user asking for "/driver" gets the office
        // home and not the login page with a refusal.
        if (officeBound)
            return AppRoutes::office;
        if (const std::optional<QString> refusal
            = blockedRouteMessage(UserRole::driver, user, platform))
            return loginWithMessage(*refusal);
        return std::nullopt;
    }
    if (isOfficePath(path)) {
        if (const std::optional<QString> refusal
            = blockedRouteMessage(UserRole::office, user, platform))
            return loginWithMessage(*refusal);
        if (path == AppRoutes::officeLive
            || path.startsWith(QString(AppRoutes::officeLive + QLatin1Char('/'))))
            return AppRoutes::office;
        const QString canonical = AppRoutes::canonicalizeOfficePath(path);
        // A path already in canonical form is shown. For the redirect to end,
        // canonicalizeOfficePath has to leave its own results unchanged.
        if (canonical != path)
            return canonical;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

RedirectSession RedirectSession::of(const AppSession &session)
{
    RedirectSession view;
    view.authState = session.authState();
    view.needsWorkplaceSelection = session.needsWorkplaceSelection();
    view.currentUser = session.currentUser();
    view.blockedMessage = session.blockedMessage();
    return view;
}

RedirectDevice RedirectDevice::of(const DeviceProfile &profile)
{
    RedirectDevice view;
    view.initialized = profile.isInitialized();
    view.mode = profile.mode();
    view.sharedRegistrationComplete = profile.isSharedRegistrationComplete();
    return view;
}

bool AuthRouteResolver::isDeviceAuthPath(const QString &path)
{
    return path == AppRoutes::deviceSetup || path == AppRoutes::sharedDeviceRegister
        || path == AppRoutes::sharedDriverSelect
        || path.startsWith(QLatin1String("/auth/shared-driver/"));
}

std::optional<QString> AuthRouteResolver::redirectForUnsignedDevice(bool isAppPath,
                                                                    const QString &path,
                                                                    const RedirectDevice &device)
{
    if (!device.initialized)
        return std::nullopt;
    if (!device.mode) {
        if (path == AppRoutes::deviceSetup)
            return std::nullopt;
        return AppRoutes::deviceSetup;
    }
    if (*device.mode == DeviceUsageMode::personal) {
        if (isDeviceAuthPath(path))
            return AppRoutes::login;
        return std::nullopt;
    }
    if (device.sharedRegistrationComplete) {
        // Just the device pages get through: "/login", "/driver" and the workplace page all become
        // the driver picker.
        if (path == AppRoutes::login || isAppPath || !isDeviceAuthPath(path))
            return AppRoutes::sharedDriverSelect;
        return std::nullopt;
    }
    // Until registration is complete, the picker and "/login" both lead to the registration page,
    // while setup stays reachable.
    if (path == AppRoutes::sharedDeviceRegister || path == AppRoutes::deviceSetup)
        return std::nullopt;
    return AppRoutes::sharedDeviceRegister;
}

QString AuthRouteResolver::postSignOutRoute()
{
    return postSignOutRoute(DeviceProfile::instance().mode());
}

QString AuthRouteResolver::postSignOutRoute(std::optional<DeviceUsageMode> mode)
{
    // An empty optional compares unequal to shared, so a device without a chosen mode gets login.
    return mode == DeviceUsageMode::shared ? AppRoutes::sharedDriverSelect : AppRoutes::login;
}

std::optional<QString> resolveAppRedirect(const RedirectDevice &device,
                                          const RedirectSession &session, const QString &location,
                                          TargetPlatform platform)
{
    // With either side still loading, nothing is decided, since a redirect would rest on
    // unfinished state.
    if (session.authState == SessionAuthState::initializing || !device.initialized)
        return std::nullopt;
    const AppRoutes::Location requested = AppRoutes::Location::parse(location);
    const QString &path = requested.path;
    const bool signedIn = session.authState == SessionAuthState::signedIn;

    if (path.isEmpty() || path == AppRoutes::root) {
        // The device rules are not asked here. They apply when "/login" is itself resolved: on a
        // registered shared device it then turns into the picker.
        if (!signedIn)
            return AppRoutes::login;
        if (!session.needsWorkplaceSelection && session.currentUser)
            return homeOf(*session.currentUser);
        return AppRoutes::workplace;
    }
    // Runs before the blocked case, so a blocked session on a device without a mode goes to setup
    // first.
    if (!signedIn) {
        if (std::optional<QString> deviceRedirect
            = AuthRouteResolver::redirectForUnsignedDevice(isAppPath(path), path, device))
            return deviceRedirect;
    }
    if (session.authState == SessionAuthState::blocked)
        return blockedRedirect(device, session, requested);
    if (signedIn && session.needsWorkplaceSelection) {
        if (path == AppRoutes::workplace)
            return std::nullopt;
        return AppRoutes::workplace;
    }
    // Past this block a signed-in session has a user, which the dereference below needs. "/driver"
    // goes to "/login" here, and "/login" in turn resolves to the workplace page.
    if (signedIn && !session.currentUser) {
        if (path == AppRoutes::workplace)
            return std::nullopt;
        if (path == AppRoutes::login || AuthRouteResolver::isDeviceAuthPath(path))
            return AppRoutes::workplace;
        if (isAppPath(path))
            return AppRoutes::login;
        return std::nullopt;
    }
    if (signedIn)
        return signedInRedirect(*session.currentUser, path, platform);

    if (path == AppRoutes::workplace)
        return AppRoutes::login;
    if (isAppPath(path)) {
        const UserRole role = isDriverPath(path) ? UserRole::driver : UserRole::office;
        // Without a user, blockedRouteMessage returns either the platform's refusal or an empty
        // string, so this is plain "/login" unless the platform refuses the role.
        return loginWithMessage(
            blockedRouteMessage(role, std::nullopt, platform).value_or(QString()));
    }
    return std::nullopt;
}

std::optional<QString> resolveAppRedirect(const DeviceProfile &device, const AppSession &session,
                                          const QString &location)
{
    return resolveAppRedirect(RedirectDevice::of(device), RedirectSession::of(session), location);
}

std::optional<QString> blockedRouteMessage(UserRole role, const std::optional<AppUser> &user,
                                           TargetPlatform platform)
{
    if (const std::optional<QString> refusal
        = PlatformAccessService::blockedMessageForRole(role, platform))
        return refusal;
    // Empty text is still a refusal, just with nothing to show; no value would mean the role is
    // allowed.
    if (!user)
        return QString();
    if (user->role == role)
        return std::nullopt;
    // Chosen by the user's own role, not the requested one: a driver asking for an office page
    // gets driverRefusal.
    return user->role == UserRole::office ? PlatformAccessService::officeRefusal
                                          : PlatformAccessService::driverRefusal;
}

QString loginWithMessage(const QString &message)
{
    return withMessage(AppRoutes::login, message);
}

QString sharedDriverSelectWithMessage(const QString &message)
{
    return withMessage(AppRoutes::sharedDriverSelect, message);
}
