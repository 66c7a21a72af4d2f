#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The compliance-dashboard server functions over the local backend's risk, snapshot and
// settings tables, for office members of the caller's workplace. The score is worked out from
// the workplace's open risks: 100 less a fixed weight per risk by severity, overall and per
// category, never below 0. The trend is the stored snapshots within the period.
void registerComplianceDashboardFunctions(LocalBackend &backend);

} // namespace localbackend::functions
