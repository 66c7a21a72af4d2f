#pragma once

#include <memory>
#include <optional>

#include "reports/report_service.h"
#include "screens/office/reports/office_report_page.h"

// The reports hub ("/office/reports"): every report's headline figure for the chosen period,
// each tile leading to its report, then the management insights and the payroll disclaimer.
class OfficeReportsScreen final : public OfficeReportPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeReportsScreen)

public:
    explicit OfficeReportsScreen(QWidget *parent = nullptr);
    OfficeReportsScreen(Options options, QWidget *parent);
    ~OfficeReportsScreen() override;

    const std::optional<ReportsHubSnapshot> &shownSnapshot() const { return m_snapshot; }

protected:
    QCoro::Task<> loadPeriod(ReportDateRange period, platform::Generation::Ticket ticket) override;
    void opening() override;

private:
    QWidget *snapshotView();

    OfficeReportArea *m_area = nullptr;
    std::optional<ReportsHubSnapshot> m_snapshot;
    // The period-free reads started as the page opened, for its first load only.
    std::shared_ptr<ReportService::HubOpening> m_opening;
};
