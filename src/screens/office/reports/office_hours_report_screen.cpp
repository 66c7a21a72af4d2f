#include "screens/office/reports/office_hours_report_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/office_dashboard_layout.h"
#include "attendance/hours_calculator.h"
#include "backend/user_facing_error.h"
#include "reports/office_report_presentation.h"
#include "reports/pdf_report_builder.h"
#include "reports/report_csv_exporters.h"
#include "reports/report_service.h"
#include "widgets/async_state_card.h"
#include "widgets/office_comms_chrome.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_reports/office_weekly_hours_download_card.h"
#include "widgets/office_reports/report_export_bar.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace office_hours_report_screen_detail {

QLabel *hoursCellText(const QString &text, QFont::Weight weight, const QString &objectName,
                      bool elided)
{
    // The first column is cut with an ellipsis on one line, never wrapped.
    QLabel *label = elided ? new OfficeCommsElidedLabel(text) : new QLabel(text);
    label->setObjectName(objectName);
    OfficeFonts::apply(label, 13, weight, OfficePalette::ink);
    label->setMinimumWidth(0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// One line of the hours table: four cells 3 : 2 : 2 : 2 and a rule along the bottom unless it
// is the table's last line.
QWidget *hoursTableLine(const QStringList &texts, bool driverLine, bool ruled)
{
    const int weights[] = {3, 2, 2, 2};
    const char *names[]
        = {"hoursNameCell", "hoursScheduledCell", "hoursActualCell", "hoursNetCell"};
    QList<OfficeReportTableCell *> cells;
    for (int column = 0; column < 4; ++column) {
        const bool bold = driverLine && (column == 0 || column == 3);
        QLabel *text = hoursCellText(texts.value(column), bold ? QFont::Bold : QFont::Normal,
                                     QString::fromLatin1(names[column]), column == 0);
        cells.append(new OfficeReportTableCell(weights[column], text));
    }
    auto *line = new OfficeReportTableRow(cells, {});
    line->setObjectName(driverLine ? QStringLiteral("hoursDriverLine")
                                   : QStringLiteral("hoursShiftLine"));
    line->setProperty("ruled", ruled);
    line->layout()->setContentsMargins(12, 8, 12, 8);
    if (ruled)
        line->setStyleSheet(
            QStringLiteral("#%1 { border-bottom: 1px solid #D6EAF2; }").arg(line->objectName()));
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
    card.scope = options.scope;
    insertAbovePeriod(new OfficeWeeklyHoursDownloadCard(std::move(card), nullptr));
    m_area = makeSlot(QStringLiteral("hoursReportArea"));
    bodyLayout()->addWidget(m_area);
    fillSlot(m_area,
             new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                QStringLiteral("Loading hours..."), true));
    start();
}

OfficeHoursReportScreen::~OfficeHoursReportScreen() = default;

QCoro::Task<> OfficeHoursReportScreen::loadPeriod(ReportDateRange period,
                                                  platform::Generation::Ticket ticket)
{
    fillSlot(m_area,
             new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                QStringLiteral("Loading hours..."), true));
    const std::shared_ptr<ReportService> service = sharedReportService();
    try {
        const DriverHoursReport report = co_await service->hoursReport(period);
        if (!ticket.isCurrent())
            co_return;
        showReport(report);
    } catch (const std::exception &error) {
        if (!ticket.isCurrent())
            co_return;
        m_report.reset();
        fillSlot(m_area,
                 new AsyncStateCard(QStringLiteral("error_outline"),
                                    QStringLiteral("Unable to load hours: ")
                                        + UserFacingError::displayText(error)));
        Q_EMIT contentShown();
    }
}

void OfficeHoursReportScreen::showReport(const DriverHoursReport &report)
{
    m_report = report;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("hoursReport"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(new OfficeReportDisclaimer(DriverHoursReport::kDisclaimer));
    layout->addWidget(
        makeReportExportBar(ReportCsvExporters::driverHours(report), QStringLiteral("driver-hours"),
                            [clock = *clock(), name = companyName(), report] {
                                return PdfReportBuilder::driverHoursSummary(clock, name, report);
                            }));
    const DriverHoursSummary &total = report.total;
    layout->addWidget(makeKpiTiles(
        QStringLiteral("hoursKpiTiles"),
        {{QStringLiteral("Scheduled"), HoursCalculator::formatMinutes(total.scheduledMinutes)},
         {QStringLiteral("Net"), HoursCalculator::formatMinutes(total.netMinutes)},
         {QStringLiteral("Variance"), HoursCalculator::formatMinutes(total.varianceMinutes)},
         {QStringLiteral("Completed"), QString::number(total.completedCount)}}));
    if (report.rows.isEmpty()) {
        layout->addWidget(new AsyncStateCard(QStringLiteral("schedule"),
                                             QStringLiteral("No driver hours for this period.")));
    } else {
        const int windowWidth = window() != nullptr ? window()->width() : width();
        layout->addWidget(OfficeDashboardLayout::useDesktopChrome(windowWidth) ? hoursTable(report)
                                                                               : hoursList(report));
    }
    fillSlot(m_area, content);
    Q_EMIT contentShown();
}

QWidget *OfficeHoursReportScreen::hoursTable(const DriverHoursReport &report) const
{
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
        layout->addWidget(ohrsd::hoursTableLine(
            {row.driverName, HoursCalculator::formatMinutes(row.summary.scheduledMinutes),
             QString(), HoursCalculator::formatMinutes(row.summary.netMinutes)},
            true, !lastDriver || !row.shifts.isEmpty()));
        for (qsizetype shift = 0; shift < row.shifts.size(); ++shift) {
            const DriverHoursShiftRecord &record = row.shifts.at(shift);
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

QWidget *OfficeHoursReportScreen::hoursList(const DriverHoursReport &report) const
{
    const CompanyClock &clock = *this->clock();
    const int windowWidth = window() != nullptr ? window()->width() : width();
    const bool compact = OfficeDashboardLayout::isPhoneLayout(windowWidth);
    QList<QWidget *> rows;
    for (const DriverHoursReportRow &row : report.rows) {
        const auto openDriver
            = [driver = row.driverId] { OfficeNavigation::go(AppRoutes::officeDriver(driver)); };
        auto *variance = new QLabel(HoursCalculator::formatMinutes(row.summary.varianceMinutes));
        variance->setObjectName(QStringLiteral("hoursVarianceText"));
        OfficeFonts::apply(variance, 14, QFont::Bold, OfficePalette::ink);
        OfficeReportDataRow::Options driver;
        driver.title = row.driverName;
        driver.subtitle = HoursReportPresentation::driverSubtitle(row);
        driver.trailing = variance;
        driver.onTap = openDriver;
        driver.compact = compact;
        rows.append(new OfficeReportDataRow(std::move(driver)));
        for (const DriverHoursShiftRecord &record : row.shifts) {
            auto *net = new QLabel(HoursCalculator::formatMinutes(record.summary.netMinutes));
            OfficeFonts::apply(net, 13, QFont::Normal, OfficePalette::slate);
            OfficeReportDataRow::Options shift;
            shift.title = clock.formatDayLabel(record.scheduledStart);
            shift.subtitle = HoursReportPresentation::recordSubtitle(record, clock);
            shift.trailing = net;
            shift.onTap = openDriver;
            shift.compact = compact;
            rows.append(new OfficeReportDataRow(std::move(shift)));
        }
    }
    auto *list = new OfficeReportListSurface(rows);
    list->setObjectName(QStringLiteral("hoursList"));
    return list;
}
