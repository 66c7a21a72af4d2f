#pragma once

#include "fleet/fleet_usage_alert.h"
#include "fleet/fleet_usage_dashboard_summary.h"
#include "fleet/fleet_usage_event.h"
#include "platform/json/json.h"

// Readers of the fleet usage server functions' results (the mileage ledger's own readers are
// in vehicle_rows.h). Strict about kinds (see StrictColumns), and stricter still for whole
// numbers: a count or a size sent as a real, 3.0 included, fails, while the real columns take
// integers. Failures are TypeError, or FormatError for text that does not parse.
namespace SupabaseRowMappers {

FleetUsageEvent fleetUsageEventFromRow(const Json &row);
FleetUsageAlert fleetUsageAlertFromRow(const Json &row);
FleetUsageDashboardSummary fleetUsageDashboardFromRow(const Json &result);

} // namespace SupabaseRowMappers
