#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "reports/report_date_range.h"
#include "reports/report_models.h"

// This week's driver hours saved in one go, without choosing a period: the company's week from
// Monday 00:00 to the next Monday, the file named after it, handed to the save dialog. Each call
// makes its own report service; nothing is kept. A closed save dialog throws
// ReportExportCancelled, as every report save does.
class OfficeHoursWeekDownload
{
public:
    explicit OfficeHoursWeekDownload(CompanyScope scope = CompanyScope());

    QCoro::Task<DriverHoursReport> loadThisWeek() const;
    // Both return the saved file's path.
    QCoro::Task<QString> downloadCsv() const;
    QCoro::Task<QString> downloadPdf() const;

    // weekly_driver_hours_<Monday>_to_<Sunday>.<extension>
    static QString fileName(const ReportDateRange &week, const QString &extension);

private:
    CompanyScope m_scope;
};
