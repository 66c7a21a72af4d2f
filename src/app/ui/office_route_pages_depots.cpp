/*
 * Supplies two office routes, geofence diagnostics and depots, each pairing a path pattern and
 * title with the `page` instantiation that builds its screen.
 */
#include "app/ui/office_route_pages.h"

#include "app/app_routes.h"
#include "screens/office/depots/office_depots_screen.h"
#include "screens/office/depots/office_geofence_diagnostics_screen.h"

QList<OfficeRoute> OfficeRoutePages::depotRoutes()
{
    namespace R = AppRoutes;
    return {
        {R::officeSettingsGeofenceDiagnostics, QStringLiteral("Geofence diagnostics"),
         &page<OfficeGeofenceDiagnosticsScreen>},
        {R::officeDepots, QStringLiteral("Depots"), &page<OfficeDepotsScreen>},
    };
}
