#include "app/ui/office_route_pages.h"

#include "screens/office/settings/office_settings_screen.h"

QWidget *OfficeRoutePages::buildSettingsPage(const OfficeRouteMatch &match, QWidget *parent)
{
    if (match.route->screen == QLatin1String("OfficeSettingsScreen"))
        return new OfficeSettingsScreen(parent);
    return nullptr;
}
