#pragma once

#include "platform/routing/route.h"

// The office shell as one route of the router: the persistent office frame around every office
// page (and the driver pages listed in the same frame). The app's route table mounts it last.
namespace OfficeShellRoute {
platform::RouteNode node();
} // namespace OfficeShellRoute
