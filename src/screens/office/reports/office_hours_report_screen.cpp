/*
 * Shows the period's driver hours as tiles above either a table or a list, both drawn from the
 * same m_report. loadPeriod fills that report through loadArea; the area then calls reportView,
 * which offers hoursTable and hoursRows as two forms of the same entries. The table puts a driver
 * line above that driver's shift lines, and the list follows the same order. The weekly download
 * card is given only the scope and takes no part in this loading.
 */
#include "screens/office/reports/office_hours_report_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "attendance/hours_calculator.h"
#include "reports/office_report_presentation.h"
#include "reports/pdf_report_builder.h"
#include "reports/report_csv_exporters.h"
#include "reports/report_service.h"
#include "widgets/office_comms_chrome.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_reports/office_weekly_hours_download_card.h"
#include "widgets/office_reports/report_export_bar.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace office_hours_report_screen_detail {

// Makes one cell's label. It has no parent yet; the table cell it is handed to places it.
QLabel *hoursCellText(const QString &text, AppWeight::Weight weight, const QString &objectName,
                      bool elided)
{
    // The first column is cut with an ellipsis on one line, never wrapped.
    QLabel *label = elided ? new OfficeCommsElidedLabel(text) : new QLabel(text);
    label->setObjectName(objectName);
    OfficeFonts::apply(label, 13, weight, AppPalette::ink);
    // With no minimum width and an ignored size hint, the label's text has no say in the column
    // width. The weights alone decide it, so cells line up from one line to the next however long
    // a name is.
    label->setMinimumWidth(0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// One line of the hours table: four cells 3 : 2 : 2 : 2 and a rule along the bottom unless it
// is the table's last line.
QWidget *hoursTableLine(const QStringList &texts, bool driverLine, bool ruled)
{
    // Must match the weights of the header in hoursTable, or the titles drift away from their
    // columns. Of 9 parts the name takes 3, a third of the width, and the other columns 2 each.
    const int weights[] = {3, 2, 2, 2};
    const char *names[]
        = {"hoursNameCell", "hoursScheduledCell", "hoursActualCell", "hoursNetCell"};
    QList<OfficeReportTableCell *> cells;
    for (int column = 0; column < 4; ++column) {
        // Bold marks the driver's name and net total; shift lines stay regular throughout.
        const bool bold = driverLine && (column == 0 || column == 3);
        // value() yields an empty string for a missing column, where at() would require the index
        // to exist, so a short list leaves blank cells.
        QLabel *text
            = hoursCellText(texts.value(column), bold ? AppWeight::bold : AppWeight::regular,
                            QString::fromLatin1(names[column]), column == 0);
        cells.append(new OfficeReportTableCell(weights[column], text));
    }
    auto *line = new OfficeReportTableRow(cells, {});
    line->setObjectName(driverLine ? QStringLiteral("hoursDriverLine")
                                   : QStringLiteral("hoursShiftLine"));
    line->setProperty("ruled", ruled);
    line->layout()->setContentsMargins(AppSpacing::md, AppSpacing::sm, AppSpacing::md,
                                       AppSpacing::sm);
    // The rule is bound to the line's object name because a bare border declaration would also
    // reach the labels inside it. For a driver line the selector becomes #hoursDriverLine, so the
    // name has to be set before this point.
    if (ruled)
        line->setStyleSheet(
            AppTheme::sheet(QStringLiteral("#%1 { border-bottom: 1px solid {borderBlue}; }"))
                .arg(line->objectName()));
    return line;
}

} // namespace office_hours_report_screen_detail

namespace ohrsd = office_hours_report_screen_detail;

OfficeHoursReportScreen::OfficeHoursReportScreen(QWidget *parent)
    : OfficeHoursReportScreen(Options{}, parent)
{ }

OfficeHoursReportScreen::OfficeHoursReportScreen(Options options, QWidget *parent)
    : OfficeReportPage(
        OfficeReportPage::Options(options),
        Texts{.title = QStringLiteral("Driver hours report"),
              .subtitle = QStringLiteral("Individual attendance records for each driver, derived "
                                         "from clock-in and clock-out."),
              .periodLoading = QStringLiteral("Loading report period...")},
        parent)
{
    setObjectName(QStringLiteral("officeHoursReportScreen"));
    // Independent of the period: it sits above the period bar.
    OfficeWeeklyHoursDownloadCard::Options card;
    // The scope is still intact here because the base class was given a copy of the options.
    // Moving them into the base would leave this read with a moved-from value.
    card.scope = options.scope;
    insertAbovePeriod(new OfficeWeeklyHoursDownloadCard(std::move(card), nullptr));
    m_area = addArea({.name = QStringLiteral("hoursReportArea"),
                      .loadingText = QStringLiteral("Loading hours..."),
                      .failurePrefix = QStringLiteral("Unable to load hours: "),
                      .report = [this] { return reportView(); }});
    // Comes last, once m_area is set, since loadPeriod hands that area to loadArea.
    start();
}

OfficeHoursReportScreen::~OfficeHoursReportScreen() = default;

QCoro::Task<> OfficeHoursReportScreen::loadPeriod(ReportDateRange period,
                                                  platform::Generation::Ticket ticket)
{
    // Only the period shapes this query; the page has no filters to pass along.
    return loadArea(m_area, ticket, m_report,
                    [period](const ReportService &service) { return service.hoursReport(period); });
}

QWidget *OfficeHoursReportScreen::reportView()
{
    // Needs a loaded report, as do hoursTable and hoursRows, which dereference m_report in the
    // same way.
    const DriverHoursReport &report = *m_report;
    const DriverHoursSummary &total = report.total;
    return OfficeReportArea::stack(
        QStringLiteral("hoursReport"),
        {new OfficeReportDisclaimer(DriverHoursReport::kDisclaimer),
         makeReportExportBar(ReportCsvExporters::driverHours(report),
                             QStringLiteral("driver-hours"),
                             [clock = *clock(), name = companyName(), report] {
                                 // The lambda holds its own copies, so a PDF requested later
                                 // matches the figures on screen when this view was built, not
                                 // whatever m_report holds by then.
                                 return PdfReportBuilder::driverHoursSummary(clock, name, report);
                             }),
         makeKpiTiles(
             QStringLiteral("hoursKpiTiles"),
             {{QStringLiteral("Scheduled"), HoursCalculator::formatMinutes(total.scheduledMinutes)},
              {QStringLiteral("Net"), HoursCalculator::formatMinutes(total.netMinutes)},
              {QStringLiteral("Variance"), HoursCalculator::formatMinutes(total.varianceMinutes)},
              {QStringLiteral("Completed"), QString::number(total.completedCount)}}),
         m_area->entries({.none = report.rows.isEmpty(),
                          .emptyIcon = QStringLiteral("schedule"),
                          .emptyText = QStringLiteral("No driver hours for this period."),
                          .table = [this] { return hoursTable(); },
                          .rows = [this] { return hoursRows(); },
                          .listName = QStringLiteral("hoursList")})});
}

// Lays all lines in one flat column: a driver, that driver's shifts, then the next driver. The
// margins and spacing are zero because each line brings its own padding and rule.
QWidget *OfficeHoursReportScreen::hoursTable() const
{
    const DriverHoursReport &report = *m_report;
    const CompanyClock &clock = *this->clock();
    auto *table = new QWidget;
    table->setObjectName(QStringLiteral("hoursTable"));
    auto *layout = new QVBoxLayout(table);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new OfficeReportTableHeader({{3, QStringLiteral("Driver / shift")},
                                                   {2, QStringLiteral("Scheduled")},
                                                   {2, QStringLiteral("Actual")},
                                                   {2, QStringLiteral("Net")}}));
    for (qsizetype index = 0; index < report.rows.size(); ++index) {
        const DriverHoursReportRow &row = report.rows.at(index);
        const bool lastDriver = index + 1 == report.rows.size();
        // The actual column stays blank on a driver line, since clock times belong to single
        // shifts. The line loses its rule only if nothing follows it: the last driver with no
        // shifts is unruled, but with two shifts the driver line and the first shift are ruled and
        // the second shift is not.
        layout->addWidget(ohrsd::hoursTableLine(
            {row.driverName, HoursCalculator::formatMinutes(row.summary.scheduledMinutes),
             QString(), HoursCalculator::formatMinutes(row.summary.netMinutes)},
            true, !lastDriver || !row.shifts.isEmpty()));
        for (qsizetype shift = 0; shift < row.shifts.size(); ++shift) {
            const DriverHoursShiftRecord &record = row.shifts.at(shift);
            // True for a single line at most, the final shift of the final driver.
            const bool last = lastDriver && shift + 1 == row.shifts.size();
            layout->addWidget(
                ohrsd::hoursTableLine({clock.formatDayLabel(record.scheduledStart),
                                       HoursReportPresentation::scheduledText(record, clock),
                                       HoursReportPresentation::actualText(record, clock),
                                       HoursCalculator::formatMinutes(record.summary.netMinutes)},
                                      false, !last));
        }
    }
    return new OfficeHubSurfaceCard(table, QMargins(0, 0, 0, 0), false, 20);
}

// Flattens drivers and shifts into one list, so a driver with three shifts gives four rows. A
// driver row ends with the variance, a shift row with its net time. Each call creates new labels
// without a parent, so the result is meant to be built into rows once.
QList<OfficeReportDataRow::Options> OfficeHoursReportScreen::hoursRows() const
{
    const CompanyClock &clock = *this->clock();
    QList<OfficeReportDataRow::Options> rows;
    for (const DriverHoursReportRow &row : m_report->rows) {
        // Shared by the driver row and the shift rows under it, so a tap on a shift also opens the
        // driver. The id is copied, which keeps the handler independent of m_report.
        const auto openDriver
            = [driver = row.driverId] { OfficeNavigation::go(AppRoutes::officeDriver(driver)); };
        auto *variance = new QLabel(HoursCalculator::formatMinutes(row.summary.varianceMinutes));
        variance->setObjectName(QStringLiteral("hoursVarianceText"));
        OfficeFonts::apply(variance, AppType::body, AppWeight::bold, AppPalette::ink);
        rows.append({.title = row.driverName,
                     .subtitle = HoursReportPresentation::driverSubtitle(row),
                     .trailing = variance,
                     .onTap = openDriver});
        for (const DriverHoursShiftRecord &record : row.shifts) {
            auto *net = new QLabel(HoursCalculator::formatMinutes(record.summary.netMinutes));
            OfficeFonts::apply(net, AppType::label, AppWeight::regular, AppPalette::slate);
            rows.append({.title = clock.formatDayLabel(record.scheduledStart),
                         .subtitle = HoursReportPresentation::recordSubtitle(record, clock),
                         .trailing = net,
                         .onTap = openDriver});
        }
    }
    return rows;
}
