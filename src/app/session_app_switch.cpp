/*
 * Works out the app the session is not in, awaits the switch, then navigates to that app's home.
 */
#include "app/session_app_switch.h"

#include "app/app_routes.h"
#include "app/app_session.h"

UserRole SessionAppSwitch::targetRole(const AppSession &session)
{
    UserRole current = UserRole::driver;
    if (const std::optional<AppUser> user = session.currentUser())
        current = user->role;
    else if (const std::optional<CompanyMembership> membership = session.activeMembership())
        current = membership->role;
    return current == UserRole::office ? UserRole::driver : UserRole::office;
}

QString SessionAppSwitch::homeOf(UserRole role)
{
    return role == UserRole::driver ? AppRoutes::driver : AppRoutes::office;
}

QCoro::Task<> SessionAppSwitch::switchAndGo(ViewContext context)
{
    AppSession &session = AppSession::instance();
    // Fixed before the switch, since the role it is derived from may change during it.
    const UserRole target = targetRole(session);
    co_await session.switchSessionApp(target);
    // Checked after the await because the control may be destroyed meanwhile; an empty go callback
    // also ends here.
    if (!context.control || !context.go)
        co_return;
    context.go(homeOf(target));
}
