#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "platform/time/date_time.h"

// The categories the company compliance score is made of, with their wire values.
enum class ComplianceCategoryKey {
    plimsorra,
    attendance,
    vehicleSafety,
    maintenance,
    driverCompliance,
    documents,
    announcements,
    incidents,
    availability,
    fleetUsage,
};

// The value whose wire text is exactly the text; none for anything else. Each reader decides
// what none becomes.
std::optional<ComplianceCategoryKey>
complianceCategoryKeyFromString(const std::optional<QString> &text);
QString complianceCategoryKeyWireValue(ComplianceCategoryKey key);

// Best first.
enum class ComplianceScoreBand {
    excellent,
    good,
    needsAttention,
    highRisk,
    critical,
};

// The exact wire text of any band but excellent; anything else, no text included, is
// excellent.
ComplianceScoreBand complianceScoreBandFromString(const std::optional<QString> &text);
QString complianceScoreBandWireValue(ComplianceScoreBand band);

enum class ComplianceRiskSeverity {
    low,
    medium,
    high,
    critical,
};

// "medium", "high" or "critical" exactly; anything else is low.
ComplianceRiskSeverity complianceRiskSeverityFromString(const std::optional<QString> &text);

enum class ComplianceRiskStatus {
    open,
    acknowledged,
    resolved,
    dismissed,
};

// "acknowledged", "resolved" or "dismissed" exactly; anything else is open.
ComplianceRiskStatus complianceRiskStatusFromString(const std::optional<QString> &text);
QString complianceRiskStatusWireValue(ComplianceRiskStatus status);

// The periods the office can score, in company time; the dashboard turns one into a range.
enum class CompliancePeriodPreset {
    today,
    last7Days,
    last30Days,
    currentMonth,
    previousMonth,
};

struct ComplianceCategoryScore
{
    ComplianceCategoryKey key = ComplianceCategoryKey::plimsorra;
    double score = 0;
    QString explanation;
};

struct ComplianceDashboardFreshness
{
    platform::DateTime calculatedAt;
    // The dashboard marks a stale score as such.
    bool stale = false;
};

// The company score, out of 100, for one period.
struct ComplianceDashboardOverview
{
    double overallScore = 0;
    ComplianceScoreBand band = ComplianceScoreBand::excellent;
    // The recognised categories the backend reported, in its order.
    QList<ComplianceCategoryScore> categoryScores;
    ComplianceDashboardFreshness freshness;
    QString calculationVersion = QStringLiteral("stage45_v1");
    std::optional<double> trendVsPrevious;
};

// One detected risk; its id goes back when the office acknowledges or dismisses it.
struct ComplianceRiskItem
{
    QString riskId;
    QString companyId;
    ComplianceCategoryKey category = ComplianceCategoryKey::plimsorra;
    ComplianceRiskSeverity severity = ComplianceRiskSeverity::low;
    QString title;
    QString summary;
    QString entityType;
    QString entityId;
    std::optional<QString> driverId;
    std::optional<QString> vehicleId;
    platform::DateTime detectedAt;
    std::optional<platform::DateTime> dueDate; // a calendar day, as local midnight
    ComplianceRiskStatus status = ComplianceRiskStatus::open;
    QString sourceModule;
    // The application path of the screen that shows the underlying record.
    QString routePath;
};

// The company's scoring options.
struct ComplianceDashboardSettings
{
    QString companyId;
    // Whole percent per category, in the backend's order.
    QList<std::pair<ComplianceCategoryKey, int>> categoryWeights;
    // Band limits as the backend sets them; one entry per band, in first-seen order.
    QList<std::pair<ComplianceScoreBand, int>> scoreThresholds;
    int idleVehicleDays = 7;
    int incidentInvestigationTargetDays = 14;
    bool pmiWarningAffectsScore = false;
    bool showLowSeverityRisks = true;
    // Only aggregated counts feed the score; note contents are never exposed.
    bool driverNotesAggregateEnabled = false;
    QString snapshotFrequency = QStringLiteral("weekly");
    QString calculationVersion = QStringLiteral("stage45_v1");
    platform::DateTime updatedAt;
};

// The company score at one step of the trend.
struct ComplianceTrendPoint
{
    platform::DateTime period; // a bare date reads as its local midnight
    double score = 0;

    bool operator==(const ComplianceTrendPoint &) const = default;
};

// The first page of the risk list, in the server's order.
struct ComplianceRiskListPage
{
    QList<ComplianceRiskItem> items;
};
