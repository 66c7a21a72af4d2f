#include "app/ui/office_route_pages.h"

#include "app/app_routes.h"
#include "screens/office/availability/office_driver_availability_calendar_screen.h"
#include "screens/office/availability/office_driver_availability_dashboard_screen.h"
#include "screens/office/availability/office_driver_availability_request_screen.h"
#include "screens/office/availability/office_driver_availability_settings_screen.h"
#include "screens/office/availability/office_driver_availability_types_screen.h"

QList<OfficeRoute> OfficeRoutePages::availabilityRoutes()
{
    namespace R = AppRoutes;
    return {
        {R::officeDriverAvailability, QStringLiteral("Driver availability dashboard"),
         &page<OfficeDriverAvailabilityDashboardScreen>},
        {R::officeDriverAvailabilityTypes, QStringLiteral("Driver availability types"),
         &page<OfficeDriverAvailabilityTypesScreen>},
        {R::officeDriverAvailabilitySettings, QStringLiteral("Driver availability settings"),
         &page<OfficeDriverAvailabilitySettingsScreen>},
        {R::officeDriverAvailabilityCalendar, QStringLiteral("Driver availability calendar"),
         &page<OfficeDriverAvailabilityCalendarScreen>},
        {R::officeDriverAvailabilityRequestPattern, QStringLiteral("Driver availability request"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             return new OfficeDriverAvailabilityRequestScreen(
                 match.parameters.value(QStringLiteral("requestId")), nullptr, parent);
         }},
    };
}
