/*
 * Builds the dashboard's values from the backend's JSON. Ids, titles and main timestamps must be
 * present, while descriptive texts, flags and limits have defaults. Several columns are read only
 * to check their kind and the result is dropped, so a malformed answer fails even where its value
 * is not used. Failures are thrown, so a caller gets a complete value or none. Categories and
 * bands go through the wire tables of compliance_score.
 */
#include "documents/compliance_score_rows.h"

#include <algorithm>

#include "backend/strict_columns.h"
#include "platform/errors/errors.h"

namespace SupabaseRowMappers {

namespace {

using StrictColumns::boolOr;
using StrictColumns::dateTime;
using StrictColumns::intOr;
using StrictColumns::optionalDateTime;
using StrictColumns::optionalDouble;
using StrictColumns::optionalText;
using StrictColumns::requiredText;
using StrictColumns::wholeNumber;

// An absent key reads as null, so callers test both cases with is_null. The result is a reference,
// so the row must outlive it.
const Json &at(const Json &row, const char *key)
{
    return platform::json::valueAt(row, key);
}

// Absent or null gives an empty object; any other kind than an object fails.
const Json &optionalMap(const Json &row, const char *key)
{
    // Static because a reference to it is returned; a local object would be gone by the time the
    // caller reads it.
    static const Json empty = Json::object();
    const Json &value = at(row, key);
    if (value.is_null())
        return empty;
    if (!value.is_object())
        throw platform::TypeError(QStringLiteral("Expected an object or null."));
    return value;
}

// The fallback replaces only a missing number; a stored 0 stays 0.
double doubleOr(const Json &row, const char *key, double fallback)
{
    return optionalDouble(row, key).value_or(fallback);
}

} // namespace

ComplianceRiskItem complianceRiskItemFromRow(const Json &row)
{
    ComplianceRiskItem item;
    item.riskId = requiredText(row, "risk_id");
    item.companyId = requiredText(row, "company_id");
    item.category = complianceCategoryKeyFromString(optionalText(row, "category"))
                        .value_or(ComplianceCategoryKey::plimsorra);
    item.severity = complianceRiskSeverityFromString(optionalText(row, "severity"));
    item.title = requiredText(row, "title");
    item.summary = optionalText(row, "summary").value_or(QString());
    item.entityType = optionalText(row, "entity_type").value_or(QString());
    item.entityId = optionalText(row, "entity_id").value_or(QString());
    // Driver and vehicle stay optional, so a risk tied to neither differs from one with an empty
    // id; the texts above turn missing into empty.
    item.driverId = optionalText(row, "driver_id");
    item.vehicleId = optionalText(row, "vehicle_id");
    item.detectedAt = dateTime(row, "detected_at");
    item.dueDate = optionalDateTime(row, "due_date");
    item.status = complianceRiskStatusFromString(optionalText(row, "status"));
    item.sourceModule = optionalText(row, "source_module").value_or(QString());
    item.routePath = optionalText(row, "route_path").value_or(QString());
    return item;
}

ComplianceDashboardOverview complianceDashboardOverviewFromJson(const Json &result)
{
    ComplianceDashboardOverview overview;
    const Json &scores = optionalMap(result, "category_scores");
    for (auto entry = scores.cbegin(); entry != scores.cend(); ++entry) {
        const std::optional<ComplianceCategoryKey> key
            = complianceCategoryKeyFromString(QString::fromStdString(entry.key()));
        // Tested before the value is looked at, so a category this program does not know is passed
        // over whatever its shape. A known one that is not an object fails the whole overview.
        if (!key)
            continue;
        if (!entry.value().is_object())
            throw platform::TypeError(QStringLiteral("Expected an object."));
        overview.categoryScores.append(ComplianceCategoryScore{
            *key,
            doubleOr(entry.value(), "score", 0),
            optionalText(entry.value(), "explanation").value_or(QString()),
        });
    }

    const Json &freshness = optionalMap(result, "freshness");
    // The counts are not kept; the loop only makes sure that each is a whole number.
    const Json &riskCounts = optionalMap(result, "risk_counts");
    for (const Json &count : riskCounts)
        wholeNumber(count);
    optionalMap(result, "contributing_modules");

    overview.overallScore = doubleOr(result, "overall_score", 0);
    overview.band = complianceScoreBandFromString(optionalText(result, "band"));
    // Both period ends must be present and parse, though the overview does not carry them.
    dateTime(result, "period_start");
    dateTime(result, "period_end");
    // The time inside freshness wins. If it is missing, or freshness is absent and so an empty
    // object, the top-level time is used, and that one is required.
    overview.freshness.calculatedAt = at(freshness, "calculated_at").is_null()
        ? dateTime(result, "calculated_at")
        : dateTime(freshness, "calculated_at");
    // Checked only: it may be missing, but text that does not parse fails the overview.
    optionalDateTime(freshness, "last_snapshot_at");
    overview.freshness.stale = boolOr(freshness, "stale", false);
    overview.calculationVersion
        = optionalText(result, "calculation_version").value_or(QStringLiteral("stage45_v1"));
    overview.trendVsPrevious = optionalDouble(result, "trend_vs_previous");
    optionalText(result, "depot_id");
    return overview;
}

ComplianceDashboardSettings complianceDashboardSettingsFromRow(const Json &result)
{
    ComplianceDashboardSettings settings;
    const Json &weights = optionalMap(result, "category_weights");
    for (auto entry = weights.cbegin(); entry != weights.cend(); ++entry) {
        const std::optional<ComplianceCategoryKey> key
            = complianceCategoryKeyFromString(QString::fromStdString(entry.key()));
        if (!key)
            continue;
        // Weights must be whole numbers: 15 is taken as it is, and a value of another kind fails
        // the settings.
        settings.categoryWeights.append({*key, wholeNumber(entry.value())});
    }
    const Json &thresholds = optionalMap(result, "score_thresholds");
    for (auto entry = thresholds.cbegin(); entry != thresholds.cend(); ++entry) {
        // Unrecognised keys read as excellent, so two keys can name the same band; the search
        // below keeps one entry for each.
        const ComplianceScoreBand band
            = complianceScoreBandFromString(QString::fromStdString(entry.key()));
        const int limit = wholeNumber(entry.value());
        // A repeated band overwrites its limit in place: 90 followed by 60 for excellent leaves a
        // single entry of 60 at its first position.
        const auto stored
            = std::find_if(settings.scoreThresholds.begin(), settings.scoreThresholds.end(),
                           [band](const auto &threshold) { return threshold.first == band; });
        if (stored == settings.scoreThresholds.end())
            settings.scoreThresholds.append({band, limit});
        else
            stored->second = limit;
    }
    settings.companyId = requiredText(result, "company_id");
    // The fallbacks here and below match the member defaults of ComplianceDashboardSettings;
    // change both together.
    settings.idleVehicleDays = intOr(result, "idle_vehicle_days", 7);
    settings.incidentInvestigationTargetDays
        = intOr(result, "incident_investigation_target_days", 14);
    settings.pmiWarningAffectsScore = boolOr(result, "pmi_warning_affects_score", false);
    settings.showLowSeverityRisks = boolOr(result, "show_low_severity_risks", true);
    settings.driverNotesAggregateEnabled = boolOr(result, "driver_notes_aggregate_enabled", false);
    settings.snapshotFrequency
        = optionalText(result, "snapshot_frequency").value_or(QStringLiteral("weekly"));
    settings.calculationVersion
        = optionalText(result, "calculation_version").value_or(QStringLiteral("stage45_v1"));
    settings.updatedAt = dateTime(result, "updated_at");
    return settings;
}

ComplianceTrendPoint complianceTrendPointFromRow(const Json &row)
{
    ComplianceTrendPoint point;
    point.period = dateTime(row, "period");
    // Unlike the overview's score, which defaults to 0, a point's score is required: an absent one
    // reads as null, is no number and throws. Whole numbers are accepted, so 87 becomes 87.0.
    const Json &score = at(row, "overall_score");
    if (!score.is_number())
        throw platform::TypeError(QStringLiteral("Expected a number."));
    point.score = score.get<double>();
    return point;
}

QList<ComplianceTrendPoint> complianceTrendFromJson(const Json &result)
{
    if (!result.is_object())
        throw platform::TypeError(QStringLiteral("Expected an object."));
    // A missing or null list means no trend yet and gives an empty result; any other kind that is
    // not a list throws.
    const Json &points = at(result, "points");
    QList<ComplianceTrendPoint> trend;
    if (points.is_null())
        return trend;
    if (!points.is_array())
        throw platform::TypeError(QStringLiteral("Expected a list or null."));
    trend.reserve(static_cast<qsizetype>(points.size()));
    // Points keep the order received, and one bad point fails the whole trend, so a gap is never
    // passed off as a complete series.
    for (const Json &point : points) {
        if (!point.is_object())
            throw platform::TypeError(QStringLiteral("Expected an object."));
        trend.append(complianceTrendPointFromRow(point));
    }
    return trend;
}

} // namespace SupabaseRowMappers
