/*
 * Builds the attendance report page: filter bar, export bar, totals, overtime banner, and the rows
 * as a table or a list. The constructor begins reading drivers and depots before it calls start(),
 * and the first loadPeriod waits for those reads so that the report can reuse the depots. The
 * loaded report is kept in m_report, from which reportView and the row builders draw, so they may
 * run only after a load has succeeded. Deleting a row is a detached coroutine that ends in a
 * reload. Coroutines here check a QPointer to the page before touching it after a wait.
 */
#include "screens/office/reports/office_attendance_report_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/app_routes.h"
#include "attendance/hours_calculator.h"
#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/ui/dialogs.h"
#include "reports/office_report_presentation.h"
#include "reports/pdf_report_builder.h"
#include "reports/report_csv_exporters.h"
#include "reports/report_service.h"
#include "rota/shift_formatters.h"
#include "sites/depot_service.h"
#include "widgets/attendance_status_badge.h"
#include "widgets/elided_label.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_reports/report_export_bar.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"
#include "workplace/user_service.h"

namespace office_attendance_report_screen_detail {

// The order here is the order of the status dropdown, and a status left out of this list cannot be
// chosen as a filter.
const QList<AttendanceStatus> kFilterStatuses{
    AttendanceStatus::expected,        AttendanceStatus::arrived, AttendanceStatus::onShift,
    AttendanceStatus::completed,       AttendanceStatus::late,    AttendanceStatus::missed,
    AttendanceStatus::manuallyAdjusted};

QLabel *attendanceCellText(const QString &text, AppWeight::Weight weight, const QColor &color,
                           bool wrap = false, int pixels = 14)
{
    // One line, or two for the late reason; what does not fit ends in "…".
    auto *label = new ElidedLabel(text, wrap ? 2 : 1);
    OfficeFonts::apply(label, pixels, weight, color);
    // Ignored takes the text's own width out of the layout, so a long name is cut to its column's
    // share instead of widening the column and pulling it out of line with the header.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// Expects a pending count above zero, which reportView checks before calling; the count is used
// for the text alone, and the button leads to the overtime report whatever its value.
QWidget *attendanceOvertimeBanner(int pending)
{
    auto *content = new QWidget;
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(MaterialIcons::label(QStringLiteral("more_time"), 22, AppPalette::amber));
    QLabel *text
        = OfficeFonts::wrappedLabel(AttendanceReportPresentation::overtimeBannerText(pending),
                                    AppType::body, AppWeight::semiBold, AppPalette::ink);
    text->setObjectName(QStringLiteral("overtimeBannerText"));
    // The stretch gives the text all the spare width, so it is the text that wraps in a narrow
    // window while the icon and the button keep their size.
    layout->addWidget(text, 1);
    auto *open = new QPushButton(QStringLiteral("Open overtime"));
    open->setObjectName(QStringLiteral("openOvertimeButton"));
    open->setProperty("variant", QStringLiteral("text"));
    QObject::connect(open, &QPushButton::clicked, open,
                     [] { OfficeNavigation::go(AppRoutes::officeReportsOvertime); });
    layout->addWidget(open);
    auto *card = new OfficeDashboardSurfaceCard(content);
    card->setObjectName(QStringLiteral("overtimeBanner"));
    return card;
}

} // namespace office_attendance_report_screen_detail

namespace oarsd = office_attendance_report_screen_detail;

OfficeAttendanceReportScreen::OfficeAttendanceReportScreen(QWidget *parent)
    : OfficeAttendanceReportScreen(Options{}, parent)
{ }

// The order matters: the filter slot and the area are added before any read begins, and the option
// reads begin before start(), so that the first loadPeriod finds m_filterOptionsLoad set and waits
// for it rather than going ahead without the depots.
OfficeAttendanceReportScreen::OfficeAttendanceReportScreen(Options options, QWidget *parent)
    : OfficeReportPage(
        std::move(options),
        Texts{.title = QStringLiteral("Attendance report"),
              .subtitle = QStringLiteral("Shift arrival and completion for the selected period.")},
        parent)
{
    setObjectName(QStringLiteral("officeAttendanceReportScreen"));
    addFilterSlot(QStringLiteral("attendanceFilterSlot"));
    // The report callback dereferences m_report through reportView, so it must not be called
    // before a load has filled it.
    m_area = addArea({.name = QStringLiteral("attendanceReportArea"),
                      .loadingText = QStringLiteral("Loading attendance..."),
                      .failurePrefix = QStringLiteral("Unable to load attendance: "),
                      .report = [this] { return reportView(); }});
    m_filterOptionsLoad.emplace(loadFilterOptions());
    start();
}

OfficeAttendanceReportScreen::~OfficeAttendanceReportScreen() = default;

// Collects the filter choices in a local FilterOptions and hands them to the page only when both
// reads have succeeded, so the bar never appears with one list missing. Users with a role other
// than driver are left out. Failures are noted in a flag instead of leaving the coroutine, since
// loadPeriod awaits it and an exception would stop the report from loading too.
QCoro::Task<> OfficeAttendanceReportScreen::loadFilterOptions()
{
    QPointer<OfficeAttendanceReportScreen> self(this);
    UserService users(scope());
    DepotService depots(scope());
    FilterOptions options;
    // Both lists are asked for at once, and both answers awaited before a failure counts, so
    // that no read outlives the facades of this frame.
    QCoro::Task<QList<AppUser>> usersRead = users.getUsers();
    QCoro::Task<QList<Depot>> depotsRead = depots.getDepots();
    bool failed = false;
    try {
        const QList<AppUser> everyone = co_await std::move(usersRead);
        for (const AppUser &user : everyone) {
            if (user.role == UserRole::driver)
                options.drivers.append(user);
        }
    } catch (const std::exception &) {
        // Only noted, not returned on: the depots read is already running and uses the facade in
        // this frame, so it has to be awaited first.
        failed = true;
    }
    try {
        options.depots = co_await std::move(depotsRead);
        // Stored even when the users read failed: the filter bar is then missing, but the first
        // report can still use the depots. If the depots read itself fails, this stays empty and
        // the report is asked for without them.
        if (self)
            m_openingDepots = options.depots;
    } catch (const std::exception &) {
        failed = true;
    }
    // Without the options the page has no filter bar; the report loads all the same.
    if (failed)
        co_return;
    if (!self)
        co_return;
    m_filterOptions = std::move(options);
    renderFilters();
}

// Does nothing until both option lists are in. The dropdowns are created anew on each call from
// the stored lists and the current filters, so calling it again is enough to bring the bar up to
// date.
void OfficeAttendanceReportScreen::renderFilters()
{
    if (!m_filterOptions)
        return;
    // The dropdown's callback may be kept longer than this call, so it holds the page weakly and
    // does nothing once the page is gone.
    QPointer<OfficeAttendanceReportScreen> self(this);
    QList<OfficeReportFilterDropdown<AttendanceStatus>::Item> statuses;
    for (const AttendanceStatus status : oarsd::kFilterStatuses)
        statuses.append({status, AttendanceFormatters::statusLabel(status)});
    showFilters({
        driverFilter(m_filterOptions->drivers),
        depotFilter(m_filterOptions->depots),
        OfficeReportFilterDropdown<AttendanceStatus>::create(
            QStringLiteral("Status"), QStringLiteral("All statuses"), filters().attendanceStatus,
            statuses,
            [self](std::optional<AttendanceStatus> status) {
                // Choosing "Late" sends that status with the clear flag false; choosing "All
                // statuses" sends no status with the flag true. The flag is needed because an
                // empty status alone looks the same as a change that does not mention the status.
                if (self)
                    self->changeFilters(
                        {.attendanceStatus = status, .clearAttendanceStatus = !status});
            }),
    });
}

// The first call waits for the option reads begun in the constructor; later calls find
// m_filterOptionsLoad empty and go straight to the report. The ticket is passed on to loadArea
// with the area and the place for the result.
QCoro::Task<> OfficeAttendanceReportScreen::loadPeriod(ReportDateRange period,
                                                       platform::Generation::Ticket ticket)
{
    // The first load's grace is the company's as the page just read it, and the depots' as the
    // filter bar, asked for beside the company, reads them: it waits for those reads instead of
    // making its own.
    const std::optional<Company> opening = takeOpeningCompany();
    if (m_filterOptionsLoad) {
        QPointer<OfficeAttendanceReportScreen> self(this);
        // The task is moved into this frame and the member emptied before the wait, so a second
        // loadPeriod started meanwhile does not await the same task, and the task stays alive here
        // even if the page is destroyed.
        QCoro::Task<> optionsRead = std::move(*m_filterOptionsLoad);
        m_filterOptionsLoad.reset();
        co_await std::move(optionsRead);
        if (!self)
            co_return;
    }
    // Everything the read needs is copied into the lambda, so it does not reach back into the
    // page. The filters are taken here, after the wait, and so include a change made during it.
    // The exchange empties m_openingDepots, which means the depots read at opening serve one
    // report and a later reload does not reuse them.
    auto read
        = [period, filters = filters(), opening,
           depots = std::exchange(m_openingDepots, std::nullopt)](const ReportService &service) {
              return service.attendanceReport(period, filters, opening, depots);
          };
    co_await loadArea(m_area, ticket, m_report, std::move(read));
}

// Draws m_report from top to bottom: exports, totals, the banner if overtime is pending, then the
// entries. The reference is good only while the view is being built, because a later load replaces
// the report; whatever runs afterwards must hold a copy or read m_report again.
QWidget *OfficeAttendanceReportScreen::reportView()
{
    const AttendanceReport &report = *m_report;
    const AttendanceReportSummary &summary = report.summary;
    // The PDF callback owns copies of the clock, the company name and the report, so a later
    // export still matches the figures on the page. The CSV is made right here, from the same
    // report.
    QList<QWidget *> parts{
        makeReportExportBar(ReportCsvExporters::attendance(report), QStringLiteral("attendance"),
                            [clock = *clock(), name = companyName(), report] {
                                return PdfReportBuilder::attendanceSummary(clock, name, report);
                            }),
        makeKpiTiles(
            QStringLiteral("attendanceKpiTiles"),
            {{QStringLiteral("Expected"), QString::number(summary.total)},
             {QStringLiteral("On time"), QString::number(summary.onTime)},
             {QStringLiteral("Late"), QString::number(summary.late)},
             {QStringLiteral("Missed"), QString::number(summary.missed)},
             {QStringLiteral("Attendance"), AttendanceReportPresentation::percentText(summary)}},
            160, std::nullopt, 12)};
    const int pending = AttendanceReportPresentation::pendingOvertimeCount(report.rows);
    if (pending > 0)
        parts.append(oarsd::attendanceOvertimeBanner(pending));
    // The table and row builders are passed as callbacks instead of finished widgets, so neither
    // form has to be built before the area asks for it. They read m_report at the time of the
    // call.
    parts.append(m_area->entries({.none = report.rows.isEmpty(),
                                  .emptyIcon = QStringLiteral("filter_alt_off"),
                                  .emptyText = QStringLiteral("No rows match the current filters."),
                                  .table = [this] { return attendanceTable(); },
                                  .rows = [this] { return attendanceRows(); }}));
    return OfficeReportArea::stack(QStringLiteral("attendanceReport"), parts);
}

// Serves both layouts. With the badge, for the list, the order is review, badge, delete in one
// line; without it, for the table, review stands above delete, because the table shows the badge
// in a column of its own. Review appears only while the row's overtime is pending; delete appears
// on every row.
QWidget *OfficeAttendanceReportScreen::rowActions(const AttendanceReportRow &row, bool withBadge)
{
    QPointer<OfficeAttendanceReportScreen> self(this);
    auto *actions = new QWidget;
    actions->setObjectName(QStringLiteral("attendanceRowActions"));
    // In the table the column is narrow: the review button goes above the delete icon.
    QBoxLayout *layout = withBadge ? static_cast<QBoxLayout *>(new QHBoxLayout(actions))
                                   : static_cast<QBoxLayout *>(new QVBoxLayout(actions));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::xs);
    if (row.overtimeStatus == OvertimeStatus::pending) {
        auto *review = new QPushButton(QStringLiteral("Review"));
        review->setObjectName(QStringLiteral("reviewOvertimeButton"));
        review->setProperty("variant", QStringLiteral("text"));
        // Its own size: the app's 48-high button would stretch every row.
        review->setStyleSheet(QStringLiteral("QPushButton { min-height: 28px; padding: 0 4px; }"));
        // The row is copied into the handler, since the report it came from may be replaced while
        // the button still exists.
        connect(review, &QPushButton::clicked, this, [self, row] {
            if (self)
                self->reviewOvertime(row);
        });
        layout->addWidget(review);
    }
    if (withBadge)
        layout->addWidget(new AttendanceStatusBadge(row.status));
    auto *remove = new QToolButton;
    remove->setObjectName(QStringLiteral("deleteAttendanceButton"));
    remove->setIcon(MaterialIcons::icon(QStringLiteral("delete_outline"), 20, AppPalette::red));
    remove->setToolTip(QStringLiteral("Delete attendance"));
    remove->setAccessibleName(QStringLiteral("Delete attendance"));
    remove->setAutoRaise(true);
    // The deletion waits for an answer and for the service, so it runs detached and the click
    // handler returns at its first wait.
    connect(remove, &QToolButton::clicked, this, [self, row] {
        if (self)
            platform::runDetached(self->deleteRow(row), QStringLiteral("attendance delete"));
    });
    layout->addWidget(remove);
    return actions;
}

// The list form of the same rows as the table. Each entry keeps just the driver's id for its tap,
// so the tap does not depend on the report still being there.
QList<OfficeReportDataRow::Options> OfficeAttendanceReportScreen::attendanceRows()
{
    const CompanyClock &clock = *this->clock();
    QList<OfficeReportDataRow::Options> rows;
    for (const AttendanceReportRow &row : m_report->rows)
        rows.append({.title = row.driverName,
                     .subtitle = AttendanceReportPresentation::listSubtitle(row, clock),
                     .trailing = rowActions(row, true),
                     .onTap = [driver = row.driverId] {
                         OfficeNavigation::go(AppRoutes::officeDriver(driver));
                     }});
    return rows;
}

// Builds the header first, then one row per entry with a line between rows, and sets the width of
// the last column at the end, when every review button is known. The table is made from scratch
// each time and holds no link back to the report's rows.
QWidget *OfficeAttendanceReportScreen::attendanceTable()
{
    const AttendanceReport &report = *m_report;
    const CompanyClock &clock = *this->clock();
    auto *table = new QWidget;
    table->setObjectName(QStringLiteral("attendanceTable"));
    auto *layout = new QVBoxLayout(table);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The shares must match those of the cells below, in number and order, or the columns drift
    // from their headings: six columns of 2 and two of 1 make 14 shares, so "Driver" takes 2/14 of
    // the shared width and "How late" 1/14. The last heading has no text but still holds the place
    // of the actions column.
    auto *header = new OfficeReportTableHeader({{2, QStringLiteral("Driver")},
                                                {2, QStringLiteral("Depot")},
                                                {2, QStringLiteral("Scheduled start")},
                                                {2, QStringLiteral("Actual start")},
                                                {2, QStringLiteral("Late reason")},
                                                {2, QStringLiteral("Status")},
                                                {1, QStringLiteral("How late")},
                                                {1, QString()}});
    layout->addWidget(header);
    // In a narrow window one share of the row is less than the review button: its column keeps
    // the button's width, in the header too so the columns stay in line, and the others share
    // what is left.
    int actionsWidth = 0;
    QList<OfficeReportTableCell *> actionCells;
    for (qsizetype index = 0; index < report.rows.size(); ++index) {
        const AttendanceReportRow &row = report.rows.at(index);
        // Starting from the second row puts lines between rows only: three rows get two lines, and
        // one row gets none.
        if (index > 0) {
            auto *line = new QFrame;
            line->setFixedHeight(1);
            line->setStyleSheet(
                QStringLiteral("background: %1;").arg(AppPalette::css(AppPalette::borderBlue)));
            layout->addWidget(line);
        }
        QLabel *driver
            = oarsd::attendanceCellText(row.driverName, AppWeight::semiBold, AppPalette::ink);
        driver->setObjectName(QStringLiteral("attendanceDriverCell"));
        auto *status = new QWidget;
        auto *statusLayout = new QVBoxLayout(status);
        statusLayout->setContentsMargins(0, 0, 0, 0);
        statusLayout->setSpacing(AppSpacing::xxs);
        statusLayout->addWidget(new AttendanceStatusBadge(row.status), 0, Qt::AlignLeft);
        if (row.overtimeStatus == OvertimeStatus::pending) {
            QLabel *pending = oarsd::attendanceCellText(QStringLiteral("OT pending"),
                                                        AppWeight::bold, AppPalette::amber);
            pending->setObjectName(QStringLiteral("overtimePendingLabel"));
            statusLayout->addWidget(pending);
        }
        // A lateness of zero or less leaves the cell blank instead of showing a zero duration. The
        // label is still created, because the row needs a cell for each column.
        QLabel *late = oarsd::attendanceCellText(
            row.lateMinutes > 0 ? HoursCalculator::formatMinutes(row.lateMinutes) : QString(),
            AppWeight::bold, AppPalette::amber);
        late->setObjectName(QStringLiteral("attendanceHowLateCell"));
        QLabel *actual
            = oarsd::attendanceCellText(AttendanceReportPresentation::actualStartText(row, clock),
                                        AppWeight::regular, AppPalette::ink);
        actual->setObjectName(QStringLiteral("attendanceActualStartCell"));
        QLabel *reason = oarsd::attendanceCellText(row.lateReasonLabel(), AppWeight::regular,
                                                   AppPalette::ink, true);
        reason->setObjectName(QStringLiteral("attendanceLateReasonCell"));
        // A pixel smaller than the other cells: the date and the time, in two shares, fit a
        // 1280-pixel window beside the open sidebar, where the time was cut off.
        QLabel *scheduled
            = oarsd::attendanceCellText(AttendanceReportPresentation::scheduledText(row, clock),
                                        AppWeight::regular, AppPalette::ink, false, 13);
        scheduled->setObjectName(QStringLiteral("attendanceScheduledCell"));
        const QList<OfficeReportTableCell *> cells{
            new OfficeReportTableCell(2, driver),
            new OfficeReportTableCell(
                2,
                oarsd::attendanceCellText(AttendanceReportPresentation::depotText(row),
                                          AppWeight::regular, AppPalette::slate)),
            new OfficeReportTableCell(2, scheduled),
            new OfficeReportTableCell(2, actual),
            new OfficeReportTableCell(2, reason),
            new OfficeReportTableCell(2, status),
            new OfficeReportTableCell(1, late),
            new OfficeReportTableCell(1, rowActions(row, false)),
        };
        // The button is looked up by the object name given in rowActions, so the two must stay the
        // same. Rows without pending overtime have no such button and add nothing to the width.
        // With hints of 58 and 64 in two rows, the column ends up 64 wide.
        if (auto *review
            = cells.last()->findChild<QPushButton *>(QStringLiteral("reviewOvertimeButton")))
            actionsWidth = std::max(actionsWidth, review->sizeHint().width());
        actionCells.append(cells.last());
        layout->addWidget(new OfficeReportTableRow(cells, [driver = row.driverId] {
            OfficeNavigation::go(AppRoutes::officeDriver(driver));
        }));
    }
    // With no review button in the table the width is still 0, and the column keeps its plain
    // share. Otherwise the cells of all rows get the minimum, including those without the button,
    // and so does the heading, found as the last label with its name; leaving one out would shift
    // that line against the others.
    if (actionsWidth > 0) {
        header->findChildren<QLabel *>(QStringLiteral("reportTableHeading"))
            .last()
            ->setMinimumWidth(actionsWidth);
        for (OfficeReportTableCell *cell : std::as_const(actionCells))
            cell->setMinimumWidth(actionsWidth);
    }
    return new OfficeHubSurfaceCard(table, QMargins(8, 8, 8, 8), false, 20);
}

// Takes the row by value because the coroutine outlives the click and the report the row came
// from. The sequence is confirm, delete, tell the user, reload; a refusal or a failed deletion
// ends it before the reload, so the view is left as it was.
QCoro::Task<> OfficeAttendanceReportScreen::deleteRow(AttendanceReportRow row)
{
    QPointer<OfficeAttendanceReportScreen> self(this);
    // The shared pointer keeps the dialogs alive in this frame while the question is open, even if
    // the page is destroyed meanwhile; the service below is held for the same reason.
    const std::shared_ptr<platform::ui::Dialogs> dialogs = sharedDialogs();
    platform::ui::ConfirmRequest question;
    question.title = QStringLiteral("Delete attendance record?");
    question.text = QStringLiteral("This permanently deletes the attendance record for this shift "
                                   "and clears related late/missed alerts. It cannot be undone.");
    question.confirmLabel = QStringLiteral("Delete");
    const bool confirmed = co_await dialogs->confirm(std::move(question));
    // A page that closed while the question was open deletes nothing, even if the answer was yes.
    if (!confirmed || !self)
        co_return;
    const std::shared_ptr<ReportService> service = sharedReportService();
    try {
        co_await service->deleteAttendanceRow(row.shiftId);
    } catch (const std::exception &error) {
        if (self)
            self->showMessage(QStringLiteral("Could not delete attendance: ")
                              + UserFacingError::displayText(error));
        co_return;
    }
    // At this point the record is already deleted; a page that has gone only misses the message
    // and the reload.
    if (!self)
        co_return;
    showMessage(QStringLiteral("Attendance record deleted."));
    // The deleted row is still in m_report until this reload, which also brings the totals and the
    // overtime count in line with what is left.
    co_await reload();
}
