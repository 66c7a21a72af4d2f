#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The driver-compliance record list and the office's expiry calendar over the local backend's
// records table, scoped to the caller's workplace: a driver only ever gets their own records,
// office members every driver's, narrowed by the filters sent. A record's evidence files are
// listed and registered by its driver or the office.
void registerDriverComplianceFunctions(LocalBackend &backend);

} // namespace localbackend::functions
