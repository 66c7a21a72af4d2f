#include "documents/compliance_score.h"

namespace {

constexpr ComplianceCategoryKey kCategories[] = {
    ComplianceCategoryKey::plimsorra,        ComplianceCategoryKey::attendance,
    ComplianceCategoryKey::vehicleSafety,    ComplianceCategoryKey::maintenance,
    ComplianceCategoryKey::driverCompliance, ComplianceCategoryKey::documents,
    ComplianceCategoryKey::announcements,    ComplianceCategoryKey::incidents,
    ComplianceCategoryKey::availability,     ComplianceCategoryKey::fleetUsage,
};

constexpr ComplianceScoreBand kBands[] = {
    ComplianceScoreBand::excellent,      ComplianceScoreBand::good,
    ComplianceScoreBand::needsAttention, ComplianceScoreBand::highRisk,
    ComplianceScoreBand::critical,
};

} // namespace

std::optional<ComplianceCategoryKey>
complianceCategoryKeyFromString(const std::optional<QString> &text)
{
    for (const ComplianceCategoryKey key : kCategories) {
        if (text == complianceCategoryKeyWireValue(key))
            return key;
    }
    return std::nullopt;
}

QString complianceCategoryKeyWireValue(ComplianceCategoryKey key)
{
    switch (key) {
    case ComplianceCategoryKey::attendance:
        return QStringLiteral("attendance");
    case ComplianceCategoryKey::vehicleSafety:
        return QStringLiteral("vehicle_safety");
    case ComplianceCategoryKey::maintenance:
        return QStringLiteral("maintenance");
    case ComplianceCategoryKey::driverCompliance:
        return QStringLiteral("driver_compliance");
    case ComplianceCategoryKey::documents:
        return QStringLiteral("documents");
    case ComplianceCategoryKey::announcements:
        return QStringLiteral("announcements");
    case ComplianceCategoryKey::incidents:
        return QStringLiteral("incidents");
    case ComplianceCategoryKey::availability:
        return QStringLiteral("availability");
    case ComplianceCategoryKey::fleetUsage:
        return QStringLiteral("fleet_usage");
    case ComplianceCategoryKey::plimsorra:
        break;
    }
    return QStringLiteral("plimsorra");
}

ComplianceScoreBand complianceScoreBandFromString(const std::optional<QString> &text)
{
    for (const ComplianceScoreBand band : kBands) {
        if (text == complianceScoreBandWireValue(band))
            return band;
    }
    return ComplianceScoreBand::excellent;
}

QString complianceScoreBandWireValue(ComplianceScoreBand band)
{
    switch (band) {
    case ComplianceScoreBand::good:
        return QStringLiteral("good");
    case ComplianceScoreBand::needsAttention:
        return QStringLiteral("needs_attention");
    case ComplianceScoreBand::highRisk:
        return QStringLiteral("high_risk");
    case ComplianceScoreBand::critical:
        return QStringLiteral("critical");
    case ComplianceScoreBand::excellent:
        break;
    }
    return QStringLiteral("excellent");
}

ComplianceRiskSeverity complianceRiskSeverityFromString(const std::optional<QString> &text)
{
    if (text == QLatin1String("medium"))
        return ComplianceRiskSeverity::medium;
    if (text == QLatin1String("high"))
        return ComplianceRiskSeverity::high;
    if (text == QLatin1String("critical"))
        return ComplianceRiskSeverity::critical;
    return ComplianceRiskSeverity::low;
}

ComplianceRiskStatus complianceRiskStatusFromString(const std::optional<QString> &text)
{
    if (text == QLatin1String("acknowledged"))
        return ComplianceRiskStatus::acknowledged;
    if (text == QLatin1String("resolved"))
        return ComplianceRiskStatus::resolved;
    if (text == QLatin1String("dismissed"))
        return ComplianceRiskStatus::dismissed;
    return ComplianceRiskStatus::open;
}

QString complianceRiskStatusWireValue(ComplianceRiskStatus status)
{
    switch (status) {
    case ComplianceRiskStatus::acknowledged:
        return QStringLiteral("acknowledged");
    case ComplianceRiskStatus::resolved:
        return QStringLiteral("resolved");
    case ComplianceRiskStatus::dismissed:
        return QStringLiteral("dismissed");
    case ComplianceRiskStatus::open:
        break;
    }
    return QStringLiteral("open");
}
