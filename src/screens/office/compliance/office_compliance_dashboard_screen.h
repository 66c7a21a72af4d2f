#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/compliance_score.h"
#include "documents/office_compliance_presentation.h"
#include "platform/async/generation.h"
#include "platform/time/date_time.h"

class ComplianceDashboardService;
class CompanyService;
class QComboBox;
class QPushButton;
class QVBoxLayout;

// "/office/compliance": the company-wide compliance score for a period in one of ten views,
// the open risks with their actions and the weekly trend. Only the newest load is shown.
class OfficeComplianceDashboardScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeComplianceDashboardScreen)

public:
    struct Options
    {
        // The moment a load computes its period from; the device clock when empty.
        std::function<platform::DateTime()> now;
    };

    explicit OfficeComplianceDashboardScreen(QWidget *parent = nullptr);
    OfficeComplianceDashboardScreen(Options options, QWidget *parent = nullptr);
    ~OfficeComplianceDashboardScreen() override;

    bool isLoading() const { return m_loading; }
    OfficeComplianceView selectedView() const { return m_view; }
    CompliancePeriodPreset selectedPeriod() const { return m_period; }

    // Starts a new load, which replaces the one shown.
    void _reload();

Q_SIGNALS:
    void loadSettled();

private:
    struct ComplianceData
    {
        ComplianceDashboardOverview overview;
        ComplianceRiskListPage risks;
        QList<ComplianceTrendPoint> trends;
    };

    QCoro::Task<> load(platform::Generation::Ticket ticket, CompliancePeriodPreset period);
    QCoro::Task<> riskAction(QString riskId, bool acknowledge);
    void selectView(OfficeComplianceView view);
    void render();
    QWidget *overviewPanel(const ComplianceData &data);
    QWidget *categoryPanel(const ComplianceData &data, ComplianceCategoryKey key);
    QWidget *riskList(const ComplianceData &data);
    QWidget *trendList(const ComplianceData &data);

    Options m_options;
    std::shared_ptr<ComplianceDashboardService> m_service;
    std::shared_ptr<CompanyService> m_companies;
    OfficeComplianceView m_view = OfficeComplianceView::overview;
    CompliancePeriodPreset m_period = CompliancePeriodPreset::last30Days;
    platform::Generation m_loads;
    bool m_loading = true;
    std::optional<ComplianceData> m_data;
    std::optional<QString> m_failure;
    QComboBox *m_periodCombo = nullptr;
    QList<QPushButton *> m_viewChips;
    QVBoxLayout *m_contentLayout = nullptr;
};
