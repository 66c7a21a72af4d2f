#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/compliance_score.h"

// The office's compliance dashboard: the score, risk list and trend the backend computes for a
// period, acknowledging and dismissing single risks, and the scoring settings. Every operation
// needs an office profile, checked before anything is sent. Reads pass failures on as raised;
// the risk decisions and the settings update turn them into StateErrors carrying the sentence
// to show.
class ComplianceDashboardRepository
{
public:
    // The only page of the risk list anyone asks for.
    static constexpr int kRiskPageSize = 20;
    static constexpr int kRiskPageOffset = 0;

    virtual ~ComplianceDashboardRepository() = default;

    virtual QCoro::Task<ComplianceDashboardOverview> getOverview(std::optional<QString> depotId,
                                                                 platform::DateTime periodStart,
                                                                 platform::DateTime periodEnd)
        = 0;
    // Severity, category and status filters always go as null.
    virtual QCoro::Task<ComplianceRiskListPage>
    listRiskItems(std::optional<QString> depotId, int limit, int offset,
                  platform::DateTime periodStart, platform::DateTime periodEnd)
        = 0;
    virtual QCoro::Task<QList<ComplianceTrendPoint>>
    getTrends(QString granularity, platform::DateTime periodStart, platform::DateTime periodEnd)
        = 0;
    virtual QCoro::Task<> acknowledgeRisk(QString riskId, std::optional<QString> notes) = 0;
    virtual QCoro::Task<> dismissRisk(QString riskId, QString reason) = 0;
    virtual QCoro::Task<ComplianceDashboardSettings> getSettings() = 0;
    // Only these five settings can change; weights, thresholds and the snapshot frequency stay.
    virtual QCoro::Task<ComplianceDashboardSettings>
    updateSettings(int idleVehicleDays, int incidentInvestigationTargetDays,
                   bool pmiWarningAffectsScore, bool showLowSeverityRisks,
                   bool driverNotesAggregateEnabled)
        = 0;
};
