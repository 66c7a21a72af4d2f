#include "screens/office/reports/office_defect_report_screen.h"

#include <QVBoxLayout>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "checks/check_formatters.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "reports/office_report_presentation.h"
#include "reports/pdf_report_builder.h"
#include "reports/report_csv_exporters.h"
#include "reports/report_service.h"
#include "widgets/async_state_card.h"
#include "widgets/defect_chips.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_reports/report_export_bar.h"
#include "widgets/office_shell_scope.h"

namespace office_defect_report_screen_detail {

const QList<DefectSeverity> kDefectFilterSeverities{DefectSeverity::advisory, DefectSeverity::minor,
                                                    DefectSeverity::major,
                                                    DefectSeverity::critical};

const QList<DefectStatus> kDefectFilterStatuses{
    DefectStatus::open,         DefectStatus::reviewed,   DefectStatus::assigned,
    DefectStatus::acknowledged, DefectStatus::inProgress, DefectStatus::awaitingParts,
    DefectStatus::repaired,     DefectStatus::verified,   DefectStatus::closed};

AsyncStateCard *defectReportLoadingCard()
{
    return new AsyncStateCard(QStringLiteral("hourglass_empty"),
                              QStringLiteral("Loading defects..."), true);
}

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
    m_filterSlot = makeSlot(QStringLiteral("defectFilterSlot"));
    m_area = makeSlot(QStringLiteral("defectReportArea"));
    bodyLayout()->addWidget(m_filterSlot);
    bodyLayout()->addWidget(m_area);
    fillSlot(m_area, odrsd::defectReportLoadingCard());
    platform::runDetached(loadVehicles(), QStringLiteral("defect report vehicles"));
    start();
}

OfficeDefectReportScreen::~OfficeDefectReportScreen() = default;

QCoro::Task<> OfficeDefectReportScreen::loadVehicles()
{
    QPointer<OfficeDefectReportScreen> self(this);
    VehicleService vehicles(scope());
    QList<Vehicle> loaded;
    try {
        loaded = co_await vehicles.getVehicles();
    } catch (const std::exception &) {
        // Without the vehicles the page has no filter bar at all; the report loads unfiltered.
        co_return;
    }
    if (!self)
        co_return;
    m_vehicles = std::move(loaded);
    renderFilters();
}

void OfficeDefectReportScreen::renderFilters()
{
    if (!m_vehicles)
        return;
    QPointer<OfficeDefectReportScreen> self(this);
    QList<OfficeReportFilterDropdown<QString>::Item> vehicles;
    for (const Vehicle &vehicle : *m_vehicles)
        vehicles.append({vehicle.id, vehicle.registration});
    QList<OfficeReportFilterDropdown<DefectSeverity>::Item> severities;
    for (const DefectSeverity severity : odrsd::kDefectFilterSeverities)
        severities.append({severity, DefectFormatters::severityLabel(severity)});
    QList<OfficeReportFilterDropdown<DefectStatus>::Item> statuses;
    for (const DefectStatus status : odrsd::kDefectFilterStatuses)
        statuses.append({status, DefectFormatters::statusLabel(status)});
    const auto change = [self](ReportFilters::Changes changes) {
        if (self)
            self->setFilters(self->m_filters.copyWith(changes));
    };
    QList<QWidget *> fields{
        OfficeReportFilterDropdown<QString>::create(
            QStringLiteral("Vehicle"), QStringLiteral("All vehicles"), m_filters.vehicleId,
            vehicles,
            [change](std::optional<QString> vehicle) {
                change({.vehicleId = vehicle, .clearVehicle = !vehicle});
            }),
        OfficeReportFilterDropdown<DefectSeverity>::create(
            QStringLiteral("Severity"), QStringLiteral("All severities"), m_filters.defectSeverity,
            severities,
            [change](std::optional<DefectSeverity> severity) {
                change({.defectSeverity = severity, .clearDefectSeverity = !severity});
            }),
        OfficeReportFilterDropdown<DefectStatus>::create(
            QStringLiteral("Status"), QStringLiteral("All statuses"), m_filters.defectStatus,
            statuses,
            [change](std::optional<DefectStatus> status) {
                change({.defectStatus = status, .clearDefectStatus = !status});
            }),
    };
    fillSlot(m_filterSlot, new OfficeReportFilterBar(fields));
}

void OfficeDefectReportScreen::setFilters(ReportFilters filters)
{
    m_filters = std::move(filters);
    renderFilters();
    requestReload();
}

QCoro::Task<> OfficeDefectReportScreen::loadPeriod(ReportDateRange period,
                                                   platform::Generation::Ticket ticket)
{
    fillSlot(m_area, odrsd::defectReportLoadingCard());
    const std::shared_ptr<ReportService> service = sharedReportService();
    const ReportFilters filters = m_filters;
    try {
        const DefectReport report = co_await service->defectReport(period, filters);
        if (!ticket.isCurrent())
            co_return;
        showReport(report);
    } catch (const std::exception &error) {
        if (!ticket.isCurrent())
            co_return;
        m_report.reset();
        fillSlot(m_area,
                 new AsyncStateCard(QStringLiteral("error_outline"),
                                    QStringLiteral("Unable to load defects: ")
                                        + UserFacingError::displayText(error)));
        Q_EMIT contentShown();
    }
}

void OfficeDefectReportScreen::showReport(const DefectReport &report)
{
    m_report = report;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("defectReport"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(
        makeReportExportBar(ReportCsvExporters::defects(report), QStringLiteral("defects"),
                            [clock = *clock(), name = companyName(), report] {
                                return PdfReportBuilder::defectSummary(clock, name, report);
                            }));
    const DefectReportSummary &summary = report.summary;
    layout->addWidget(makeKpiTiles(
        QStringLiteral("defectKpiTiles"),
        {{QStringLiteral("Open"), QString::number(summary.open)},
         {QStringLiteral("Critical open"), QString::number(summary.criticalOpen)},
         {QStringLiteral("Raised in period"), QString::number(summary.raisedInPeriod)},
         {QStringLiteral("Resolved in period"), QString::number(summary.resolvedInPeriod)}}));
    if (report.rows.isEmpty()) {
        layout->addWidget(new AsyncStateCard(QStringLiteral("report_problem"),
                                             QStringLiteral("No rows match the current filters.")));
    } else {
        QList<QWidget *> rows;
        for (const DefectReportRow &row : report.rows) {
            OfficeReportDataRow::Options options;
            options.title = row.defect.vehicleRegistrationSnapshot;
            options.subtitle = DefectReportPresentation::rowSubtitle(row);
            options.trailing = new DefectStatusChip(row.defect.status);
            options.onTap
                = [id = row.defect.id] { OfficeNavigation::go(AppRoutes::officeDefect(id)); };
            auto *view = new OfficeReportDataRow(std::move(options));
            view->setObjectName(QStringLiteral("defectReportRow"));
            rows.append(view);
        }
        auto *list = new OfficeReportListSurface(rows);
        list->setObjectName(QStringLiteral("defectReportRows"));
        layout->addWidget(list);
    }
    fillSlot(m_area, content);
    Q_EMIT contentShown();
}
