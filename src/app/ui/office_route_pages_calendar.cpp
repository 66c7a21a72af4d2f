/*
 * Supplies the operations calendar's entry, whose screen receives the match's router inside an
 * Options value rather than as an argument of its own.
 */
#include "app/ui/office_route_pages.h"

#include "app/app_routes.h"
#include "screens/office/calendar/office_operations_calendar_screen.h"

QList<OfficeRoute> OfficeRoutePages::calendarRoutes()
{
    return {
        {AppRoutes::officeCalendar, QStringLiteral("Operations calendar"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             OfficeOperationsCalendarScreen::Options options;
             // The router is the only option this route sets.
             options.router = match.router;
             return new OfficeOperationsCalendarScreen(std::move(options), parent);
         }},
    };
}
