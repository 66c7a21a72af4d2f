/*
 * Translates the compliance enums to and from the backend's text through one constant table per
 * enum, so reading and writing cannot drift apart. Text without a match falls back to a fixed
 * value for bands, severities and statuses, while categories answer none and leave the choice to
 * the reader. A new enumerator needs a row here, or its text is read as unknown.
 */
#include "documents/compliance_score.h"

#include "backend/wire_value_table.h"

namespace {

// These texts are also the object keys of the category scores and weights, where a key that
// matches no row is skipped.
constexpr WireValue<ComplianceCategoryKey> kComplianceCategoryKeyWire[] = {
    {ComplianceCategoryKey::plimsorra, "plimsorra"},
    {ComplianceCategoryKey::attendance, "attendance"},
    {ComplianceCategoryKey::vehicleSafety, "vehicle_safety"},
    {ComplianceCategoryKey::maintenance, "maintenance"},
    {ComplianceCategoryKey::driverCompliance, "driver_compliance"},
    {ComplianceCategoryKey::documents, "documents"},
    {ComplianceCategoryKey::announcements, "announcements"},
    {ComplianceCategoryKey::incidents, "incidents"},
    {ComplianceCategoryKey::availability, "availability"},
    {ComplianceCategoryKey::fleetUsage, "fleet_usage"},
};

// Also the keys of the score thresholds. The row for excellent is needed for writing, although
// reading would fall back to it anyway.
constexpr WireValue<ComplianceScoreBand> kComplianceScoreBandWire[] = {
    {ComplianceScoreBand::excellent, "excellent"},
    {ComplianceScoreBand::good, "good"},
    {ComplianceScoreBand::needsAttention, "needs_attention"},
    {ComplianceScoreBand::highRisk, "high_risk"},
    {ComplianceScoreBand::critical, "critical"},
};

constexpr WireValue<ComplianceRiskSeverity> kComplianceRiskSeverityWire[] = {
    {ComplianceRiskSeverity::low, "low"},
    {ComplianceRiskSeverity::medium, "medium"},
    {ComplianceRiskSeverity::high, "high"},
    {ComplianceRiskSeverity::critical, "critical"},
};

constexpr WireValue<ComplianceRiskStatus> kComplianceRiskStatusWire[] = {
    {ComplianceRiskStatus::open, "open"},
    {ComplianceRiskStatus::acknowledged, "acknowledged"},
    {ComplianceRiskStatus::resolved, "resolved"},
    {ComplianceRiskStatus::dismissed, "dismissed"},
};

} // namespace

// A risk row turns none into plimsorra to keep the risk; the score and weight readers drop the
// entry.
std::optional<ComplianceCategoryKey>
complianceCategoryKeyFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kComplianceCategoryKeyWire, text);
}

QString complianceCategoryKeyWireValue(ComplianceCategoryKey key)
{
    return wireTableText(kComplianceCategoryKeyWire, key);
}

// "high_risk" gives highRisk, but the enumerator's own spelling "highRisk" matches no row and
// gives excellent.
ComplianceScoreBand complianceScoreBandFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kComplianceScoreBandWire, text).value_or(ComplianceScoreBand::excellent);
}

QString complianceScoreBandWireValue(ComplianceScoreBand band)
{
    return wireTableText(kComplianceScoreBandWire, band);
}

ComplianceRiskSeverity complianceRiskSeverityFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kComplianceRiskSeverityWire, text).value_or(ComplianceRiskSeverity::low);
}

// A status this table does not know reads as open, so the risk still appears as undecided.
ComplianceRiskStatus complianceRiskStatusFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kComplianceRiskStatusWire, text).value_or(ComplianceRiskStatus::open);
}

QString complianceRiskStatusWireValue(ComplianceRiskStatus status)
{
    return wireTableText(kComplianceRiskStatusWire, status);
}
