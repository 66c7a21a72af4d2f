#pragma once

#include <optional>

#include "reports/report_models.h"
#include "screens/office/reports/office_report_page.h"

// Vehicle usage ("/office/reports/vehicle-usage"): every driver's use of a vehicle within a
// shift in the period, with how long it lasted and the vehicles the shift planned; CSV only.
class OfficeVehicleUsageReportScreen final : public OfficeReportPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeVehicleUsageReportScreen)

public:
    explicit OfficeVehicleUsageReportScreen(QWidget *parent = nullptr);
    OfficeVehicleUsageReportScreen(Options options, QWidget *parent);
    ~OfficeVehicleUsageReportScreen() override;

    const std::optional<VehicleUsageReport> &shownReport() const { return m_report; }

protected:
    QCoro::Task<> loadPeriod(ReportDateRange period, platform::Generation::Ticket ticket) override;

private:
    QWidget *reportView();

    std::optional<VehicleUsageReport> m_report;
    OfficeReportArea *m_area = nullptr;
};
