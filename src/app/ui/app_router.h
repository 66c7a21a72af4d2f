#pragma once

#include <QList>
#include <memory>

#include "platform/routing/router.h"

class DriverTaskBadgeSource;

// The application's route table, in matching order: "/", the sign-in and device pages, the
// driver shell with its five tabs, the driver pages over it, and the office shell. The driver
// frame's Tasks mark reads the badge given, by default the process's driver task badge.
QList<platform::RouteNode> appRouteTable();
QList<platform::RouteNode> appRouteTable(DriverTaskBadgeSource &badge);

// A new router over the table whose redirect reads the process-wide device profile and
// session, and runs again whenever either notifies.
std::unique_ptr<platform::Router> createAppRouter();
