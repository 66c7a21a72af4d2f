#include "app/ui/driver_shell_route.h"

#include "app/app_routes.h"
#include "app/driver_primary_navigation.h"
#include "app/ui/plain_page.h"
#include "platform/ui/router_view.h"
#include "screens/driver/driver_scaffold.h"
#include "screens/driver/home/driver_home_screen.h"
#include "screens/driver/profile/driver_profile_screen.h"
#include "screens/driver/records/driver_tasks_screen.h"
#include "screens/driver/rota/driver_rota_screen.h"
#include "screens/driver/vehicle/driver_vehicle_hub_screen.h"

namespace {

// The screen of a tab; tabs whose screen is not built yet show their label.
std::shared_ptr<const platform::PageBuilder> tabPage(const DriverPrimaryNavDestination &tab)
{
    if (tab.path == AppRoutes::driver) {
        return platform::ui::widgetPage(
            [](const platform::RouteMatch &, platform::Router &router) -> QWidget * {
                return new DriverHomeScreen(router);
            });
    }
    if (tab.path == AppRoutes::driverVehicle) {
        return platform::ui::widgetPage(
            [](const platform::RouteMatch &, platform::Router &router) -> QWidget * {
                return new DriverVehicleHubScreen(router);
            });
    }
    if (tab.path == AppRoutes::driverRota) {
        return platform::ui::widgetPage(
            [](const platform::RouteMatch &, platform::Router &router) -> QWidget * {
                return new DriverRotaScreen(router);
            });
    }
    if (tab.path == AppRoutes::driverTasks) {
        return platform::ui::widgetPage(
            [](const platform::RouteMatch &, platform::Router &router) -> QWidget * {
                return new DriverTasksScreen(router);
            });
    }
    if (tab.path == AppRoutes::driverProfile) {
        return platform::ui::widgetPage(
            [](const platform::RouteMatch &, platform::Router &router) -> QWidget * {
                return new DriverProfileScreen(router);
            });
    }
    return plainPage(tab.label);
}

} // namespace

platform::RouteNode DriverShellRoute::node(DriverTaskBadgeSource &badge)
{
    auto frame = platform::ui::shellFrame(
        [&badge](platform::ui::ShellNavigator &navigator, QWidget *body) -> QWidget * {
            return new DriverScaffold(navigator, body, badge);
        });
    // The branches are the tabs, in the tabs' order, so a tab's index is its branch's.
    QList<platform::RouteNode> branches;
    for (const DriverPrimaryNavDestination &tab : DriverPrimaryNavigation::destinations())
        branches.append(platform::RouteNode::page(tab.path, tabPage(tab)));
    return platform::RouteNode::statefulShell(std::move(frame), std::move(branches));
}
