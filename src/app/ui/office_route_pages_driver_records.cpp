/*
 * Builds the driver's fleet usage screen when the matched route names it, and returns null without
 * a router or for another name.
 */
#include "app/ui/office_route_pages.h"

#include "screens/driver/records/driver_fleet_usage_screen.h"

QWidget *OfficeRoutePages::buildDriverRecordsPage(const OfficeRouteMatch &match, QWidget *parent)
{
    if (!match.router)
        return nullptr;
    if (match.route->screen == QLatin1String("DriverFleetUsageScreen"))
        return new DriverFleetUsageScreen(*match.router, parent);
    return nullptr;
}
