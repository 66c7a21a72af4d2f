/*
 * Supplies the dashboard, alerts and live operations entries, all built through page<> because
 * their screens take only a parent; one that needed the router or an id would need a lambda.
 */
#include "app/ui/office_route_pages.h"

#include "app/app_routes.h"
#include "screens/office/alerts/office_alerts_screen.h"
#include "screens/office/dashboard/office_dashboard_screen.h"
#include "screens/office/live/office_live_ops_screen.h"

QList<OfficeRoute> OfficeRoutePages::dashboardRoutes()
{
    namespace R = AppRoutes;
    return {
        {R::office, QStringLiteral("Dashboard"), &page<OfficeDashboardScreen>},
        {R::officeAlerts, QStringLiteral("Alerts"), &page<OfficeAlertsScreen>},
        {R::officeLive, QStringLiteral("Live operations"), &page<OfficeLiveOpsScreen>},
    };
}
