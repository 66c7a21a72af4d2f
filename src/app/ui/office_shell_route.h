#pragma once

#include "platform/routing/route.h"

// The office shell as one route of the router: the persistent office frame around every office
// page. The app's route table mounts it last.
namespace OfficeShellRoute {
platform::RouteNode node();
} // namespace OfficeShellRoute
