#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The report hide and office attendance delete functions, for office members of the caller's
// workplace only: an entry can be hidden, or a shift's attendance deleted, only when it belongs
// to that workplace. Hiding or deleting twice is one entry.
void registerReportFunctions(LocalBackend &backend);

} // namespace localbackend::functions
