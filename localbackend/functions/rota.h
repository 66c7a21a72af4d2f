#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The rota server functions over the local backend's tables, as a stand-in for the hosted
// ones: delete_office_cancelled_shift (office members of the shift's workplace; cancelled
// shifts only), list_depot_co_shifts (the caller's own shift: other drivers' live shifts at
// its depot that overlap it) and republish_rota_week (office members; answers how many drivers
// have live shifts in the week).
void registerRotaFunctions(LocalBackend &backend);

} // namespace localbackend::functions
