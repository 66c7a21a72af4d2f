#pragma once

#include <QList>
#include <optional>

#include "fleet/vehicle.h"
#include "reports/report_models.h"
#include "screens/office/reports/office_report_page.h"

// The defect report ("/office/reports/defects"): open defects and the period's activity, with
// their age and status, filtered by vehicle, severity and status; a row opens its defect; CSV,
// PDF and print.
class OfficeDefectReportScreen final : public OfficeReportPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDefectReportScreen)

public:
    explicit OfficeDefectReportScreen(QWidget *parent = nullptr);
    OfficeDefectReportScreen(Options options, QWidget *parent);
    ~OfficeDefectReportScreen() override;

    const std::optional<DefectReport> &shownReport() const { return m_report; }

protected:
    QCoro::Task<> loadPeriod(ReportDateRange period, platform::Generation::Ticket ticket) override;

private:
    QCoro::Task<> loadVehicles();
    void renderFilters() override;
    QWidget *reportView();

    // The filter bar, severity and status included, waits for these.
    std::optional<QList<Vehicle>> m_vehicles;
    std::optional<DefectReport> m_report;
    OfficeReportArea *m_area = nullptr;
};
