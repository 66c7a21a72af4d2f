/*
 * Shows the period's defects as tiles and tappable rows with a filter bar above them, fed by two
 * independent reads. The constructor sets up the filter slot and the report area, starts the
 * vehicle read on its own and then starts the page. loadPeriod fills m_report through loadArea,
 * and reportView builds its widgets from that. A choice in the filter bar goes to changeFilters,
 * and the next loadPeriod picks it up through filters().
 */
#include "screens/office/reports/office_defect_report_screen.h"

#include <QVBoxLayout>

#include "app/app_routes.h"
#include "checks/check_formatters.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "reports/office_report_presentation.h"
#include "reports/pdf_report_builder.h"
#include "reports/report_csv_exporters.h"
#include "reports/report_service.h"
#include "widgets/defect_chips.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_reports/report_export_bar.h"
#include "widgets/office_shell_scope.h"

namespace office_defect_report_screen_detail {

// The dropdown lists severities in this order, from mildest to gravest. A severity missing here
// could not be chosen as a filter, though its defects would still show under "All severities".
const QList<DefectSeverity> kDefectFilterSeverities{DefectSeverity::advisory, DefectSeverity::minor,
                                                    DefectSeverity::major,
                                                    DefectSeverity::critical};

// Also the order of the status dropdown, from open to closed. A new status has to be added here
// before the page can filter by it.
const QList<DefectStatus> kDefectFilterStatuses{
    DefectStatus::open,         DefectStatus::reviewed,   DefectStatus::assigned,
    DefectStatus::acknowledged, DefectStatus::inProgress, DefectStatus::awaitingParts,
    DefectStatus::repaired,     DefectStatus::verified,   DefectStatus::closed};

} // namespace office_defect_report_screen_detail

namespace odrsd = office_defect_report_screen_detail;

OfficeDefectReportScreen::OfficeDefectReportScreen(QWidget *parent)
    : OfficeDefectReportScreen(Options{}, parent)
{ }

OfficeDefectReportScreen::OfficeDefectReportScreen(Options options, QWidget *parent)
    : OfficeReportPage(
        std::move(options),
        Texts{.title = QStringLiteral("Defect report"),
              .subtitle = QStringLiteral("Open and period activity for fleet defects.")},
        parent)
{
    setObjectName(QStringLiteral("officeDefectReportScreen"));
    addFilterSlot(QStringLiteral("defectFilterSlot"));
    // The area keeps the callback and builds the report through it, so reportView is not called
    // from here. m_area has to be set before start(), because loadPeriod and reportView both use
    // it.
    m_area = addArea({.name = QStringLiteral("defectReportArea"),
                      .loadingText = QStringLiteral("Loading defects..."),
                      .failurePrefix = QStringLiteral("Unable to load defects: "),
                      .report = [this] { return reportView(); }});
    // A constructor cannot wait for a coroutine, so this read runs detached. The report does not
    // depend on it: the filter bar may appear before or after the first rows.
    platform::runDetached(loadVehicles(), QStringLiteral("defect report vehicles"));
    start();
}

OfficeDefectReportScreen::~OfficeDefectReportScreen() = default;

QCoro::Task<> OfficeDefectReportScreen::loadVehicles()
{
    // The page can be closed while the read is pending, and the coroutine then outlives it. The
    // guarded pointer turns null in that case, while the service and the list live in the
    // coroutine's own frame.
    QPointer<OfficeDefectReportScreen> self(this);
    VehicleService vehicles(scope());
    QList<Vehicle> loaded;
    try {
        loaded = co_await vehicles.getVehicles();
    } catch (const std::exception &) {
        // Without the vehicles the page has no filter bar at all; the report loads unfiltered.
        co_return;
    }
    // Has to come before m_vehicles is touched, since that member is gone once the page is.
    if (!self)
        co_return;
    m_vehicles = std::move(loaded);
    renderFilters();
}

// Builds the whole bar anew from filters(), so each dropdown shows the value now in force. It can
// be called at any time and does nothing until the vehicles are in.
void OfficeDefectReportScreen::renderFilters()
{
    // Only a list that was not read stops here. A fleet without vehicles gives an empty list, and
    // the bar is still shown with its severity and status dropdowns.
    if (!m_vehicles)
        return;
    QPointer<OfficeDefectReportScreen> self(this);
    QList<OfficeReportFilterDropdown<DefectSeverity>::Item> severities;
    for (const DefectSeverity severity : odrsd::kDefectFilterSeverities)
        severities.append({severity, DefectFormatters::severityLabel(severity)});
    QList<OfficeReportFilterDropdown<DefectStatus>::Item> statuses;
    for (const DefectStatus status : odrsd::kDefectFilterStatuses)
        statuses.append({status, DefectFormatters::statusLabel(status)});
    showFilters({
        vehicleFilter(*m_vehicles),
        OfficeReportFilterDropdown<DefectSeverity>::create(
            QStringLiteral("Severity"), QStringLiteral("All severities"), filters().defectSeverity,
            severities,
            [self](std::optional<DefectSeverity> severity) {
                // Each dropdown passes its own field alone. Choosing "major" sends that severity
                // with the clear flag false; choosing "All severities" sends no value with the
                // flag true, which tells a cleared filter from one that was simply not mentioned.
                if (self)
                    self->changeFilters(
                        {.defectSeverity = severity, .clearDefectSeverity = !severity});
            }),
        OfficeReportFilterDropdown<DefectStatus>::create(
            QStringLiteral("Status"), QStringLiteral("All statuses"), filters().defectStatus,
            statuses,
            [self](std::optional<DefectStatus> status) {
                if (self)
                    self->changeFilters({.defectStatus = status, .clearDefectStatus = !status});
            }),
    });
}

QCoro::Task<> OfficeDefectReportScreen::loadPeriod(ReportDateRange period,
                                                   platform::Generation::Ticket ticket)
{
    // The filters are copied when the load begins, so a choice made while it runs cannot alter the
    // query under way.
    return loadArea(m_area, ticket, m_report,
                    [period, filters = filters()](const ReportService &service) {
                        return service.defectReport(period, filters);
                    });
}

QWidget *OfficeDefectReportScreen::reportView()
{
    // Needs a loaded report: the optional is dereferenced without a check. The rows lambda below
    // reads through this same reference, and creates its chips only when it is called.
    const DefectReport &report = *m_report;
    const DefectReportSummary &summary = report.summary;
    const auto rows = [&report] {
        QList<OfficeReportDataRow::Options> rows;
        for (const DefectReportRow &row : report.rows)
            rows.append({.title = row.defect.vehicleRegistrationSnapshot,
                         .subtitle = DefectReportPresentation::rowSubtitle(row),
                         .trailing = new DefectStatusChip(row.defect.status),
                         .onTap = [id = row.defect.id] {
                             // The id is copied into the handler, so a tap does not reach back
                             // into the report's rows.
                             OfficeNavigation::go(AppRoutes::officeDefect(id));
                         }});
        return rows;
    };
    return OfficeReportArea::stack(
        QStringLiteral("defectReport"),
        {makeReportExportBar(ReportCsvExporters::defects(report), QStringLiteral("defects"),
                             [clock = *clock(), name = companyName(), report] {
                                 // The report, clock and company name are captured by value, so
                                 // the PDF shows the data this view was built from even if
                                 // m_report has been replaced since. The CSV text, by contrast, is
                                 // made at once with the view.
                                 return PdfReportBuilder::defectSummary(clock, name, report);
                             }),
         makeKpiTiles(
             QStringLiteral("defectKpiTiles"),
             {{QStringLiteral("Open"), QString::number(summary.open)},
              {QStringLiteral("Critical open"), QString::number(summary.criticalOpen)},
              {QStringLiteral("Raised in period"), QString::number(summary.raisedInPeriod)},
              {QStringLiteral("Resolved in period"), QString::number(summary.resolvedInPeriod)}}),
         m_area->entries({.none = report.rows.isEmpty(),
                          .emptyIcon = QStringLiteral("report_problem"),
                          .emptyText = QStringLiteral("No rows match the current filters."),
                          .rows = rows,
                          .rowName = QStringLiteral("defectReportRow"),
                          .listName = QStringLiteral("defectReportRows")})});
}
