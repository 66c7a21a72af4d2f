#include "screens/office/reports/office_mileage_report_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "backend/user_facing_error.h"
#include "reports/office_report_presentation.h"
#include "reports/report_csv_exporters.h"
#include "reports/report_service.h"
#include "widgets/async_state_card.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_reports/report_export_bar.h"
#include "widgets/office_style.h"

namespace office_mileage_report_screen_detail {

QLabel *mileageFlagChip(MileageFlag flag)
{
    const QColor color = OfficeMileageReportScreen::flagColor(flag);
    auto *chip = new QLabel(MileageReportPresentation::flagLabel(flag));
    chip->setObjectName(QStringLiteral("mileageFlagChip"));
    OfficeFonts::apply(chip, 12, QFont::DemiBold, color);
    chip->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 8px; "
                                       "padding: 2px 8px; }")
                            .arg(OfficePalette::css(color)));
    return chip;
}

} // namespace office_mileage_report_screen_detail

namespace omrsd = office_mileage_report_screen_detail;

OfficeMileageReportScreen::OfficeMileageReportScreen(QWidget *parent)
    : OfficeMileageReportScreen(Options{}, parent)
{ }

OfficeMileageReportScreen::OfficeMileageReportScreen(Options options, QWidget *parent)
    : OfficeReportPage(
        std::move(options),
        Texts{.title = QStringLiteral("Vehicle mileage report"),
              .subtitle = QStringLiteral("Mileage readings captured during the selected period.")},
        parent)
{
    setObjectName(QStringLiteral("officeMileageReportScreen"));
    m_area = makeSlot(QStringLiteral("mileageReportArea"));
    bodyLayout()->addWidget(m_area);
    fillSlot(m_area,
             new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                QStringLiteral("Loading mileage..."), true));
    start();
}

OfficeMileageReportScreen::~OfficeMileageReportScreen() = default;

QColor OfficeMileageReportScreen::flagColor(MileageFlag flag)
{
    switch (flag) {
    case MileageFlag::backwards:
        return OfficePalette::red;
    case MileageFlag::missing:
        return QColor(0xF5, 0x9E, 0x0B);
    case MileageFlag::suspicious:
        return QColor(0xDC, 0x26, 0x26);
    case MileageFlag::none:
        break;
    }
    return OfficePalette::slate;
}

QCoro::Task<> OfficeMileageReportScreen::loadPeriod(ReportDateRange period,
                                                    platform::Generation::Ticket ticket)
{
    fillSlot(m_area,
             new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                QStringLiteral("Loading mileage..."), true));
    const std::shared_ptr<ReportService> service = sharedReportService();
    try {
        const MileageReport report = co_await service->mileageReport(period);
        if (!ticket.isCurrent())
            co_return;
        showReport(report);
    } catch (const std::exception &error) {
        if (!ticket.isCurrent())
            co_return;
        m_report.reset();
        fillSlot(m_area,
                 new AsyncStateCard(QStringLiteral("error_outline"),
                                    QStringLiteral("Unable to load mileage: ")
                                        + UserFacingError::displayText(error)));
        Q_EMIT contentShown();
    }
}

void OfficeMileageReportScreen::showReport(const MileageReport &report)
{
    m_report = report;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("mileageReport"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(
        makeReportExportBar(ReportCsvExporters::mileage(report), QStringLiteral("mileage")));
    if (!report.vehicleSummaries.isEmpty()) {
        QList<QPair<QString, QString>> figures;
        for (const MileageVehicleSummary &vehicle : report.vehicleSummaries)
            figures.append({vehicle.registration,
                            QString::number(vehicle.readingCount) + QStringLiteral(" readings")});
        layout->addWidget(makeKpiTiles(QStringLiteral("mileageVehicleTiles"), figures, 180,
                                       QStringLiteral("local_shipping")));
    }
    if (report.rows.isEmpty()) {
        layout->addWidget(new AsyncStateCard(
            QStringLiteral("speed"), QStringLiteral("No mileage readings for this period.")));
    } else {
        QList<QWidget *> rows;
        for (const MileageReportRow &row : report.rows) {
            OfficeReportDataRow::Options options;
            options.title = MileageReportPresentation::rowTitle(row);
            options.subtitle = MileageReportPresentation::rowSubtitle(row, *clock());
            if (row.flag != MileageFlag::none)
                options.trailing = omrsd::mileageFlagChip(row.flag);
            auto *view = new OfficeReportDataRow(std::move(options));
            view->setObjectName(QStringLiteral("mileageRow"));
            rows.append(view);
        }
        auto *list = new OfficeReportListSurface(rows);
        list->setObjectName(QStringLiteral("mileageRows"));
        layout->addWidget(list);
    }
    fillSlot(m_area, content);
    Q_EMIT contentShown();
}
