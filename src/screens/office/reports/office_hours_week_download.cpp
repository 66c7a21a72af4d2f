/*
 * Reads the current week's driver hours and hands them to a file exporter as CSV or PDF. Both
 * downloads start with a fresh loadThisWeek, so they follow neither a period chosen on a page nor
 * an earlier download.
 */
#include "screens/office/reports/office_hours_week_download.h"

#include <memory>

#include "reports/csv_builder.h"
#include "reports/pdf_report_builder.h"
#include "reports/report_csv_exporters.h"
#include "reports/report_file_exporter.h"
#include "reports/report_service.h"

OfficeHoursWeekDownload::OfficeHoursWeekDownload(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<DriverHoursReport> OfficeHoursWeekDownload::loadThisWeek() const
{
    const ReportService service(m_scope);
    // The service turns the preset into actual dates first, because the hours query needs a
    // finished range.
    const ReportDateRange week = co_await service.resolvePeriod(ReportPeriodPreset::thisWeek);
    co_return co_await service.hoursReport(week);
}

QCoro::Task<QString> OfficeHoursWeekDownload::downloadCsv() const
{
    const DriverHoursReport report = co_await loadThisWeek();
    QString csv = ReportCsvExporters::driverHoursWeekSummary(report);
    QString name = fileName(report.range, QStringLiteral("csv"));
    const std::unique_ptr<ReportFileExporter> exporter = createReportFileExporter();
    // Awaited here instead of returning the exporter's task directly, so the exporter stays alive
    // until the export ends.
    co_return co_await exporter->exportText(std::move(csv), std::move(name));
}

QCoro::Task<QString> OfficeHoursWeekDownload::downloadPdf() const
{
    const DriverHoursReport report = co_await loadThisWeek();
    // The PDF also needs the clock and the company name, which the report alone does not supply to
    // the builder.
    const ReportService service(m_scope);
    const CompanyClock clock = co_await service.clock();
    const Company company = co_await service.company();
    QByteArray pdf = co_await PdfReportBuilder::driverHoursSummary(clock, company.name, report);
    QString name = fileName(report.range, QStringLiteral("pdf"));
    const std::unique_ptr<ReportFileExporter> exporter = createReportFileExporter();
    co_return co_await exporter->exportBytes(std::move(pdf), std::move(name),
                                             QStringLiteral("application/pdf"));
}

QString OfficeHoursWeekDownload::fileName(const ReportDateRange &week, const QString &extension)
{
    // The name comes from the range stored in the report, so it matches the contents even if the
    // week turns during the download.
    return CsvBuilder::filename(week.filenameSegment(), QStringLiteral("weekly-driver-hours"),
                                extension);
}
