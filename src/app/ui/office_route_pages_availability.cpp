/*
 * Describes the driver availability pages as table entries, each with a route, a text and a
 * function that creates the page. OfficeRoutes::routes() appends them to the shared table, and
 * OfficeRoutePages::build calls the function of the matched entry.
 */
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
    // page<> drops the match, so a screen listed through it must be constructible from a parent
    // alone.
    return {
        {R::officeDriverAvailability, QStringLiteral("Driver availability"),
         &page<OfficeDriverAvailabilityDashboardScreen>},
        {R::officeDriverAvailabilityTypes, QStringLiteral("Availability types"),
         &page<OfficeDriverAvailabilityTypesScreen>},
        {R::officeDriverAvailabilitySettings, QStringLiteral("Availability settings"),
         &page<OfficeDriverAvailabilitySettingsScreen>},
        {R::officeDriverAvailabilityCalendar, QStringLiteral("Availability calendar"),
         &page<OfficeDriverAvailabilityCalendarScreen>},
        {R::officeDriverAvailabilityRequestPattern, QStringLiteral("Availability request"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             // The request page needs its id from the location, hence the lambda; the parent goes
             // third, after an argument left null here.
             return new OfficeDriverAvailabilityRequestScreen(
                 match.parameters.value(QStringLiteral("requestId")), nullptr, parent);
         }},
    };
}
