#include "app/ui/office_route_pages.h"

#include "screens/office/calendar/office_operations_calendar_screen.h"

QWidget *OfficeRoutePages::buildCalendarPage(const OfficeRouteMatch &match, QWidget *parent)
{
    if (match.route->screen != QLatin1String("OfficeOperationsCalendarScreen"))
        return nullptr;
    OfficeOperationsCalendarScreen::Options options;
    options.router = match.router;
    return new OfficeOperationsCalendarScreen(std::move(options), parent);
}
