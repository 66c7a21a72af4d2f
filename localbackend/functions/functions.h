#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// Every server function the app calls, as one set: the demo mode registers it whole, a test
// registers it and may then replace any one handler with registerRpc.
void registerAll(LocalBackend &backend);

} // namespace localbackend::functions
