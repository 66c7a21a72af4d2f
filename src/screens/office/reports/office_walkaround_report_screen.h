#pragma once

#include <QList>
#include <optional>

#include "fleet/vehicle.h"
#include "reports/report_models.h"
#include "screens/office/reports/office_report_page.h"
#include "sites/depot.h"
#include "workplace/app_user.h"

// Walkaround compliance ("/office/reports/walkaround"): the checks that vehicle use made due
// against those submitted, filtered by driver, depot, vehicle and state; a submitted check opens
// its page, and any entry can be left out of compliance reports; CSV, PDF and print.
class OfficeWalkaroundReportScreen final : public OfficeReportPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeWalkaroundReportScreen)

public:
    explicit OfficeWalkaroundReportScreen(QWidget *parent = nullptr);
    OfficeWalkaroundReportScreen(Options options, QWidget *parent);
    ~OfficeWalkaroundReportScreen() override;

    const std::optional<WalkaroundComplianceReport> &shownReport() const { return m_report; }

protected:
    QCoro::Task<> loadPeriod(ReportDateRange period, platform::Generation::Ticket ticket) override;

private:
    QCoro::Task<> loadFilterOptions();
    QCoro::Task<> confirmHide(WalkaroundComplianceRow row);
    void renderFilters() override;
    QWidget *reportView();
    OfficeReportDataRow::Options rowView(const WalkaroundComplianceRow &row);

    std::optional<FilterOptions> m_filterOptions;
    std::optional<WalkaroundComplianceReport> m_report;
    OfficeReportArea *m_area = nullptr;
};
