/*
 * Lists the office fleet pages: the vehicles page, the fleet hub and the detail page of one
 * vehicle.
 */
#include "app/ui/office_route_pages.h"

#include "app/app_routes.h"
#include "screens/office/fleet/office_fleet_hub_screen.h"
#include "screens/office/fleet/office_vehicle_detail_screen.h"
#include "screens/office/fleet/office_vehicles_screen.h"

QList<OfficeRoute> OfficeRoutePages::fleetRoutes()
{
    namespace R = AppRoutes;
    return {
        {R::officeVehicles, QStringLiteral("Vehicles"), &page<OfficeVehiclesScreen>},
        {R::officeFleet, QStringLiteral("Fleet"), &page<OfficeFleetHubScreen>},
        {R::officeVehiclePattern, QStringLiteral("Vehicle detail"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             // A key spelled differently from the pattern's parameter would raise no error; the
             // screen would simply receive an empty id.
             return new OfficeVehicleDetailScreen(
                 match.parameters.value(QStringLiteral("vehicleId")), parent);
         }},
    };
}
