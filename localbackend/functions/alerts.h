#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The office's alert status changes, as the hosted backend answers them: the caller needs an
// active office membership in the alert's workplace; an alert of any other workplace is refused
// as if it did not exist to them. Acknowledging only moves an open alert; resolving moves any
// alert that is not resolved yet and keeps a blank note as none.
void registerAlertFunctions(LocalBackend &backend);

} // namespace localbackend::functions
