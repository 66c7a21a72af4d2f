#pragma once

#include "platform/routing/route.h"

// The office shell and its routes: the last entry of the application's route table.
platform::RouteNode officeShellRoute();
