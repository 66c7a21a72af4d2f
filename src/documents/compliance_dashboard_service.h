#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

#include "documents/compliance_score.h"

class ComplianceDashboardRepository;

// The office's compliance dashboard for the screens: whole-company figures, the weekly trend,
// the first page of risks and the five settings the office may change. Forwards to the
// repository, whose failures pass through unchanged.
class ComplianceDashboardService
{
public:
    static const QString kDismissReason; // "Low priority — reviewed"
    static const QString kTrendGranularity; // "weekly"

    // Over a repository with its own scope over the process-wide session.
    ComplianceDashboardService();
    explicit ComplianceDashboardService(std::unique_ptr<ComplianceDashboardRepository> repository);
    ~ComplianceDashboardService();
    ComplianceDashboardService(ComplianceDashboardService &&) noexcept;
    ComplianceDashboardService &operator=(ComplianceDashboardService &&) noexcept;

    QCoro::Task<ComplianceDashboardOverview> getOverview(platform::DateTime periodStart,
                                                         platform::DateTime periodEnd);
    QCoro::Task<QList<ComplianceTrendPoint>> getTrends(platform::DateTime periodStart,
                                                       platform::DateTime periodEnd);
    // At most 20 risks, from the first.
    QCoro::Task<ComplianceRiskListPage> listRiskItems(platform::DateTime periodStart,
                                                      platform::DateTime periodEnd);
    QCoro::Task<> acknowledgeRisk(QString riskId);
    QCoro::Task<> dismissRisk(QString riskId);
    QCoro::Task<ComplianceDashboardSettings> getSettings();
    QCoro::Task<ComplianceDashboardSettings> updateSettings(int idleVehicleDays,
                                                            int incidentInvestigationTargetDays,
                                                            bool pmiWarningAffectsScore,
                                                            bool showLowSeverityRisks,
                                                            bool driverNotesAggregateEnabled);

private:
    std::unique_ptr<ComplianceDashboardRepository> m_repository;
};
