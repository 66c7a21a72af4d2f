/*
 * Lists the office maintenance pages: dashboard, settings, providers, schedules, repairs and PMI.
 * Each entry uses the `page` builder, with no lambda to pick a path parameter or query value for
 * its screen.
 */
#include "app/ui/office_route_pages.h"

#include "app/app_routes.h"
#include "screens/office/maintenance/office_maintenance_dashboard_screen.h"
#include "screens/office/maintenance/office_maintenance_pmi_screen.h"
#include "screens/office/maintenance/office_maintenance_providers_screen.h"
#include "screens/office/maintenance/office_maintenance_repairs_screen.h"
#include "screens/office/maintenance/office_maintenance_schedules_screen.h"
#include "screens/office/maintenance/office_maintenance_settings_screen.h"

QList<OfficeRoute> OfficeRoutePages::maintenanceRoutes()
{
    namespace R = AppRoutes;
    // OfficeRoutes::match takes the first pattern that fits, so a parameter pattern added here
    // belongs after any literal path with the same number of segments.
    return {
        {R::officeMaintenance, QStringLiteral("Maintenance"),
         &page<OfficeMaintenanceDashboardScreen>},
        {R::officeMaintenanceSettings, QStringLiteral("Maintenance settings"),
         &page<OfficeMaintenanceSettingsScreen>},
        {R::officeMaintenanceProviders, QStringLiteral("Repair providers"),
         &page<OfficeMaintenanceProvidersScreen>},
        {R::officeMaintenanceSchedules, QStringLiteral("Maintenance schedules"),
         &page<OfficeMaintenanceSchedulesScreen>},
        {R::officeMaintenanceRepairs, QStringLiteral("Repairs"),
         &page<OfficeMaintenanceRepairsScreen>},
        {R::officeMaintenancePmi, QStringLiteral("PMI"), &page<OfficeMaintenancePmiScreen>},
    };
}
