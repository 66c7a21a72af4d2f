#pragma once

#include <QColor>
#include <optional>

#include "reports/report_models.h"
#include "screens/office/reports/office_report_page.h"

// Vehicle mileage ("/office/reports/mileage"): every odometer reading of the period, from checks
// and from the start and end of vehicle use, with the distance from the vehicle's previous
// reading and a flag on missing, backwards or suspicious ones; readings per vehicle; CSV only.
class OfficeMileageReportScreen final : public OfficeReportPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeMileageReportScreen)

public:
    explicit OfficeMileageReportScreen(QWidget *parent = nullptr);
    OfficeMileageReportScreen(Options options, QWidget *parent);
    ~OfficeMileageReportScreen() override;

    const std::optional<MileageReport> &shownReport() const { return m_report; }
    static QColor flagColor(MileageFlag flag);

protected:
    QCoro::Task<> loadPeriod(ReportDateRange period, platform::Generation::Ticket ticket) override;

private:
    QWidget *reportView();

    std::optional<MileageReport> m_report;
    OfficeReportArea *m_area = nullptr;
};
