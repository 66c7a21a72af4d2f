#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The driver's in-app inbox and notice preferences, the reminder evaluations and the office's
// delivery diagnostics, as the hosted backend answers them. Driver functions act on the caller's
// own rows in the workplace where they drive; nothing is delivered outside the app here, so a
// test push is only recorded in the delivery queue.
void registerDriverNotificationFunctions(LocalBackend &backend);

} // namespace localbackend::functions
