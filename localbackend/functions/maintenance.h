#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The office's maintenance plan: schedule items (their status derived on every read), their
// completions and PMI inspections, repair providers and the workplace's maintenance mode, and
// the dashboard's count of vehicles off road. Office staff of the caller's workplace only, as
// the hosted functions; anyone of the workplace reads the settings.
void registerMaintenanceFunctions(LocalBackend &backend);

} // namespace localbackend::functions
