#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The office's maintenance plan reads: the items of the caller's workplace from their own table
// and the dashboard's count of vehicles off road. Office callers only, as the hosted functions.
void registerMaintenanceFunctions(LocalBackend &backend);

} // namespace localbackend::functions
