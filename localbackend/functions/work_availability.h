#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The work-availability server functions over the local backend's offers table, scoped to the
// caller's workplace: drivers keep and withdraw their own offers, office members list everyone's
// with the driver's name.
void registerWorkAvailabilityFunctions(LocalBackend &backend);

} // namespace localbackend::functions
