#include "app/ui/office_route_pages.h"

#include "screens/office/depots/office_depots_screen.h"
#include "screens/office/depots/office_geofence_diagnostics_screen.h"

QWidget *OfficeRoutePages::buildDepotPage(const OfficeRouteMatch &match, QWidget *parent)
{
    const QString &screen = match.route->screen;
    if (screen == QLatin1String("OfficeDepotsScreen"))
        return new OfficeDepotsScreen(parent);
    if (screen == QLatin1String("OfficeGeofenceDiagnosticsScreen"))
        return new OfficeGeofenceDiagnosticsScreen(parent);
    return nullptr;
}
