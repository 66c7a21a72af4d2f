#pragma once

#include "platform/routing/route.h"

class DriverTaskBadgeSource;

// The driver app's tabs as one route of the router: a stateful shell of five branches, one per
// tab in the order of the driver navigation, each keeping its page while another tab shows,
// framed by the driver scaffold.
namespace DriverShellRoute {
// The frame's Tasks mark reads the badge, which must outlive the routes.
platform::RouteNode node(DriverTaskBadgeSource &badge);
} // namespace DriverShellRoute
