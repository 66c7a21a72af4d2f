#include "app/ui/office_route_pages.h"

#include "screens/office/incidents/office_incident_detail_screen.h"
#include "screens/office/incidents/office_incidents_dashboard_screen.h"
#include "screens/office/more/office_more_screen.h"

QWidget *OfficeRoutePages::buildIncidentPage(const OfficeRouteMatch &match, QWidget *parent)
{
    const QString &screen = match.route->screen;
    if (screen == QLatin1String("OfficeIncidentsDashboardScreen"))
        return new OfficeIncidentsDashboardScreen(parent);
    if (screen == QLatin1String("OfficeIncidentDetailScreen"))
        return new OfficeIncidentDetailScreen(match.parameters.value(QStringLiteral("incidentId")),
                                              parent);
    if (screen == QLatin1String("OfficeMoreScreen"))
        return new OfficeMoreScreen(parent);
    return nullptr;
}
