/*
 * Declares the compliance dashboard's data source: three reads over a period, two changes to a
 * single risk, and reading and saving the settings. Each method is a coroutine returning a QCoro
 * task and takes its arguments by value, because the coroutine then keeps its own copies and the
 * caller's may be gone by the time it resumes.
 */
#pragma once

#include "backend/company_scope.h"
#include "documents/compliance_dashboard_repository.h"

// The compliance-dashboard server functions of the backend; the scope serves the office guard.
// Keeps nothing between calls.
class SupabaseComplianceDashboardRepository final : public ComplianceDashboardRepository
{
public:
    explicit SupabaseComplianceDashboardRepository(CompanyScope scope);

    QCoro::Task<ComplianceDashboardOverview> getOverview(std::optional<QString> depotId,
                                                         platform::DateTime periodStart,
                                                         platform::DateTime periodEnd) override;
    QCoro::Task<ComplianceRiskListPage> listRiskItems(std::optional<QString> depotId, int limit,
                                                      int offset, platform::DateTime periodStart,
                                                      platform::DateTime periodEnd) override;
    QCoro::Task<QList<ComplianceTrendPoint>> getTrends(QString granularity,
                                                       platform::DateTime periodStart,
                                                       platform::DateTime periodEnd) override;
    QCoro::Task<> acknowledgeRisk(QString riskId, std::optional<QString> notes) override;
    QCoro::Task<> dismissRisk(QString riskId, QString reason) override;
    QCoro::Task<ComplianceDashboardSettings> getSettings() override;
    QCoro::Task<ComplianceDashboardSettings>
    updateSettings(int idleVehicleDays, int incidentInvestigationTargetDays,
                   bool pmiWarningAffectsScore, bool showLowSeverityRisks,
                   bool driverNotesAggregateEnabled) override;

private:
    // Read by every method, both for the guard and for the parameters sent. It is set in the
    // constructor and not reassigned afterwards.
    CompanyScope m_scope;
};
