#include "screens/office/reports/office_vehicle_usage_report_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/office_dashboard_layout.h"
#include "backend/user_facing_error.h"
#include "reports/office_report_presentation.h"
#include "reports/report_csv_exporters.h"
#include "reports/report_service.h"
#include "widgets/async_state_card.h"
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
    m_area = makeSlot(QStringLiteral("vehicleUsageReportArea"));
    bodyLayout()->addWidget(m_area);
    fillSlot(m_area,
             new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                QStringLiteral("Loading vehicle usage..."), true));
    start();
}

OfficeVehicleUsageReportScreen::~OfficeVehicleUsageReportScreen() = default;

QCoro::Task<> OfficeVehicleUsageReportScreen::loadPeriod(ReportDateRange period,
                                                         platform::Generation::Ticket ticket)
{
    fillSlot(m_area,
             new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                QStringLiteral("Loading vehicle usage..."), true));
    const std::shared_ptr<ReportService> service = sharedReportService();
    try {
        const VehicleUsageReport report = co_await service->vehicleUsageReport(period);
        if (!ticket.isCurrent())
            co_return;
        showReport(report);
    } catch (const std::exception &error) {
        if (!ticket.isCurrent())
            co_return;
        m_report.reset();
        fillSlot(m_area,
                 new AsyncStateCard(QStringLiteral("error_outline"),
                                    QStringLiteral("Unable to load vehicle usage: ")
                                        + UserFacingError::displayText(error)));
        Q_EMIT contentShown();
    }
}

void OfficeVehicleUsageReportScreen::showReport(const VehicleUsageReport &report)
{
    m_report = report;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("vehicleUsageReport"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(makeReportExportBar(ReportCsvExporters::vehicleUsage(report),
                                          QStringLiteral("vehicle-usage")));
    const VehicleUsageReportSummary &summary = report.summary;
    layout->addWidget(
        makeKpiTiles(QStringLiteral("vehicleUsageKpiTiles"),
                     {{QStringLiteral("Sessions"), QString::number(summary.sessions)},
                      {QStringLiteral("Active"), QString::number(summary.active)},
                      {QStringLiteral("Completed"), QString::number(summary.completed)},
                      {QStringLiteral("Vehicles"), QString::number(summary.vehicles)}}));
    if (report.rows.isEmpty()) {
        layout->addWidget(new AsyncStateCard(QStringLiteral("local_shipping"),
                                             QStringLiteral("No usage rows for this period.")));
    } else {
        const int windowWidth = window() != nullptr ? window()->width() : width();
        QList<QWidget *> rows;
        for (const VehicleUsageReportRow &row : report.rows) {
            auto *duration = new QLabel(VehicleUsageReportPresentation::durationText(row.usage));
            duration->setObjectName(QStringLiteral("usageDurationText"));
            OfficeFonts::apply(duration, 14, QFont::Bold, OfficePalette::ink);
            OfficeReportDataRow::Options options;
            options.title = row.usage.vehicleRegistrationSnapshot;
            options.subtitle = VehicleUsageReportPresentation::rowSubtitle(row);
            options.trailing = duration;
            options.compact = OfficeDashboardLayout::isPhoneLayout(windowWidth);
            auto *view = new OfficeReportDataRow(std::move(options));
            view->setObjectName(QStringLiteral("vehicleUsageRow"));
            rows.append(view);
        }
        auto *list = new OfficeReportListSurface(rows);
        list->setObjectName(QStringLiteral("vehicleUsageRows"));
        layout->addWidget(list);
    }
    fillSlot(m_area, content);
    Q_EMIT contentShown();
}
