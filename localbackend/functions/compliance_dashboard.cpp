/*
 * Answers the office's compliance dashboard calls from three tables: risks, daily score snapshots
 * and one settings row per workplace. Each handler first resolves the caller's workplace through
 * the office role, and that id narrows the rows it reads or changes. The overview and the risk
 * list share risksUpTo, so both apply the same end of period and depot filter. Scores are worked
 * out anew from open risks on each overview call, while the trend only replays stored snapshots.
 * Acknowledging or dismissing a risk changes its status, and so takes it out of the next score.
 */
#include "localbackend/functions/compliance_dashboard.h"

#include <QMap>
#include <algorithm>
#include <cmath>

#include "localbackend/functions/caller_workplace.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/time/date_time.h"

namespace localbackend::functions {
namespace {

using workplace::callerCompanyId;
using workplace::companyRows;
using workplace::instantParam;
using workplace::nowText;
using workplace::refuse;
using workplace::textParam;
using workplace::updateCompanyRow;

const QString kRisks = QStringLiteral("compliance_risks");
const QString kSnapshots = QStringLiteral("compliance_score_snapshots");
const QString kSettings = QStringLiteral("compliance_dashboard_settings");

// Gives no value when the column's text does not parse, so callers must test the result before
// using it as a bound.
std::optional<platform::DateTime> rowInstant(const Json &row, const char *column)
{
    return platform::DateTime::parseIso8601(platform::json::stringAt(row, column));
}

// The rank both orders the risk list and indexes the penalty table. Unknown or empty severities
// fall to 0, the same as low.
int severityRank(const QString &severity)
{
    if (severity == QLatin1String("critical"))
        return 3;
    if (severity == QLatin1String("high"))
        return 2;
    if (severity == QLatin1String("medium"))
        return 1;
    return 0;
}

int severityPenalty(const QString &severity)
{
    // Indexed by severityRank, so the entries must stay in the order low, medium, high, critical
    // and match its range of 0 to 3.
    static const int penalties[] = {1, 4, 8, 15};
    return penalties[severityRank(severity)];
}

// Each bound belongs to the better band: 75 is good, 74.9 is needs_attention. The tests must run
// from the highest bound down. The same bounds appear in defaultSettings as score_thresholds.
QString bandFor(double score)
{
    if (score >= 90)
        return QStringLiteral("excellent");
    if (score >= 75)
        return QStringLiteral("good");
    if (score >= 60)
        return QStringLiteral("needs_attention");
    if (score >= 40)
        return QStringLiteral("high_risk");
    return QStringLiteral("critical");
}

// Only these categories get a score and can weigh in the overall figure. A name added here gets a
// default weight, but a settings row stored earlier lacks it, so for that workplace the new
// category is scored without counting towards the total.
const char *const kDashboardCategories[]
    = {"plimsorra", "attendance",    "vehicle_safety", "maintenance",  "driver_compliance",
       "documents", "announcements", "incidents",      "availability", "fleet_usage"};

// An empty parameter means no filter, so every row passes. Otherwise the column must equal it
// exactly, including case.
bool matches(const Json &row, const RpcCall &call, const char *column, const char *param)
{
    const QString wanted = textParam(call, param);
    return wanted.isEmpty() || platform::json::stringAt(row, column) == wanted;
}

// The workplace's risks detected before the period's end, narrowed to a depot when one is named.
QList<Json> risksUpTo(const RpcCall &call, const QString &companyId)
{
    const std::optional<platform::DateTime> to = instantParam(call, "p_to");
    QList<Json> risks;
    for (const Json &row : companyRows(*call.backend, kRisks, companyId)) {
        const std::optional<platform::DateTime> detected = rowInstant(row, "detected_at");
        // The end is exclusive: a risk detected exactly at p_to is left out. A risk without a
        // readable detection time, or a call without p_to, passes this test.
        if (to && detected && !(*detected < *to))
            continue;
        if (matches(row, call, "depot_id", "p_depot_id"))
            risks.append(row);
    }
    return risks;
}

// Callers know a risk by "risk_id" while the table calls it "id". The rename is done on a copy, so
// the stored row keeps its key.
Json riskAnswer(const Json &row)
{
    Json risk = row;
    risk["risk_id"] = row.value("id", Json());
    risk.erase("id");
    return risk;
}

// Ten categories at weight 10 make a total of 100, so each counts for a tenth of the overall score
// until the weights are changed.
Json defaultSettings(const QString &companyId)
{
    Json weights = Json::object();
    for (const char *category : kDashboardCategories)
        weights[category] = 10;
    return Json{{"company_id", companyId},
                {"category_weights", weights},
                {"score_thresholds",
                 {{"excellent", 90}, {"good", 75}, {"needs_attention", 60}, {"high_risk", 40}}}};
}

// The workplace's settings row, stored with the defaults on first use.
Json settingsOf(LocalBackend &backend, const QString &companyId)
{
    for (const Json &row : backend.rows(kSettings)) {
        if (platform::json::stringAt(row, "company_id") == companyId)
            return row;
    }
    // This makes even a read write a row the first time. The stored row is returned rather than
    // the defaults passed in, so the caller sees it as the table holds it.
    return backend.insertRows(kSettings, defaultSettings(companyId)).front();
}

// Shared by acknowledge and dismiss. The role check comes first, and the row is looked up with the
// caller's own workplace id as well as the risk id. refuse must not return, since the result is
// dereferenced right after it.
Json changeRisk(const RpcCall &call, const std::function<void(Json &)> &change)
{
    const QString companyId = callerCompanyId(call, "office");
    const std::optional<Json> changed
        = updateCompanyRow(*call.backend, kRisks, companyId, textParam(call, "p_risk_id"), change);
    if (!changed)
        refuse(QStringLiteral("Compliance risk not found."), "P0002");
    return riskAnswer(*changed);
}

} // namespace

void registerComplianceDashboardFunctions(LocalBackend &backend)
{
    backend.registerRpc(
        QStringLiteral("get_compliance_dashboard_overview"), [](const RpcCall &call) {
            const QString companyId = callerCompanyId(call, "office");
            const auto from = instantParam(call, "p_from");
            const auto to = instantParam(call, "p_to");
            if (!from || !to)
                refuse(QStringLiteral("A period is required."), "22023");
            QMap<QString, int> penalties;
            QMap<QString, int> counts;
            for (const Json &risk : risksUpTo(call, companyId)) {
                // Acknowledged and dismissed risks cost nothing and are not counted. p_from does
                // not narrow the risks either: one that is still open weighs on the score however
                // long ago it was found.
                if (platform::json::stringAt(risk, "status") != QLatin1String("open"))
                    continue;
                const QString severity = platform::json::stringAt(risk, "severity");
                const int penalty = severityPenalty(severity);
                penalties[platform::json::stringAt(risk, "category")] += penalty;
                // An empty severity is counted as low, in line with its penalty of 1. Any other
                // unknown severity is tallied under its own name, which riskCounts does not
                // report.
                counts[severity.isEmpty() ? QStringLiteral("low") : severity] += 1;
            }
            // The overall score is the categories' scores weighted as the settings weigh them
            // (read, not stored: an overview changes nothing), so it is the figure the table of
            // categories under it adds up to.
            Json weights = defaultSettings(companyId)["category_weights"];
            for (const Json &row : call.backend->rows(kSettings)) {
                // Weights that are not an object are passed over, which leaves the defaults in
                // place.
                if (platform::json::stringAt(row, "company_id") == companyId
                    && row.value("category_weights", Json()).is_object())
                    weights = row["category_weights"];
            }
            Json categoryScores = Json::object();
            double weighted = 0;
            double totalWeight = 0;
            for (const char *category : kDashboardCategories) {
                // Penalties add up within a category: one critical and two medium risks give 15 +
                // 4 + 4 = 23, so a score of 77. Seven critical ones give 105, and the floor keeps
                // the score at 0 rather than -5.
                const int score = std::max(0, 100 - penalties.value(QString::fromLatin1(category)));
                categoryScores[category] = Json{{"score", score}};
                const Json &weight = weights.value(category, Json());
                // A category whose weight is missing, not a number, zero or negative still shows
                // its score but drops out of both sums, so it does not pull the average down.
                if (weight.is_number() && weight.get<double>() > 0) {
                    weighted += weight.get<double>() * score;
                    totalWeight += weight.get<double>();
                }
            }
            Json riskCounts = Json::object();
            for (const char *severity : {"low", "medium", "high", "critical"})
                riskCounts[severity] = counts.value(QString::fromLatin1(severity));
            // With default weights, one category at 77 and nine at 100 give 9770 / 100 = 97.7.
            // With no usable weight the score is 100, which also avoids dividing by zero. The band
            // is chosen from the rounded figure, so 89.96 becomes 90 and reads as excellent.
            const double overall
                = totalWeight > 0 ? std::round(weighted / totalWeight * 10) / 10 : 100.0;
            const QString now = nowText(*call.backend);
            return Json{{"overall_score", overall},
                        {"band", bandFor(overall)},
                        {"category_scores", categoryScores},
                        {"risk_counts", riskCounts},
                        {"period_start", from->toUtcIsoString()},
                        {"period_end", to->toUtcIsoString()},
                        {"freshness", {{"calculated_at", now}, {"stale", false}}},
                        {"calculation_version", "stage45_v1"},
                        {"depot_id", call.params.value("p_depot_id", Json())}};
        });
    backend.registerRpc(QStringLiteral("list_compliance_risk_items"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        const QString status = textParam(call, "p_status");
        // Of the period asked: detected before its end (the risks' own bound) and not dismissed
        // before its start, so an open risk found earlier is still listed.
        const std::optional<platform::DateTime> from = instantParam(call, "p_from");
        QList<Json> risks;
        for (const Json &risk : risksUpTo(call, companyId)) {
            const std::optional<platform::DateTime> dismissed = rowInstant(risk, "dismissed_at");
            if (from && dismissed && *dismissed < *from)
                continue;
            const QString riskStatus = platform::json::stringAt(risk, "status");
            // Without a status filter the list shows what still needs the office.
            const bool wanted = status.isEmpty()
                ? riskStatus == QLatin1String("open") || riskStatus == QLatin1String("acknowledged")
                : riskStatus == status;
            if (wanted && matches(risk, call, "severity", "p_severity")
                && matches(risk, call, "category", "p_category"))
                risks.append(risk);
        }
        // Most severe first, then newest first. An empty optional compares as less than any time,
        // so risks without a detection time come last within their severity.
        std::stable_sort(risks.begin(), risks.end(), [](const Json &a, const Json &b) {
            const int rankA = severityRank(platform::json::stringAt(a, "severity"));
            const int rankB = severityRank(platform::json::stringAt(b, "severity"));
            if (rankA != rankB)
                return rankA > rankB;
            return rowInstant(b, "detected_at") < rowInstant(a, "detected_at");
        });
        // A negative offset or limit becomes 0. Paging comes after filtering and sorting, so
        // offset 20 with limit 20 returns the third ten and fourth ten of the ordered matches, and
        // an offset past the end returns an empty array.
        const qsizetype offset = std::max<qint64>(0, call.params.value("p_offset", 0));
        const qsizetype limit = std::max<qint64>(0, call.params.value("p_limit", 20));
        Json page = Json::array();
        for (qsizetype i = offset; i < risks.size() && i < offset + limit; ++i)
            page.push_back(riskAnswer(risks.at(i)));
        return page;
    });
    backend.registerRpc(QStringLiteral("get_compliance_trends"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        const auto from = instantParam(call, "p_from");
        const auto to = instantParam(call, "p_to");
        QList<Json> snapshots = companyRows(*call.backend, kSnapshots, companyId);
        // Periods are compared as text, which gives date order because year, month and day are
        // written in that sequence.
        std::stable_sort(snapshots.begin(), snapshots.end(), [](const Json &a, const Json &b) {
            return platform::json::stringAt(a, "period") < platform::json::stringAt(b, "period");
        });
        // Snapshots are calendar days: compared with the period's bounds as UTC days.
        const QString firstDay = from ? from->toUtcIsoString().left(10) : QString();
        // The first ten characters of the UTC text are the date, so a p_to of 2024-03-31T12:00Z
        // gives 2024-03-31. Both end days are included, and a bound that was not sent leaves its
        // side open.
        const QString lastDay = to ? to->toUtcIsoString().left(10) : QString();
        Json points = Json::array();
        for (const Json &snapshot : snapshots) {
            const QString day = platform::json::stringAt(snapshot, "period");
            if ((from && day < firstDay) || (to && day > lastDay))
                continue;
            points.push_back(Json{{"period", snapshot.value("period", Json())},
                                  {"overall_score", snapshot.value("overall_score", Json())}});
        }
        // The granularity is only echoed back; the points stay one per snapshot whatever was
        // asked.
        return Json{{"granularity", call.params.value("p_granularity", Json())},
                    {"points", points}};
    });
    backend.registerRpc(QStringLiteral("acknowledge_compliance_risk"), [](const RpcCall &call) {
        return changeRisk(call, [&call](Json &risk) {
            risk["status"] = "acknowledged";
            risk["acknowledged_at"] = nowText(*call.backend);
            risk["acknowledged_by"] = call.caller.userId;
            // Notes are replaced on each call: without p_notes the column is set to null.
            risk["notes"] = call.params.value("p_notes", Json());
        });
    });
    backend.registerRpc(QStringLiteral("dismiss_compliance_risk"), [](const RpcCall &call) {
        return changeRisk(call, [&call](Json &risk) {
            risk["status"] = "dismissed";
            // The risk list compares this time with p_from, so a dismissed risk stays available,
            // when asked for by status, for periods that began before its dismissal.
            risk["dismissed_at"] = nowText(*call.backend);
            risk["dismissed_by"] = call.caller.userId;
            risk["dismissed_reason"] = call.params.value("p_reason", Json());
        });
    });
    backend.registerRpc(QStringLiteral("get_compliance_dashboard_settings"),
                        [](const RpcCall &call) {
                            return settingsOf(*call.backend, callerCompanyId(call, "office"));
                        });
    backend.registerRpc(
        QStringLiteral("update_compliance_dashboard_settings"), [](const RpcCall &call) {
            const QString companyId = callerCompanyId(call, "office");
            // Called for its side effect: it makes sure a row exists, so the update below has one
            // to change even for a workplace that never opened its settings.
            settingsOf(*call.backend, companyId);
            static const char *const kIntegers[]
                = {"p_idle_vehicle_days", "p_incident_investigation_target_days"};
            static const char *const kFlags[]
                = {"p_pmi_warning_affects_score", "p_show_low_severity_risks",
                   "p_driver_notes_aggregate_enabled"};
            const QList<Json> saved = call.backend->updateRows(
                kSettings,
                [&](const Json &row) {
                    return platform::json::stringAt(row, "company_id") == companyId;
                },
                [&](Json &row) {
                    // Only the settings sent change.
                    for (const char *name : kIntegers) {
                        const Json &value = call.params.value(name, Json());
                        // A missing or null value leaves the stored number alone, whereas 0, a
                        // negative number, a fraction or text is refused.
                        if (value.is_null())
                            continue;
                        if (!value.is_number_integer() || value.get<qint64>() < 1)
                            refuse(
                                QStringLiteral("Day counts must be whole numbers of at least 1."),
                                "22023");
                        row[name + 2] = value; // the column is the name without "p_"
                    }
                    for (const char *name : kFlags) {
                        const Json &value = call.params.value(name, Json());
                        // Unlike the day counts, a flag that is not a boolean is skipped without
                        // an error and the stored value stays.
                        if (value.is_boolean())
                            row[name + 2] = value;
                    }
                    row["updated_at"] = nowText(*call.backend);
                });
            return saved.isEmpty() ? Json() : saved.last();
        });
}

} // namespace localbackend::functions
