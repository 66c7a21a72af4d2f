#include "screens/office/reports/office_overtime_report_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/office_dashboard_layout.h"
#include "backend/user_facing_error.h"
#include "reports/office_report_presentation.h"
#include "reports/report_service.h"
#include "widgets/async_state_card.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_style.h"

namespace office_overtime_report_screen_detail {

QLabel *overtimeHeading(const QString &text)
{
    auto *heading = new QLabel(text);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    OfficeDashboardVisual::applySectionTitle(heading, false);
    return heading;
}

} // namespace office_overtime_report_screen_detail

namespace oorsd = office_overtime_report_screen_detail;

OfficeOvertimeReportScreen::OfficeOvertimeReportScreen(QWidget *parent)
    : OfficeOvertimeReportScreen(Options{}, parent)
{ }

OfficeOvertimeReportScreen::OfficeOvertimeReportScreen(Options options, QWidget *parent)
    : OfficeReportPage(
        std::move(options),
        Texts{.title = QStringLiteral("Overtime requests"),
              .subtitle = QStringLiteral(
                  "Review late clock-outs, change the paid finish if needed, then approve."),
              .periodLoading = QStringLiteral("Loading overtime..."),
              .resolveFailurePrefix = QStringLiteral("Unable to load overtime: ")},
        parent)
{
    setObjectName(QStringLiteral("officeOvertimeReportScreen"));
    m_area = makeSlot(QStringLiteral("overtimeRequestArea"));
    bodyLayout()->addWidget(m_area);
    fillSlot(m_area,
             new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                QStringLiteral("Loading overtime requests..."), true));
    start();
}

OfficeOvertimeReportScreen::~OfficeOvertimeReportScreen() = default;

QCoro::Task<> OfficeOvertimeReportScreen::loadPeriod(ReportDateRange period,
                                                     platform::Generation::Ticket ticket)
{
    fillSlot(m_area,
             new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                QStringLiteral("Loading overtime requests..."), true));
    const std::shared_ptr<ReportService> service = sharedReportService();
    try {
        Snapshot snapshot;
        snapshot.pending = co_await service->pendingOvertimeRows();
        if (!ticket.isCurrent())
            co_return;
        const AttendanceReport report = co_await service->attendanceReport(period);
        if (!ticket.isCurrent())
            co_return;
        snapshot.decided = OvertimeReportPresentation::decidedRows(report.rows);
        showSnapshot(snapshot);
    } catch (const std::exception &error) {
        if (!ticket.isCurrent())
            co_return;
        m_snapshot.reset();
        fillSlot(m_area,
                 new AsyncStateCard(QStringLiteral("error_outline"),
                                    QStringLiteral("Unable to load overtime: ")
                                        + UserFacingError::displayText(error)));
        Q_EMIT contentShown();
    }
}

QWidget *OfficeOvertimeReportScreen::requestRow(const AttendanceReportRow &row, bool actionable)
{
    QPointer<OfficeOvertimeReportScreen> self(this);
    OfficeReportDataRow::Options options;
    options.title = row.driverName;
    options.subtitle = OvertimeReportPresentation::rowSubtitle(row, *clock(), actionable);
    if (actionable) {
        auto *review = new QPushButton(QStringLiteral("Review"));
        review->setObjectName(QStringLiteral("reviewOvertimeButton"));
        connect(review, &QPushButton::clicked, this, [self, row] {
            if (self)
                self->reviewOvertime(row);
        });
        options.trailing = review;
        options.onTap = [self, row] {
            if (self)
                self->reviewOvertime(row);
        };
    } else {
        auto *word = new QLabel(OvertimeReportPresentation::statusWord(row.overtimeStatus));
        word->setObjectName(QStringLiteral("overtimeStatusWord"));
        OfficeFonts::apply(word, 14, QFont::Bold,
                           row.overtimeStatus == OvertimeStatus::approved ? OfficePalette::green
                                                                          : OfficePalette::red);
        options.trailing = word;
    }
    return new OfficeReportDataRow(std::move(options));
}

void OfficeOvertimeReportScreen::showSnapshot(const Snapshot &snapshot)
{
    m_snapshot = snapshot;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("overtimeSnapshot"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    const int windowWidth = window() != nullptr ? window()->width() : width();
    OfficeReportKpiTile::Options tile;
    tile.label = QStringLiteral("Waiting for approval");
    tile.value = QString::number(snapshot.pending.size());
    tile.icon = QStringLiteral("more_time");
    tile.caption = snapshot.pending.isEmpty()
        ? QStringLiteral("Nothing in the last 90 days")
        : QStringLiteral("Change the paid finish before you approve");
    tile.prominent = OfficeDashboardLayout::useDesktopChrome(windowWidth);
    layout->addWidget(new OfficeReportKpiTile(std::move(tile)));

    layout->addWidget(oorsd::overtimeHeading(QStringLiteral("Needs approval")));
    if (snapshot.pending.isEmpty()) {
        layout->addWidget(new AsyncStateCard(QStringLiteral("task_alt"),
                                             QStringLiteral("No overtime waiting for approval.")));
    } else {
        QList<QWidget *> rows;
        for (const AttendanceReportRow &row : snapshot.pending)
            rows.append(requestRow(row, true));
        auto *list = new OfficeReportListSurface(rows);
        list->setObjectName(QStringLiteral("pendingOvertimeList"));
        layout->addWidget(list);
    }
    layout->addWidget(oorsd::overtimeHeading(QStringLiteral("Decided in this period")));
    if (snapshot.decided.isEmpty()) {
        layout->addWidget(
            new AsyncStateCard(QStringLiteral("history"),
                               QStringLiteral("No approved or declined overtime in this period.")));
    } else {
        QList<QWidget *> rows;
        for (const AttendanceReportRow &row : snapshot.decided)
            rows.append(requestRow(row, false));
        auto *list = new OfficeReportListSurface(rows);
        list->setObjectName(QStringLiteral("decidedOvertimeList"));
        layout->addWidget(list);
    }
    fillSlot(m_area, content);
    Q_EMIT contentShown();
}
