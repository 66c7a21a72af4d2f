#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The office's confidential notes about its drivers, over the local backend's notes tables:
// every function answers office members only, with the notes of the caller's own workplace.
// Notes come newest first, each with its type, category and driver names, whether it has a
// current attachment and the overall rating of its review scores joined in.
void registerDriverNoteFunctions(LocalBackend &backend);

} // namespace localbackend::functions
