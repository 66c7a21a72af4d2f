#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// Fleet usage events, alerts and the mileage ledger, driver vehicle jobs and the drivers' view
// of vehicle documents, over the local backend's tables and scoped to the caller's workplace.
// The local backend keeps no repairs: that list answers empty. The office's vehicle documents
// are in vehicle_documents.h, maintenance items and the off-road count in maintenance.h.
void registerFleetFunctions(LocalBackend &backend);

} // namespace localbackend::functions
