/*
 * Puts the vehicle mileage page on the shared report page. The constructor registers one area and
 * starts the page; the base then calls loadPeriod with each period it resolves, and loadArea gets
 * m_report and the service call whose result belongs there. The view is built from that stored
 * report as an export bar, tiles per vehicle and a list of readings, with a coloured chip on
 * flagged ones. Building it needs both a loaded report and the company clock, so it has to follow
 * a load.
 */
#include "screens/office/reports/office_mileage_report_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "reports/office_report_presentation.h"
#include "reports/report_csv_exporters.h"
#include "reports/report_service.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_reports/report_export_bar.h"
#include "widgets/office_style.h"

namespace office_mileage_report_screen_detail {

// Text and border take the same colour from flagColor. The chip has no parent yet; it is handed on
// as the trailing widget of its row.
QLabel *mileageFlagChip(MileageFlag flag)
{
    const QColor color = OfficeMileageReportScreen::flagColor(flag);
    auto *chip = new QLabel(MileageReportPresentation::flagLabel(flag));
    chip->setObjectName(QStringLiteral("mileageFlagChip"));
    OfficeFonts::apply(chip, AppType::caption, AppWeight::semiBold, color);
    chip->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 8px; "
                                       "padding: 2px 8px; }")
                            .arg(AppPalette::css(color)));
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
    m_area = addArea({.name = QStringLiteral("mileageReportArea"),
                      .loadingText = QStringLiteral("Loading mileage..."),
                      .failurePrefix = QStringLiteral("Unable to load mileage: "),
                      .report = [this] { return reportView(); }});
    // Comes last, because the loads it leads to pass m_area on, and it belongs here rather than in
    // the base constructor, from which a virtual call would not reach this class's loadPeriod.
    start();
}

OfficeMileageReportScreen::~OfficeMileageReportScreen() = default;

QColor OfficeMileageReportScreen::flagColor(MileageFlag flag)
{
    // Without a default, the compiler can warn when a new flag has no case. None leaves the switch
    // for the neutral slate.
    switch (flag) {
    case MileageFlag::backwards:
        return AppPalette::red;
    case MileageFlag::missing:
        return AppPalette::amber;
    case MileageFlag::suspicious:
        return AppPalette::red;
    case MileageFlag::none:
        break;
    }
    return AppPalette::slate;
}

QCoro::Task<> OfficeMileageReportScreen::loadPeriod(ReportDateRange period,
                                                    platform::Generation::Ticket ticket)
{
    // This is a plain function returning loadArea's task, so its parameters are gone while that
    // task may still be running; the period is therefore captured by value.
    return loadArea(m_area, ticket, m_report, [period](const ReportService &service) {
        return service.mileageReport(period);
    });
}

QWidget *OfficeMileageReportScreen::reportView()
{
    // Dereferenced unchecked: m_report has to be filled before this runs.
    const MileageReport &report = *m_report;
    // The CSV text is made now, along with the view, and no PDF builder is passed, so the bar gets
    // no PDF or print action.
    QList<QWidget *> parts{
        makeReportExportBar(ReportCsvExporters::mileage(report), QStringLiteral("mileage"))};
    if (!report.vehicleSummaries.isEmpty()) {
        QList<QPair<QString, QString>> figures;
        for (const MileageVehicleSummary &vehicle : report.vehicleSummaries)
            figures.append({vehicle.registration,
                            QString::number(vehicle.readingCount) + QStringLiteral(" readings")});
        parts.append(makeKpiTiles(QStringLiteral("mileageVehicleTiles"), figures, 180,
                                  QStringLiteral("local_shipping")));
    }
    // A copy, so the row builder below carries its own clock. The local name hides the method,
    // hence this->.
    const CompanyClock clock = *this->clock();
    parts.append(m_area->entries(
        {.none = report.rows.isEmpty(),
         .emptyIcon = QStringLiteral("speed"),
         .emptyText = QStringLiteral("No mileage readings for this period."),
         .rows =
             [&report, clock] {
                 // The report is captured by reference and lives in m_report, so the builder may
                 // run only while that report is still in place. A reading without a flag gets a
                 // null trailing widget, not an empty chip.
                 QList<OfficeReportDataRow::Options> rows;
                 for (const MileageReportRow &row : report.rows)
                     rows.append({.title = MileageReportPresentation::rowTitle(row),
                                  .subtitle = MileageReportPresentation::rowSubtitle(row, clock),
                                  .trailing = row.flag == MileageFlag::none
                                      ? nullptr
                                      : omrsd::mileageFlagChip(row.flag)});
                 return rows;
             },
         .rowName = QStringLiteral("mileageRow"),
         .listName = QStringLiteral("mileageRows")}));
    return OfficeReportArea::stack(QStringLiteral("mileageReport"), parts);
}
