#pragma once

#include "documents/compliance_score.h"
#include "platform/json/json.h"

// Readers of the compliance-dashboard server functions' answers. Strict: a required key absent
// or of the wrong JSON kind, a present value of another kind than the reader takes (checked
// keys and map values included) and date text that does not parse fail the read. Categories
// the table does not know are skipped, without their values being looked at.
namespace SupabaseRowMappers {

ComplianceRiskItem complianceRiskItemFromRow(const Json &row);
// The overview has no time of its own: without "calculated_at" in the freshness map or at the
// top level, the read fails.
ComplianceDashboardOverview complianceDashboardOverviewFromJson(const Json &result);
// Threshold keys go through the band rule, so any unknown key lands on excellent; a later
// entry for a band replaces an earlier one.
ComplianceDashboardSettings complianceDashboardSettingsFromRow(const Json &result);
// One element of the trend's "points": "period" ISO-8601 text (a date or a date-time) and
// "overall_score" a number, both required.
ComplianceTrendPoint complianceTrendPointFromRow(const Json &row);
// The trend answer: its "points" list in order; absent or null "points" is an empty trend.
QList<ComplianceTrendPoint> complianceTrendFromJson(const Json &result);

} // namespace SupabaseRowMappers
