#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// Fleet usage events and the mileage ledger, driver vehicle jobs, and the reads of vehicle
// documents and maintenance, over the local backend's tables and scoped to the caller's
// workplace. The local backend keeps no vehicle documents, maintenance completions or usage alerts:
// their lists answer empty, their dashboards zero, and the maintenance settings the defaults.
// Maintenance items and the off-road count are in maintenance.h.
void registerFleetFunctions(LocalBackend &backend);

} // namespace localbackend::functions
