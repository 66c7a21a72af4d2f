#pragma once

#include <optional>

#include "reports/report_models.h"
#include "screens/office/reports/office_report_page.h"

// Driver hours ("/office/reports/hours"): the period's scheduled, net and variance time and
// every driver with each shift, as a table on desktop pages and a list on narrow ones; the
// weekly download card on top works whatever the period; CSV, PDF and print.
class OfficeHoursReportScreen final : public OfficeReportPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeHoursReportScreen)

public:
    explicit OfficeHoursReportScreen(QWidget *parent = nullptr);
    OfficeHoursReportScreen(Options options, QWidget *parent);
    ~OfficeHoursReportScreen() override;

    const std::optional<DriverHoursReport> &shownReport() const { return m_report; }

protected:
    QCoro::Task<> loadPeriod(ReportDateRange period, platform::Generation::Ticket ticket) override;

private:
    QWidget *reportView();
    QWidget *hoursTable() const;
    QList<OfficeReportDataRow::Options> hoursRows() const;

    std::optional<DriverHoursReport> m_report;
    OfficeReportArea *m_area = nullptr;
};
