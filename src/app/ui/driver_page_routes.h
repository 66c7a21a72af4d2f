#pragma once

#include <QList>

#include "platform/routing/route.h"

// The driver's information, incident, availability and fleet-usage pages as pages of the root
// navigator, like the driver's other pages: they open over the driver tabs with their own back
// arrow, never inside the office frame, whose navigation a driver has no use for.
namespace DriverPageRoutes {
QList<platform::RouteNode> nodes();
} // namespace DriverPageRoutes
