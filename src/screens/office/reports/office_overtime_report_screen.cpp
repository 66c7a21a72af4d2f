/*
 * Lists overtime requests in two groups and lets the waiting ones be reviewed. A load reads both
 * groups one after the other into a single Snapshot, so the view is drawn from one stored result.
 * The same list and row builders serve both groups, with a flag deciding between a review action
 * and a plain status word. A review is handed to the base page, which opens the dialog, sends the
 * decision and reloads, and so brings a fresh snapshot back here.
 */
#include "screens/office/reports/office_overtime_report_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/office_dashboard_layout.h"
#include "reports/office_report_presentation.h"
#include "reports/report_service.h"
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
    m_area = addArea({.name = QStringLiteral("overtimeRequestArea"),
                      .loadingText = QStringLiteral("Loading overtime requests..."),
                      .failurePrefix = QStringLiteral("Unable to load overtime: "),
                      .report = [this] { return snapshotView(); }});
    // Last in the constructor, since the loads it sets off use m_area.
    start();
}

OfficeOvertimeReportScreen::~OfficeOvertimeReportScreen() = default;

QCoro::Task<> OfficeOvertimeReportScreen::loadPeriod(ReportDateRange period,
                                                     platform::Generation::Ticket ticket)
{
    // Period and ticket are copied into the lambda because this function returns the task at once
    // and its parameters end with it. The ticket goes to loadArea and to the read, so the read can
    // notice by itself that it is out of date.
    return loadArea(m_area, ticket, m_snapshot, [period, ticket](const ReportService &service) {
        return readSnapshot(service, period, ticket);
    });
}

// Static, so the screen may be closed between the two reads without harm to this coroutine. It
// holds the service only by reference, so the caller has to keep the service alive until the task
// ends.
QCoro::Task<OfficeOvertimeReportScreen::Snapshot>
OfficeOvertimeReportScreen::readSnapshot(const ReportService &service, ReportDateRange period,
                                         platform::Generation::Ticket ticket)
{
    Snapshot snapshot;
    // Takes no period: choosing another one changes only the decided list.
    snapshot.pending = co_await service.pendingOvertimeRows();
    // The snapshot returned here is partial, with decided still empty, and belongs to a load that
    // a newer one has overtaken.
    if (!ticket.isCurrent())
        co_return snapshot;
    const AttendanceReport report = co_await service.attendanceReport(period);
    // Decided requests have no query of their own; they are picked out of the period's whole
    // attendance report.
    snapshot.decided = OvertimeReportPresentation::decidedRows(report.rows);
    co_return snapshot;
}

OfficeReportDataRow::Options OfficeOvertimeReportScreen::requestRow(const AttendanceReportRow &row,
                                                                    bool actionable)
{
    // Both actions below hold this guarded pointer, as they are called long after this function
    // has returned.
    QPointer<OfficeOvertimeReportScreen> self(this);
    OfficeReportDataRow::Options options;
    options.title = row.driverName;
    // The clock is dereferenced unchecked, so rows may be built only after the company has been
    // read.
    options.subtitle = OvertimeReportPresentation::rowSubtitle(row, *clock(), actionable);
    if (actionable) {
        auto *review = new QPushButton(QStringLiteral("Review"));
        review->setObjectName(QStringLiteral("reviewOvertimeButton"));
        // The row is captured by value. A reload replaces m_snapshot, and a reference into its
        // list could dangle before the click.
        connect(review, &QPushButton::clicked, this, [self, row] {
            if (self)
                self->reviewOvertime(row);
        });
        options.trailing = review;
        // A tap on the row itself opens the same review as the button.
        options.onTap = [self, row] {
            if (self)
                self->reviewOvertime(row);
        };
    } else {
        // Green is for approved alone; any other status that gets here is shown in red.
        auto *word = new QLabel(OvertimeReportPresentation::statusWord(row.overtimeStatus));
        word->setObjectName(QStringLiteral("overtimeStatusWord"));
        OfficeFonts::apply(word, AppType::body, AppWeight::bold,
                           row.overtimeStatus == OvertimeStatus::approved ? AppPalette::green
                                                                          : AppPalette::red);
        options.trailing = word;
    }
    return options;
}

QWidget *OfficeOvertimeReportScreen::requests(const QList<AttendanceReportRow> &rows,
                                              bool actionable)
{
    return m_area->entries(
        {.none = rows.isEmpty(),
         .emptyIcon = actionable ? QStringLiteral("task_alt") : QStringLiteral("history"),
         .emptyText = actionable
             ? QStringLiteral("No overtime waiting for approval.")
             : QStringLiteral("No approved or declined overtime in this period."),
         .rows =
             [this, &rows, actionable] {
                 // The list is captured by reference and is part of m_snapshot, so the builder
                 // must run while that snapshot is in place.
                 QList<OfficeReportDataRow::Options> views;
                 for (const AttendanceReportRow &row : rows)
                     views.append(requestRow(row, actionable));
                 return views;
             },
         .listName = actionable ? QStringLiteral("pendingOvertimeList")
                                : QStringLiteral("decidedOvertimeList")});
}

QWidget *OfficeOvertimeReportScreen::snapshotView()
{
    // Requires a loaded snapshot; the optional is not tested.
    const Snapshot &snapshot = *m_snapshot;
    OfficeReportKpiTile::Options tile;
    tile.label = QStringLiteral("Waiting for approval");
    // Counts the waiting requests whatever the period, so it can be above zero while the decided
    // list is empty.
    tile.value = QString::number(snapshot.pending.size());
    tile.icon = QStringLiteral("more_time");
    tile.caption = snapshot.pending.isEmpty()
        ? QStringLiteral("Nothing in the last 90 days")
        : QStringLiteral("Change the paid finish before you approve");
    // The area's form is read at this moment, as the view is built.
    tile.prominent = m_area->form() == OfficeReportArea::Form::wide;
    // The flag passed to requests() sets the groups apart: true gives Review buttons, false gives
    // status words.
    return OfficeReportArea::stack(
        QStringLiteral("overtimeSnapshot"),
        {new OfficeReportKpiTile(std::move(tile)),
         oorsd::overtimeHeading(QStringLiteral("Needs approval")), requests(snapshot.pending, true),
         oorsd::overtimeHeading(QStringLiteral("Decided in this period")),
         requests(snapshot.decided, false)});
}
