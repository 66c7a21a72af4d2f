#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The walkaround, defect and vehicle-usage server functions over the local backend's tables,
// as the hosted backend answers them. The workplace is the caller's membership. Every function
// answers the id of the row it touched. submit_walkaround, report_defect and
// start_vehicle_usage are idempotent on p_client_operation_id: a repeated id answers the row
// the first call stored and stores nothing.
void registerCheckFunctions(LocalBackend &backend);

} // namespace localbackend::functions
