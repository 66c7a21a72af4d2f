#include "app/ui/office_route_pages.h"

#include "screens/office/alerts/office_alerts_screen.h"
#include "screens/office/dashboard/office_dashboard_screen.h"
#include "screens/office/live/office_live_ops_screen.h"
#include "screens/office/office_scaffold.h"

QWidget *OfficeRoutePages::build(const OfficeRouteMatch &match, QWidget *parent)
{
    if (match.route->screen == QLatin1String("OfficeDashboardScreen")) {
        auto *dashboard = new OfficeDashboardScreen(parent);
        dashboard->setProperty("screen", match.route->screen);
        return dashboard;
    }
    if (match.route->screen == QLatin1String("OfficeAlertsScreen")) {
        auto *alerts = new OfficeAlertsScreen(parent);
        alerts->setProperty("screen", match.route->screen);
        return alerts;
    }
    if (match.route->screen == QLatin1String("OfficeLiveOpsScreen")) {
        auto *live = new OfficeLiveOpsScreen(parent);
        live->setProperty("screen", match.route->screen);
        return live;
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
