#include "app/ui/office_route_pages.h"

#include "screens/office/rota/office_rota_screen.h"

QWidget *OfficeRoutePages::buildRotaPage(const OfficeRouteMatch &match, QWidget *parent)
{
    if (match.route->screen != QLatin1String("OfficeRotaScreen"))
        return nullptr;
    auto *rota = new OfficeRotaScreen(parent);
    rota->setProperty("screen", match.route->screen);
    return rota;
}
