#include "app/ui/office_route_pages.h"

#include "screens/driver/availability/driver_availability_request_screen.h"
#include "screens/driver/availability/driver_availability_screen.h"
#include "screens/office/dashboard/office_dashboard_screen.h"
#include "screens/office/office_scaffold.h"

QWidget *OfficeRoutePages::build(const OfficeRouteMatch &match, QWidget *parent)
{
    if (match.route->screen == QLatin1String("OfficeDashboardScreen")) {
        auto *dashboard = new OfficeDashboardScreen(parent);
        dashboard->setProperty("screen", match.route->screen);
        return dashboard;
    }
    if (match.router && match.route->screen == QLatin1String("DriverAvailabilityScreen")) {
        auto *screen = new DriverAvailabilityScreen(*match.router, parent);
        screen->setProperty("screen", match.route->screen);
        return screen;
    }
    if (match.router && match.route->screen == QLatin1String("DriverAvailabilityRequestScreen")) {
        auto *screen = new DriverAvailabilityRequestScreen(*match.router, parent);
        screen->setProperty("screen", match.route->screen);
        return screen;
    }
    OfficeScaffold::Options options;
    options.title = OfficeRoutes::titleOf(match.route->screen);
    auto *page = new OfficeScaffold(std::move(options), parent);
    page->setProperty("screen", match.route->screen);
    return page;
}

QWidget *OfficeRoutePages::buildFor(const QString &location, QWidget *parent)
{
    const std::optional<OfficeRouteMatch> match = OfficeRoutes::match(location);
    return match ? build(*match, parent) : nullptr;
}
