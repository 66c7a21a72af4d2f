/*
 * Lists the office "More" page and the incident pages. The detail page needs the id from the path,
 * so it has its own lambda where the others use `page`.
 */
#include "app/ui/office_route_pages.h"

#include "app/app_routes.h"
#include "screens/office/incidents/office_incident_detail_screen.h"
#include "screens/office/incidents/office_incidents_dashboard_screen.h"
#include "screens/office/more/office_more_screen.h"

QList<OfficeRoute> OfficeRoutePages::incidentRoutes()
{
    namespace R = AppRoutes;
    return {
        {R::officeMore, QStringLiteral("More"), &page<OfficeMoreScreen>},
        {R::officeIncidents, QStringLiteral("Incidents"), &page<OfficeIncidentsDashboardScreen>},
        {R::officeIncidentPattern, QStringLiteral("Incident detail"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             // A parameter missing from the match reaches the screen as an empty string.
             return new OfficeIncidentDetailScreen(
                 match.parameters.value(QStringLiteral("incidentId")), parent);
         }},
    };
}
