/*
 * Passes the dashboard's requests to the one repository it owns and fills in what the screens do
 * not choose: no depot, a weekly trend, the first page of risks, no notes and a fixed dismissal
 * reason. Nothing is cached, so each call reaches the repository. Answers come back as received,
 * except that an overlong risk page is cut.
 */
#include "documents/compliance_dashboard_service.h"

#include "backend/repository_factory.h"
#include "documents/compliance_dashboard_repository.h"

// Sent as the reason for every dismissal made here, whatever the severity of the risk.
const QString ComplianceDashboardService::kDismissReason
    = QStringLiteral("Low priority \u2014 reviewed");
const QString ComplianceDashboardService::kTrendGranularity = QStringLiteral("weekly");

ComplianceDashboardService::ComplianceDashboardService()
    : ComplianceDashboardService(RepositoryFactory::complianceDashboard())
{ }

ComplianceDashboardService::ComplianceDashboardService(
    std::unique_ptr<ComplianceDashboardRepository> repository)
    : m_repository(std::move(repository))
{ }

// Defaulted here because the header only forward-declares the repository, and unique_ptr needs the
// complete type to delete it.
ComplianceDashboardService::~ComplianceDashboardService() = default;
// A moved-from service has no repository left: it may only be destroyed or assigned to, since the
// operations use the pointer unchecked.
ComplianceDashboardService::ComplianceDashboardService(
    ComplianceDashboardService &&) noexcept = default;
ComplianceDashboardService &
ComplianceDashboardService::operator=(ComplianceDashboardService &&) noexcept = default;

QCoro::Task<ComplianceDashboardOverview>
ComplianceDashboardService::getOverview(platform::DateTime periodStart,
                                        platform::DateTime periodEnd)
{
    // No depot means the figures cover the whole company.
    ComplianceDashboardOverview overview
        = co_await m_repository->getOverview(std::nullopt, periodStart, periodEnd);
    co_return overview;
}

QCoro::Task<QList<ComplianceTrendPoint>>
ComplianceDashboardService::getTrends(platform::DateTime periodStart, platform::DateTime periodEnd)
{
    QList<ComplianceTrendPoint> trend
        = co_await m_repository->getTrends(kTrendGranularity, periodStart, periodEnd);
    co_return trend;
}

// A page of 25 items is cut to its first 20 in the server's order; one of 12 is returned as it
// came.
QCoro::Task<ComplianceRiskListPage>
ComplianceDashboardService::listRiskItems(platform::DateTime periodStart,
                                          platform::DateTime periodEnd)
{
    ComplianceRiskListPage page = co_await m_repository->listRiskItems(
        std::nullopt, ComplianceDashboardRepository::kRiskPageSize,
        ComplianceDashboardRepository::kRiskPageOffset, periodStart, periodEnd);
    // The page is what the screen shows; a server that ignores the limit must not grow it.
    if (page.items.size() > ComplianceDashboardRepository::kRiskPageSize)
        page.items.resize(ComplianceDashboardRepository::kRiskPageSize);
    co_return page;
}

QCoro::Task<> ComplianceDashboardService::acknowledgeRisk(QString riskId)
{
    co_await m_repository->acknowledgeRisk(std::move(riskId), std::nullopt);
}

QCoro::Task<> ComplianceDashboardService::dismissRisk(QString riskId)
{
    co_await m_repository->dismissRisk(std::move(riskId), kDismissReason);
}

QCoro::Task<ComplianceDashboardSettings> ComplianceDashboardService::getSettings()
{
    ComplianceDashboardSettings settings = co_await m_repository->getSettings();
    co_return settings;
}

// All five values go out on each call, so a caller changing one must pass the current values of
// the other four. The answer is what the repository returns, not an echo of the arguments.
QCoro::Task<ComplianceDashboardSettings>
ComplianceDashboardService::updateSettings(int idleVehicleDays, int incidentInvestigationTargetDays,
                                           bool pmiWarningAffectsScore, bool showLowSeverityRisks,
                                           bool driverNotesAggregateEnabled)
{
    ComplianceDashboardSettings settings = co_await m_repository->updateSettings(
        idleVehicleDays, incidentInvestigationTargetDays, pmiWarningAffectsScore,
        showLowSeverityRisks, driverNotesAggregateEnabled);
    co_return settings;
}
