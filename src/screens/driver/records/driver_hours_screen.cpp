/*
 * Shows a driver's scheduled and attended hours for today, the week or the month, with the shifts
 * behind them. One load fetches the company, shifts, attendance and depots in turn and works out
 * the totals of all three periods, so switching period needs no further request. The result is
 * kept whole in m_data; render() picks the totals for m_period and builds the summary card and a
 * tile for each shift from it. Grace minutes come from one helper for both totals and badges, so
 * the two follow the same rule.
 */
#include "screens/driver/records/driver_hours_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_routes.h"
#include "attendance/attendance_calculator.h"
#include "attendance/attendance_service.h"
#include "attendance/hours_calculator.h"
#include "backend/company_scope.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "rota/shift_formatters.h"
#include "rota/shift_service.h"
#include "screens/driver/information/driver_information_views.h"
#include "sites/depot_service.h"
#include "widgets/async_state_card.h"
#include "widgets/attendance_status_badge.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "workplace/company_service.h"

namespace {

// The order must match the enum's numeric values: a pill's index picks its period from this array,
// while int(period) tells the pills which one is selected.
const DriverHoursPeriod kHoursPeriods[]
    = {DriverHoursPeriod::today, DriverHoursPeriod::week, DriverHoursPeriod::month};

// The depot's own grace wins; the company default covers a shift without a depot and one whose
// depot is not among those loaded. With 10 minutes at the depot and 5 at the company, a shift
// there gets 10 and a shift with no depot gets 5. Both company and depots must be in data before
// this is called.
int hoursGraceFor(const Shift &shift, const DriverHoursHubData &data)
{
    if (shift.depotId) {
        const auto depot = data.depotsById.constFind(*shift.depotId);
        if (depot != data.depotsById.cend())
            return depot->attendanceGraceMinutes;
    }
    return data.company.defaultAttendanceGraceMinutes;
}

// A primary cell puts a large value above its caption; a secondary one puts the caption first and
// the value smaller. The name becomes the value label's object name, not the cell's. The cell is
// returned without a parent, so the caller has to place it in a layout.
QWidget *hoursMetric(const char *name, const QString &label, const QString &value, bool primary)
{
    auto *cell = new QWidget;
    auto *layout = OfficeLayouts::column(cell, 2);
    QLabel *valueLabel
        = OfficeFonts::wrappedLabel(value, primary ? 20 : 15, AppWeight::bold, AppPalette::ink);
    valueLabel->setObjectName(QString::fromLatin1(name));
    QLabel *caption = OfficeFonts::wrappedLabel(label, AppType::caption, AppWeight::semiBold,
                                                AppPalette::slate);
    if (primary) {
        layout->addWidget(valueLabel);
        layout->addWidget(caption);
    } else {
        layout->addWidget(caption);
        layout->addWidget(valueLabel);
    }
    return cell;
}

// Standby is tested first, so such a shift reads as not timed even when it has an attendance
// record. A record without a start counts as no check-in, whether or not it has an end. A start
// without an end gives the start time followed by a dash and an ellipsis, for a shift still open.
QString hoursActualText(const Shift &shift, const std::optional<AttendanceRecord> &record,
                        const CompanyClock &clock)
{
    if (shift.kind == ShiftKind::standby)
        return QStringLiteral("Not a timed shift");
    if (!record || !record->actualStart)
        return QStringLiteral("No check-in");
    return clock.formatTime(*record->actualStart) + QStringLiteral("–")
        + (record->actualEnd ? clock.formatTime(*record->actualEnd) : QStringLiteral("…"));
}

} // namespace

// The first render() fills the page while m_data is still empty, then reload() starts the fetch.
// Both need the list page, and selectPeriod() needs the pills, so these are built beforehand.
DriverHoursScreen::DriverHoursScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("driverHoursScreen"));
    DriverListPage::Options options;
    options.title = QStringLiteral("My hours");
    options.loadingText = QStringLiteral("Loading hours…");
    options.render = [this] { render(); };
    options.back = DriverPageFrame::backTo(m_router, AppRoutes::driverProfile);
    options.refresh = [this] { reload(); };
    options.reload = [this] { return runLoad(); };
    m_list = new DriverListPage(this, std::move(options));
    m_list->setFailureText(QStringLiteral("Unable to load your hours."));
    connect(m_list, &DriverListPage::loaded, this, &DriverHoursScreen::loaded);
    QStringList labels;
    for (const DriverHoursPeriod period : kHoursPeriods)
        labels.append(DriverHoursPresentation::periodLabel(period));
    m_pills = m_list->addFilters(labels, int(m_period),
                                 [this](int index) { selectPeriod(kHoursPeriods[index]); });
    render();
    reload();
}

DriverHoursScreen::~DriverHoursScreen() = default;

bool DriverHoursScreen::isLoading() const
{
    return m_list->isLoading();
}

void DriverHoursScreen::reload()
{
    platform::runDetached(runLoad(), QStringLiteral("driver hours"));
}

// Builds the whole result in a local and hands it over at the end, so the screen never draws from
// partly loaded data. The steps depend on each other: the company gives the time zone and the
// shift service its rules, the shifts give the ids for attendance, and the grace lookup needs the
// depots.
QCoro::Task<DriverHoursHubData> DriverHoursScreen::load()
{
    DriverHoursHubData data;
    CompanyService companies;
    data.company = co_await companies.getCurrentCompany();
    data.clock = CompanyClock::forTimezone(data.company.timezone);
    // The shifts the driver may see, as the rota shows them: none of a week not yet published
    // or beyond the visibility cutoff is counted or listed here either.
    ShiftService shifts = ShiftService::forDriver(data.company);
    // Nobody signed in fails as not signed in; only the demo stands in its driver.
    const QString driverId = CompanyScope().currentDriverId();
    const auto today = DriverHoursPresentation::periodRange(data.clock, DriverHoursPeriod::today);
    const auto week = DriverHoursPresentation::periodRange(data.clock, DriverHoursPeriod::week);
    const auto month = DriverHoursPresentation::periodRange(data.clock, DriverHoursPeriod::month);
    // One request has to cover both week and month, since a week can begin before the month or run
    // past its end. For a week of 30 March to 6 April and a month of 1 April to 1 May, it asks for
    // 30 March to 1 May. Today is not compared, which relies on it lying inside that span.
    const platform::DateTime from = std::min(week.first, month.first);
    const platform::DateTime to = std::max(week.second, month.second);
    const QList<Shift> fetched = co_await shifts.getDriverShiftsInRange(driverId, from, to);
    QStringList ids;
    for (const Shift &shift : fetched)
        ids.append(shift.id);
    AttendanceService attendance;
    for (const AttendanceRecord &record : co_await attendance.getAttendanceForShiftIds(ids))
        data.attendanceByShift.insert(record.shiftId, record);
    DepotService depots;
    for (const Depot &depot : co_await depots.getDepots())
        data.depotsById.insert(depot.id, depot);
    // Cancelled shifts are kept out of the listed history here. The summaries further down are
    // given the fetched list instead, so this test has no effect on them.
    for (const Shift &shift : fetched) {
        if (shift.status != ShiftStatus::cancelled)
            data.history.append(shift);
    }
    // Newest first: the arguments are compared in reverse. Shifts with the same start keep the
    // order they were fetched in, so starts of 06:00, 14:00 and 14:00 become the two at 14:00 in
    // their fetched order, then 06:00.
    std::stable_sort(data.history.begin(), data.history.end(), [](const Shift &a, const Shift &b) {
        return b.scheduledStart.isBefore(a.scheduledStart);
    });
    // Holds data by reference, so it must not be used beyond this coroutine, and the depots have
    // to be filled in before the first summary asks for a grace.
    const HoursCalculator::GraceMinutesFor grace
        = [&data](const Shift &shift) { return std::optional<int>(hoursGraceFor(shift, data)); };
    data.today = HoursCalculator::summarize(
        data.attendanceByShift, 0, DriverHoursPresentation::shiftsInRange(today, fetched), grace);
    data.week = HoursCalculator::summarize(
        data.attendanceByShift, 0, DriverHoursPresentation::shiftsInRange(week, fetched), grace);
    data.month = HoursCalculator::summarize(
        data.attendanceByShift, 0, DriverHoursPresentation::shiftsInRange(month, fetched), grace);
    co_return data;
}

// The stored data is replaced in one go once a load has a value to give. A failed load has none,
// so the former figures stay in m_data, and render() leaves them out of the header by testing
// failure().
QCoro::Task<> DriverHoursScreen::runLoad()
{
    return m_list->load(load(), [this](DriverHoursHubData data) { m_data = std::move(data); });
}

// Redraws from the data already loaded. Choosing the current period again returns early, which
// spares a rebuild of the card and its tiles.
void DriverHoursScreen::selectPeriod(DriverHoursPeriod period)
{
    if (period == m_period)
        return;
    m_period = period;
    m_pills->setSelectedIndex(int(period));
    render();
}

// Built anew by each render(), so the breakdown is closed again after a change of period or a
// reload.
QWidget *DriverHoursScreen::summaryCard(const DriverHoursSummary &summary)
{
    auto *body = new QWidget;
    auto *layout = OfficeLayouts::column(body, 12);
    auto *primary = new QHBoxLayout;
    primary->addWidget(hoursMetric("netValue", QStringLiteral("Net"),
                                   HoursCalculator::formatMinutes(summary.netMinutes), true),
                       1);
    primary->addWidget(hoursMetric("scheduledValue", QStringLiteral("Scheduled"),
                                   HoursCalculator::formatMinutes(summary.scheduledMinutes), true),
                       1);
    primary->addWidget(hoursMetric("shiftsValue", QStringLiteral("Shifts"),
                                   QString::number(summary.shiftCount), true),
                       1);
    layout->addLayout(primary);
    auto *toggle = new QToolButton;
    toggle->setObjectName(QStringLiteral("breakdownToggle"));
    toggle->setText(QStringLiteral("Breakdown"));
    toggle->setAccessibleName(QStringLiteral("Breakdown"));
    toggle->setCheckable(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(Qt::RightArrow);
    toggle->setAutoRaise(true);
    toggle->setStyleSheet(
        QStringLiteral("QToolButton { font-weight: 700; color: %1; border: none; }")
            .arg(AppPalette::css(AppPalette::ink)));
    layout->addWidget(toggle);
    auto *details = new QWidget;
    details->setObjectName(QStringLiteral("breakdownSection"));
    auto *detailRow = OfficeLayouts::row(details);
    detailRow->addWidget(hoursMetric("actualValue", QStringLiteral("Actual (gross)"),
                                     HoursCalculator::formatMinutes(summary.actualMinutes), false),
                         1);
    detailRow->addWidget(hoursMetric("breaksValue", QStringLiteral("Breaks"),
                                     HoursCalculator::formatMinutes(summary.breakMinutes), false),
                         1);
    detailRow->addWidget(hoursMetric("varianceValue", QStringLiteral("Variance"),
                                     HoursCalculator::formatMinutes(summary.varianceMinutes),
                                     false),
                         1);
    detailRow->addWidget(hoursMetric("completedValue", QStringLiteral("Completed"),
                                     QString::number(summary.completedCount), false),
                         1);
    // Hidden explicitly, as a child widget would otherwise appear together with the card when that
    // is shown.
    details->setVisible(false);
    layout->addWidget(details);
    // The details widget is the connection's context, so the handler is dropped when that widget
    // goes. Arrow and visibility change together here and start out matching: closed, pointing
    // right.
    connect(toggle, &QToolButton::toggled, details, [toggle, details](bool open) {
        details->setVisible(open);
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::borderBlue)));
    layout->addWidget(divider);
    auto *note = new QHBoxLayout;
    note->setSpacing(AppSpacing::sm);
    note->addWidget(MaterialIcons::label(QStringLiteral("info"), 18, AppPalette::slate), 0,
                    Qt::AlignTop);
    note->addWidget(OfficeFonts::wrappedLabel(
                        QStringLiteral("These are operational attendance records, not payroll "
                                       "calculations."),
                        AppType::label, AppWeight::regular, AppPalette::slate),
                    1);
    layout->addLayout(note);
    auto *card = new DriverHomeSurfaceCard(body);
    card->setObjectName(QStringLiteral("hoursSummaryCard"));
    return card;
}

// A shift without attendance still gets a tile, with a net of zero minutes and the text for a
// missing check-in. The object names set on the labels tell the three lines of text apart.
QWidget *DriverHoursScreen::shiftTile(const Shift &shift, const DriverHoursHubData &data)
{
    const CompanyClock &clock = data.clock;
    std::optional<AttendanceRecord> record;
    if (const auto found = data.attendanceByShift.constFind(shift.id);
        found != data.attendanceByShift.cend())
        record = *found;
    const int net = record ? HoursCalculator::netMinutes(*record) : 0;
    const DriverCardRow card = driverCardRow(10, QMargins(14, 12, 14, 12));
    QHBoxLayout *row = card.row;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    QLabel *title = OfficeFonts::wrappedLabel(clock.formatDayLabel(shift.scheduledStart), 15,
                                              AppWeight::bold, AppPalette::ink);
    title->setObjectName(QStringLiteral("titleLabel"));
    texts->addWidget(title);
    QLabel *scheduled = OfficeFonts::wrappedLabel(
        QStringLiteral("Scheduled ")
            + (shift.kind == ShiftKind::standby ? QStringLiteral("Standby")
                                                : ShiftFormatters::scheduleLabel(shift, clock)),
        AppType::label, AppWeight::regular, AppPalette::slate);
    scheduled->setObjectName(QStringLiteral("scheduledLabel"));
    texts->addWidget(scheduled);
    QLabel *actual = OfficeFonts::wrappedLabel(
        QStringLiteral("Actual ") + hoursActualText(shift, record, clock)
            + QStringLiteral(" · Net ") + HoursCalculator::formatMinutes(net),
        AppType::label, AppWeight::regular, AppPalette::slate);
    actual->setObjectName(QStringLiteral("actualLabel"));
    texts->addWidget(actual);
    row->addLayout(texts, 1);
    // The status is worked out for the moment of drawing, so a badge stays as it is until the next
    // render(). It takes the record as an optional, since a missing one also has to lead to a
    // status.
    const AttendanceStatus status = AttendanceCalculator::deriveStatus(
        record, hoursGraceFor(shift, data), clock.nowLocal().instant(), shift);
    row->addWidget(new AttendanceStatusBadge(status, shift), 0, Qt::AlignTop);
    card.card->setObjectName(QStringLiteral("hoursShiftTile"));
    return card.card;
}

void DriverHoursScreen::render()
{
    // While a load runs or after one failed, the summary stays at its default values, so the
    // header does not repeat totals from an earlier load.
    const bool listed = m_data && !m_list->isLoading() && !m_list->failure();
    DriverHoursSummary summary;
    if (listed) {
        switch (m_period) {
        case DriverHoursPeriod::today:
            summary = m_data->today;
            break;
        case DriverHoursPeriod::week:
            summary = m_data->week;
            break;
        case DriverHoursPeriod::month:
            summary = m_data->month;
            break;
        }
    }
    m_list->header()->setTexts(
        m_list->isLoading() ? QString()
                            : DriverHoursPresentation::periodHeadline(false, m_period, summary),
        DriverHoursPresentation::periodSubtitle(m_list->isLoading(), summary));
    // The page is never reported as empty, because the summary card belongs there even without
    // shifts; an empty period gets its own card below the section title.
    QVBoxLayout *layout = m_list->showState(false);
    if (!layout || !m_data)
        return;
    layout->addWidget(summaryCard(summary));
    QLabel *title = DriverHomeVisual::sectionTitle(QStringLiteral("Shift history"));
    layout->addWidget(title);
    // The totals were fixed at load time, whereas the rows are picked from the full history at
    // each render(), with the company's clock deciding which shifts belong to the period.
    const QList<Shift> rows
        = DriverHoursPresentation::shiftsForPeriod(m_data->clock, m_period, m_data->history);
    if (rows.isEmpty())
        layout->addWidget(driverListEmptyCard(QStringLiteral("history"),
                                              QStringLiteral("No shifts in this period.")));
    for (const Shift &shift : rows)
        layout->addWidget(shiftTile(shift, *m_data));
}
