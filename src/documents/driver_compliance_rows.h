#pragma once

#include "documents/driver_compliance.h"
#include "platform/json/json.h"

// Readers of the driver-compliance server functions' answers. Strict: a required key absent or
// of the wrong JSON kind, a present value of another kind than the reader takes (also for keys
// it then drops) and date text that does not parse fail the read; a wrong kind never falls back
// to a default. Dates without a zone read as local time. The verification and archive times
// are tolerant: text that is no date reads as none.
namespace SupabaseRowMappers {

DriverComplianceRecord driverComplianceRecordFromRow(const Json &row);
ComplianceType complianceTypeFromRow(const Json &row);
ComplianceEvidence complianceEvidenceFromRow(const Json &row);
DriverComplianceHistoryEntry driverComplianceHistoryFromRow(const Json &row);
ComplianceCalendarEntry complianceCalendarEntryFromRow(const Json &row);
// The answer of get_driver_compliance_dashboard_summary.
ComplianceDashboardSummary complianceDashboardSummaryFromJson(const Json &result);

} // namespace SupabaseRowMappers
