/*
 * Turns each compliance-dashboard request into a call of a named server function and maps the
 * answer to the caller's type. A method first runs the office guard, then gathers its p_
 * parameters in a Json object, combines them with the scope through RepositoryCall::inWorkplace
 * and awaits the call. Reads go through objectCall or call, changes through writeCall. Only
 * m_scope is shared, and no method reads it after its co_await.
 */
#include "documents/supabase_compliance_dashboard_repository.h"

#include "backend/repository_call.h"
#include "documents/compliance_score_rows.h"

namespace {

using RepositoryCall::call;
using RepositoryCall::objectCall;
using SupabaseRowMappers::StrictColumns::orNull;

Json complianceDashboardRepositoryInstant(const platform::DateTime &value)
{
    return value.toUtcIsoString();
}

// Shared by the three period queries, so both bounds are formatted the same way. The order of
// start and end is not checked here: a start later than the end is sent as it stands. Callers add
// their own keys to the returned object before the await.
Json periodParams(const platform::DateTime &start, const platform::DateTime &end)
{
    Json params = Json::object();
    params["p_from"] = complianceDashboardRepositoryInstant(start);
    params["p_to"] = complianceDashboardRepositoryInstant(end);
    return params;
}

} // namespace

// The office guard runs before the first suspension; parameters are built before each await.

SupabaseComplianceDashboardRepository::SupabaseComplianceDashboardRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<ComplianceDashboardOverview> SupabaseComplianceDashboardRepository::getOverview(
    std::optional<QString> depotId, platform::DateTime periodStart, platform::DateTime periodEnd)
{
    // QCoro starts a task at once, so this guard runs during the call itself, not when the caller
    // awaits the task. Its result is unused, so only an exception can stop the method here, and
    // QCoro hands that to whoever awaits the task.
    m_scope.requireOfficeProfile();
    Json params = periodParams(periodStart, periodEnd);
    params["p_depot_id"] = orNull(depotId);
    const ComplianceDashboardOverview overview
        = co_await objectCall(QStringLiteral("get_compliance_dashboard_overview"),
                              RepositoryCall::inWorkplace(m_scope, std::move(params)),
                              &SupabaseRowMappers::complianceDashboardOverviewFromJson);
    co_return overview;
}

QCoro::Task<ComplianceRiskListPage>
SupabaseComplianceDashboardRepository::listRiskItems(std::optional<QString> depotId, int limit,
                                                     int offset, platform::DateTime periodStart,
                                                     platform::DateTime periodEnd)
{
    m_scope.requireOfficeProfile();
    Json params = periodParams(periodStart, periodEnd);
    params["p_depot_id"] = orNull(depotId);
    // This interface offers no severity, category or status filter, yet the three keys are still
    // sent, as null.
    params["p_severity"] = nullptr;
    params["p_category"] = nullptr;
    params["p_status"] = nullptr;
    params["p_limit"] = limit;
    params["p_offset"] = offset;
    const Json answer = co_await call(QStringLiteral("list_compliance_risk_items"),
                                      RepositoryCall::inWorkplace(m_scope, std::move(params)));
    // Only items is filled in; whatever else the page type holds keeps its default.
    ComplianceRiskListPage page;
    page.items = SupabaseRowMappers::StrictColumns::listOf(
        answer, &SupabaseRowMappers::complianceRiskItemFromRow);
    co_return page;
}

QCoro::Task<QList<ComplianceTrendPoint>> SupabaseComplianceDashboardRepository::getTrends(
    QString granularity, platform::DateTime periodStart, platform::DateTime periodEnd)
{
    m_scope.requireOfficeProfile();
    Json params = periodParams(periodStart, periodEnd);
    // Sent as the caller spelled it; the value is not compared with a list of known granularities
    // on this side.
    params["p_granularity"] = granularity;
    const Json answer = co_await call(QStringLiteral("get_compliance_trends"),
                                      RepositoryCall::inWorkplace(m_scope, std::move(params)));
    co_return SupabaseRowMappers::complianceTrendFromJson(answer);
}

QCoro::Task<> SupabaseComplianceDashboardRepository::acknowledgeRisk(QString riskId,
                                                                     std::optional<QString> notes)
{
    m_scope.requireOfficeProfile();
    Json params = Json::object();
    params["p_risk_id"] = riskId;
    params["p_notes"] = orNull(notes);
    // Called without a row mapper, so nothing in the answer reaches the caller; finishing without
    // an exception is the only sign of success.
    co_await RepositoryCall::writeCall(QStringLiteral("acknowledge_compliance_risk"),
                                       RepositoryCall::inWorkplace(m_scope, std::move(params)));
}

QCoro::Task<> SupabaseComplianceDashboardRepository::dismissRisk(QString riskId, QString reason)
{
    m_scope.requireOfficeProfile();
    Json params = Json::object();
    params["p_risk_id"] = riskId;
    // Unlike the notes of acknowledgeRisk, the reason is not optional.
    params["p_reason"] = reason;
    co_await RepositoryCall::writeCall(QStringLiteral("dismiss_compliance_risk"),
                                       RepositoryCall::inWorkplace(m_scope, std::move(params)));
}

QCoro::Task<ComplianceDashboardSettings> SupabaseComplianceDashboardRepository::getSettings()
{
    m_scope.requireOfficeProfile();
    const ComplianceDashboardSettings settings
        = co_await objectCall(QStringLiteral("get_compliance_dashboard_settings"),
                              RepositoryCall::inWorkplace(m_scope, Json::object()),
                              &SupabaseRowMappers::complianceDashboardSettingsFromRow);
    co_return settings;
}

// All five values go out on each call and none can be marked as unchanged, so a caller changing
// one must pass the current values of the rest, for example from getSettings. The two ints and the
// three bools sit side by side, so a swapped pair still compiles. The result is read from the
// server's answer, not copied from the arguments.
QCoro::Task<ComplianceDashboardSettings> SupabaseComplianceDashboardRepository::updateSettings(
    int idleVehicleDays, int incidentInvestigationTargetDays, bool pmiWarningAffectsScore,
    bool showLowSeverityRisks, bool driverNotesAggregateEnabled)
{
    m_scope.requireOfficeProfile();
    Json params = Json::object();
    params["p_idle_vehicle_days"] = idleVehicleDays;
    params["p_incident_investigation_target_days"] = incidentInvestigationTargetDays;
    params["p_pmi_warning_affects_score"] = pmiWarningAffectsScore;
    params["p_show_low_severity_risks"] = showLowSeverityRisks;
    params["p_driver_notes_aggregate_enabled"] = driverNotesAggregateEnabled;
    const ComplianceDashboardSettings settings = co_await RepositoryCall::writeCall(
        QStringLiteral("update_compliance_dashboard_settings"),
        RepositoryCall::inWorkplace(m_scope, std::move(params)),
        &SupabaseRowMappers::complianceDashboardSettingsFromRow);
    co_return settings;
}
