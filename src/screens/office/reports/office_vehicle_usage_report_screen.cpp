/*
 * Presents the vehicle usage sessions of the chosen period as an export bar, four figures and one
 * row per session. The constructor registers a single area and starts the page; loadPeriod then
 * gives that area the query to run and m_report to keep the result in, and the area turns the
 * result into widgets through reportView. Since reportView reads m_report unchecked, a report has
 * to be there before it is called.
 */
#include "screens/office/reports/office_vehicle_usage_report_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "reports/office_report_presentation.h"
#include "reports/report_csv_exporters.h"
#include "reports/report_service.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_reports/report_export_bar.h"
#include "widgets/office_style.h"

OfficeVehicleUsageReportScreen::OfficeVehicleUsageReportScreen(QWidget *parent)
    : OfficeVehicleUsageReportScreen(Options{}, parent)
{ }

OfficeVehicleUsageReportScreen::OfficeVehicleUsageReportScreen(Options options, QWidget *parent)
    : OfficeReportPage(
        std::move(options),
        Texts{.title = QStringLiteral("Vehicle usage report"),
              .subtitle = QStringLiteral("Shift vehicle usage sessions for the selected period.")},
        parent)
{
    setObjectName(QStringLiteral("officeVehicleUsageReportScreen"));
    m_area = addArea({.name = QStringLiteral("vehicleUsageReportArea"),
                      .loadingText = QStringLiteral("Loading vehicle usage..."),
                      .failurePrefix = QStringLiteral("Unable to load vehicle usage: "),
                      .report = [this] { return reportView(); }});
    // m_area is set before this call because a load begun from here passes it on to loadArea.
    start();
}

OfficeVehicleUsageReportScreen::~OfficeVehicleUsageReportScreen() = default;

QCoro::Task<> OfficeVehicleUsageReportScreen::loadPeriod(ReportDateRange period,
                                                         platform::Generation::Ticket ticket)
{
    // This function is no coroutine itself but returns loadArea's task, so the lambda copies the
    // period: the parameter is gone once the function returns.
    return loadArea(m_area, ticket, m_report, [period](const ReportService &service) {
        return service.vehicleUsageReport(period);
    });
}

QWidget *OfficeVehicleUsageReportScreen::reportView()
{
    // Dereferencing an empty optional is undefined, so this must not run before a load has filled
    // m_report.
    const VehicleUsageReport &report = *m_report;
    const VehicleUsageReportSummary &summary = report.summary;
    // The callback refers to the report inside m_report rather than to a copy, so it may run only
    // while that report is still in place.
    const auto rows = [&report] {
        QList<OfficeReportDataRow::Options> rows;
        for (const VehicleUsageReportRow &row : report.rows) {
            // The label starts without a parent and is handed over as the row's trailing widget.
            auto *duration = new QLabel(VehicleUsageReportPresentation::durationText(row.usage));
            duration->setObjectName(QStringLiteral("usageDurationText"));
            OfficeFonts::apply(duration, AppType::body, AppWeight::bold, AppPalette::ink);
            rows.append({.title = row.usage.vehicleRegistrationSnapshot,
                         .subtitle = VehicleUsageReportPresentation::rowSubtitle(row),
                         .trailing = duration});
        }
        return rows;
    };
    return OfficeReportArea::stack(
        QStringLiteral("vehicleUsageReport"),
        {makeReportExportBar(ReportCsvExporters::vehicleUsage(report),
                             QStringLiteral("vehicle-usage")),
         makeKpiTiles(QStringLiteral("vehicleUsageKpiTiles"),
                      {{QStringLiteral("Sessions"), QString::number(summary.sessions)},
                       {QStringLiteral("Active"), QString::number(summary.active)},
                       {QStringLiteral("Completed"), QString::number(summary.completed)},
                       {QStringLiteral("Vehicles"), QString::number(summary.vehicles)}}),
         m_area->entries({.none = report.rows.isEmpty(),
                          .emptyIcon = QStringLiteral("local_shipping"),
                          .emptyText = QStringLiteral("No usage rows for this period."),
                          .rows = rows,
                          .rowName = QStringLiteral("vehicleUsageRow"),
                          .listName = QStringLiteral("vehicleUsageRows")})});
}
