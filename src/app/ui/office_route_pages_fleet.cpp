#include "app/ui/office_route_pages.h"

#include "screens/office/fleet/office_vehicle_detail_screen.h"
#include "screens/office/fleet/office_vehicles_screen.h"

QWidget *OfficeRoutePages::buildFleetPage(const OfficeRouteMatch &match, QWidget *parent)
{
    QWidget *page = nullptr;
    if (match.route->screen == QLatin1String("OfficeVehiclesScreen"))
        page = new OfficeVehiclesScreen(parent);
    else if (match.route->screen == QLatin1String("OfficeVehicleDetailScreen"))
        page = new OfficeVehicleDetailScreen(match.parameters.value(QStringLiteral("vehicleId")),
                                             parent);
    if (page)
        page->setProperty("screen", match.route->screen);
    return page;
}
