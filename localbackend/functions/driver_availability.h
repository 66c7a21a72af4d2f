#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The office's list of driver availability requests over the local backend's requests table,
// scoped to the caller's workplace and to office members, with each request's driver and type
// names as the hosted backend joins them.
void registerDriverAvailabilityFunctions(LocalBackend &backend);

} // namespace localbackend::functions
