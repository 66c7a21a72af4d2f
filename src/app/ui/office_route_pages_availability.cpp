#include "app/ui/office_route_pages.h"

#include "screens/office/availability/office_driver_availability_calendar_screen.h"
#include "screens/office/availability/office_driver_availability_dashboard_screen.h"
#include "screens/office/availability/office_driver_availability_request_screen.h"
#include "screens/office/availability/office_driver_availability_settings_screen.h"
#include "screens/office/availability/office_driver_availability_types_screen.h"

QWidget *OfficeRoutePages::buildAvailabilityPage(const OfficeRouteMatch &match, QWidget *parent)
{
    const QString &screen = match.route->screen;
    if (screen == QLatin1String("OfficeDriverAvailabilityDashboardScreen"))
        return new OfficeDriverAvailabilityDashboardScreen(parent);
    if (screen == QLatin1String("OfficeDriverAvailabilityRequestScreen"))
        return new OfficeDriverAvailabilityRequestScreen(
            match.parameters.value(QStringLiteral("requestId")), nullptr, parent);
    if (screen == QLatin1String("OfficeDriverAvailabilityCalendarScreen"))
        return new OfficeDriverAvailabilityCalendarScreen(parent);
    if (screen == QLatin1String("OfficeDriverAvailabilitySettingsScreen"))
        return new OfficeDriverAvailabilitySettingsScreen(parent);
    if (screen == QLatin1String("OfficeDriverAvailabilityTypesScreen"))
        return new OfficeDriverAvailabilityTypesScreen(parent);
    return nullptr;
}
