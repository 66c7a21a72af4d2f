#include "app/ui/office_route_pages.h"

QWidget *OfficeRoutePages::buildDepotPage(const OfficeRouteMatch &match, QWidget *parent)
{
    Q_UNUSED(match);
    Q_UNUSED(parent);
    return nullptr;
}
