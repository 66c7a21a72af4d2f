/*
 * Supplies the rota area's single office route, which pairs its path with the screen.
 */
#include "app/ui/office_route_pages.h"

#include "app/app_routes.h"
#include "screens/office/rota/office_rota_screen.h"

QList<OfficeRoute> OfficeRoutePages::rotaRoutes()
{
    return {
        {AppRoutes::officeRota, QStringLiteral("Rota"), &page<OfficeRotaScreen>},
    };
}
