#pragma once

#include <QList>
#include <optional>

#include "reports/report_models.h"
#include "screens/office/reports/office_report_page.h"
#include "sites/depot.h"
#include "workplace/app_user.h"

// The attendance report ("/office/reports/attendance"): every expected shift of the period with
// its arrival and completion, filtered by driver, depot and status; per row the driver's page,
// the overtime review and a permanent delete; CSV, PDF and print of what is shown.
class OfficeAttendanceReportScreen final : public OfficeReportPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeAttendanceReportScreen)

public:
    explicit OfficeAttendanceReportScreen(QWidget *parent = nullptr);
    OfficeAttendanceReportScreen(Options options, QWidget *parent);
    ~OfficeAttendanceReportScreen() override;

    const std::optional<AttendanceReport> &shownReport() const { return m_report; }

protected:
    QCoro::Task<> loadPeriod(ReportDateRange period, platform::Generation::Ticket ticket) override;

private:
    QCoro::Task<> loadFilterOptions();
    QCoro::Task<> deleteRow(AttendanceReportRow row);
    void renderFilters() override;
    QWidget *reportView();
    QWidget *attendanceTable();
    QList<OfficeReportDataRow::Options> attendanceRows();
    QWidget *rowActions(const AttendanceReportRow &row, bool withBadge);

    std::optional<FilterOptions> m_filterOptions;
    // The filter bar's reads as the page opens, until the first load waits for them; the depots
    // they brought, until that load takes them for the depots' grace.
    std::optional<QCoro::Task<>> m_filterOptionsLoad;
    std::optional<QList<Depot>> m_openingDepots;
    std::optional<AttendanceReport> m_report;
    OfficeReportArea *m_area = nullptr;
};
