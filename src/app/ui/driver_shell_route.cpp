/*
 * Joins the driver tabs into one stateful shell route, made of a frame builder and a list of
 * branches. The frame lambda wraps the shell's body in a DriverScaffold and hands it the navigator
 * and the badge, while each branch builds its screen from the router alone.
 */
#include "app/ui/driver_shell_route.h"

#include "app/app_routes.h"
#include "platform/ui/router_view.h"
#include "screens/driver/driver_scaffold.h"
#include "screens/driver/home/driver_home_screen.h"
#include "screens/driver/profile/driver_profile_screen.h"
#include "screens/driver/records/driver_tasks_screen.h"
#include "screens/driver/rota/driver_rota_screen.h"
#include "screens/driver/vehicle/driver_vehicle_hub_screen.h"

namespace {

// The page of a tab: every tab's screen needs only the router.
template <typename Screen> std::shared_ptr<const platform::PageBuilder> driverTabPage()
{
    return platform::ui::widgetPage(
        [](const platform::RouteMatch &, platform::Router &router) -> QWidget * {
            return new Screen(router);
        });
}

} // namespace

platform::RouteNode DriverShellRoute::node(DriverTaskBadgeSource &badge)
{
    namespace R = AppRoutes;
    // The capture refers to the caller's badge and not to a local of node(), so it stays valid
    // after node() returns, for as long as the badge itself lives.
    auto frame = platform::ui::shellFrame(
        [&badge](platform::ui::ShellNavigator &navigator, QWidget *body) -> QWidget * {
            return new DriverScaffold(navigator, body, badge);
        });
    // The branches are the tabs, in the tabs' order, so a tab's index is its branch's.
    QList<platform::RouteNode> branches{
        platform::RouteNode::page(R::driver, driverTabPage<DriverHomeScreen>()),
        platform::RouteNode::page(R::driverVehicle, driverTabPage<DriverVehicleHubScreen>()),
        platform::RouteNode::page(R::driverRota, driverTabPage<DriverRotaScreen>()),
        platform::RouteNode::page(R::driverTasks, driverTabPage<DriverTasksScreen>()),
        platform::RouteNode::page(R::driverProfile, driverTabPage<DriverProfileScreen>()),
    };
    // Counting from 0, the home screen is branch 0, the vehicle hub 1 and the profile 4;
    // reordering the list shifts these numbers.
    return platform::RouteNode::statefulShell(std::move(frame), std::move(branches));
}
