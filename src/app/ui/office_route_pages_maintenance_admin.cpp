#include "app/ui/office_route_pages.h"

#include "screens/office/maintenance/office_maintenance_pmi_screen.h"
#include "screens/office/maintenance/office_maintenance_providers_screen.h"
#include "screens/office/maintenance/office_maintenance_repairs_screen.h"
#include "screens/office/maintenance/office_maintenance_schedules_screen.h"
#include "screens/office/maintenance/office_maintenance_settings_screen.h"

QWidget *OfficeRoutePages::buildMaintenanceAdminPage(const OfficeRouteMatch &match, QWidget *parent)
{
    const QString &screen = match.route->screen;
    if (screen == QLatin1String("OfficeMaintenanceSettingsScreen"))
        return new OfficeMaintenanceSettingsScreen(parent);
    if (screen == QLatin1String("OfficeMaintenanceSchedulesScreen"))
        return new OfficeMaintenanceSchedulesScreen(parent);
    if (screen == QLatin1String("OfficeMaintenancePmiScreen"))
        return new OfficeMaintenancePmiScreen(parent);
    if (screen == QLatin1String("OfficeMaintenanceProvidersScreen"))
        return new OfficeMaintenanceProvidersScreen(parent);
    if (screen == QLatin1String("OfficeMaintenanceRepairsScreen"))
        return new OfficeMaintenanceRepairsScreen(parent);
    return nullptr;
}
