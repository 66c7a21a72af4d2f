#include "app/ui/office_routes.h"

#include "app/app_routes.h"
#include "app/ui/plain_page.h"

platform::RouteNode officeShellRoute()
{
    return platform::RouteNode::shell(
        nullptr,
        {platform::RouteNode::page(AppRoutes::office, plainPage(QStringLiteral("Office")))});
}
