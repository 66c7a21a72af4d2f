/*
 * Draws the office's board of today's shifts, with depot devices and open alerts beside or below
 * it. An OfficeLiveRecordLoads object runs each load: load() takes the loader from the options or
 * reads everything through the services, and the resulting immutable snapshot comes back through
 * showRecord(), which keeps it in m_shown and rebuilds headline and body. The helpers in the
 * detail namespace build the pieces shared by the wide table and the compact rows. Two tint maps,
 * one for the former snapshot and one for the present, give each shift's row the colour it starts
 * from.
 */
#include "screens/office/live/office_live_ops_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "attendance/attendance_service.h"
#include "backend/user_facing_error.h"
#include "checks/check_service.h"
#include "checks/defect_service.h"
#include "comms/alert_presentation.h"
#include "comms/alert_service.h"
#include "devices/depot_device_service.h"
#include "fleet/shift_vehicle_usage_service.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/retire_widget.h"
#include "rota/shift_service.h"
#include "screens/office/office_live_record_loads.h"
#include "screens/office/office_scaffold.h"
#include "sites/depot_service.h"
#include "widgets/alert_badges.h"
#include "widgets/async_state_card.h"
#include "widgets/defect_chips.h"
#include "widgets/flow_layout.h"
#include "widgets/office_layouts.h"
#include "widgets/office_list_page.h"
#include "widgets/office_page_header.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_tinted_row.h"
#include "widgets/surface_cards.h"
#include "workplace/company_service.h"

Q_LOGGING_CATEGORY(lcOfficeLiveOps, "plimsorra.office.live")

namespace office_live_ops_screen_detail {

// Set on the table widget itself, so a narrower card scrolls the table sideways and the eight
// columns are not squeezed below this width.
constexpr int kLiveTableMinWidth = 1080;
const QString kLiveSubtitle = QStringLiteral(
    "Today's drivers — attendance, walkarounds and alerts. No continuous GPS tracking.");

// Makes the service on its first use and hands out the same one afterwards. A screen that was
// given its own loader does not reach this, so it makes none of these services. The reference
// holds only as long as the owning pointer does.
template <typename T> T &liveService(std::unique_ptr<T> &service)
{
    if (!service)
        service = std::make_unique<T>();
    return *service;
}

// fromRgba keeps the alpha byte, which the QColor constructor taking a plain QRgb would drop:
// 0x80FF0000 becomes red at alpha 128, not solid red.
QColor liveColor(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// A shift's row, reaching its tint from the one the shift's row had on the snapshot before.
OfficeTintedTapRow *liveTintedRow(const QHash<QString, QColor> &formerTints,
                                  QHash<QString, QColor> &tints, const QString &shiftId,
                                  const QColor &tint)
{
    // A shift with no former tint falls back to its present one, so a row that is new on the board
    // starts at its own colour and has no change to make.
    auto *row = new OfficeTintedTapRow(formerTints.value(shiftId, tint));
    row->setTint(tint);
    // Noted for the next snapshot: showRecord() copies this map into the former tints before it
    // renders.
    tints.insert(shiftId, tint);
    return row;
}

QLabel *liveText(const QString &text, int size = 13, AppWeight::Weight weight = AppWeight::regular,
                 const QColor &color = AppPalette::ink)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    // Names, titles and registrations come from records; as plain text, a "<b>" in one of them is
    // shown as typed and not taken for rich text, which a QLabel would otherwise detect by itself.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// White on the compact brand band, as the headline above it.
QLabel *liveSectionTitle(const QString &text, bool onBrand)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("sectionTitle"));
    OfficeDashboardVisual::applySectionTitle(label, onBrand);
    return label;
}

// A compact text button that replaces the location.
QPushButton *liveLinkButton(const QString &text, const QString &route, bool dense)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QStringLiteral("liveAction"));
    // A readable copy of the target on the button. The click uses the route captured below, so
    // changing this property later does not change where the button leads.
    button->setProperty("route", route);
    // The colour name is left to AppTheme::sheet and the %1 to arg afterwards: 28 px minimum
    // height in the dense table, 36 px elsewhere.
    button->setStyleSheet(
        AppTheme::sheet(QStringLiteral("QPushButton { border: none; background: transparent;"
                                       " color: {brandBlue}; font-weight: 600; padding: 2px 6px;"
                                       " min-height: %1px; }"))
            .arg(dense ? 28 : 36));
    // The route is captured by value, because the reference passed in is long gone when the click
    // comes.
    QObject::connect(button, &QPushButton::clicked, button,
                     [route] { OfficeNavigation::go(route); });
    return button;
}

// One colour per state in three strengths: full, at 0.12 for the background and at 0.4 for the
// border, so a state's colour needs choosing in one place only.
QWidget *liveStateBadge(const LiveShiftPresentation &row)
{
    const QColor colour = liveColor(liveStateColor(row.state));
    auto *badge = new StatusBadge(row.stateLabel(), QString(),
                                  {colour, AppPalette::statusBackground(colour, 0.12),
                                   AppPalette::statusBorder(colour, 0.4)});
    badge->setObjectName(QStringLiteral("liveStateBadge"));
    return badge;
}

// A critical defect outweighs the count: three open defects with one critical read "3 open ·
// critical" in red, without it "3 open defects" in amber, and a single one reads "1 open defect".
// The caller checks that the count is above zero, as this would otherwise show "0 open defects".
QWidget *liveDefectCountChip(const LiveShiftPresentation &row)
{
    auto *chip = new QWidget;
    chip->setObjectName(QStringLiteral("defectCountChip"));
    auto *layout = OfficeLayouts::row(chip, 4);
    const QString count = QString::number(row.openDefectCount);
    if (row.hasCriticalDefect) {
        layout->addWidget(
            MaterialIcons::label(QStringLiteral("priority_high"), 16, AppPalette::red));
        layout->addWidget(liveText(count + QStringLiteral(" open · critical"), AppType::caption,
                                   AppWeight::semiBold, AppPalette::red));
    } else {
        layout->addWidget(MaterialIcons::label(QStringLiteral("warning"), 16, AppPalette::amber));
        layout->addWidget(
            liveText(count
                         + (row.openDefectCount == 1 ? QStringLiteral(" open defect")
                                                     : QStringLiteral(" open defects")),
                     AppType::caption, AppWeight::semiBold, AppPalette::amber));
    }
    return chip;
}

// The chip wrap of the row's vehicles and their defects, then the "Out of service: " line, as
// far as the row has them: the same in a table cell and in a compact row.
void addLiveVehicleState(QVBoxLayout *layout, const LiveShiftPresentation &row)
{
    // The defect chip belongs to the vehicles' wrap, so with no vehicles neither is added. With
    // both lists empty the layout is left untouched, which liveVehicleCell() relies on when it
    // counts its items.
    if (!row.vehicles.isEmpty()) {
        auto *chips = new QWidget;
        auto *flow = new FlowLayout(chips, 4, 4);
        for (const Vehicle &vehicle : row.vehicles)
            flow->addWidget(new VehicleOperationalStatusChip(vehicle.operationalStatus));
        if (row.openDefectCount > 0)
            flow->addWidget(liveDefectCountChip(row));
        layout->addWidget(chips);
    }
    // This list is separate from the vehicles above and is tested by itself, so the line can
    // appear without any chips. Two vehicles share one line, their registrations parted by a
    // comma.
    if (!row.outOfServiceVehicles.isEmpty()) {
        QStringList registrations;
        for (const Vehicle &vehicle : row.outOfServiceVehicles)
            registrations.append(vehicle.registration);
        QLabel *line = liveText(QStringLiteral("Out of service: ")
                                    + registrations.join(QStringLiteral(", ")),
                                AppType::caption, AppWeight::bold, AppPalette::red);
        line->setObjectName(QStringLiteral("outOfServiceLine"));
        layout->addWidget(line);
    }
}

// Fills the cell from the top: the vehicle label, the planned registrations if they differ from
// what is in use, then chips and the out-of-service line. Each part may be missing.
QWidget *liveVehicleCell(const LiveShiftPresentation &row)
{
    auto *cell = new QWidget;
    auto *layout = OfficeLayouts::column(cell, 4);
    if (const std::optional<QString> label = row.vehicleLabel())
        layout->addWidget(liveText(*label));
    // The planned vehicle is named only on a mismatch; when plan and use agree, the label above
    // already says it.
    if (row.vehicleMismatch && !row.assignedRegistrations.isEmpty())
        layout->addWidget(
            liveText(QStringLiteral("Assigned (planning): ") + row.assignedRegistrations,
                     AppType::caption, AppWeight::regular, AppPalette::slate));
    addLiveVehicleState(layout, row);
    // Has to stay after every other part, since the dash stands for a cell into which nothing at
    // all was put.
    if (layout->count() == 0)
        layout->addWidget(liveText(QStringLiteral("—")));
    return cell;
}

// The profile and shift buttons are there for every row, while "Alerts" and "Defects" appear only
// if the row has some. The flow layout wraps the buttons, so two or four of them fit the same
// column.
QWidget *liveActions(const LiveShiftPresentation &row, bool dense)
{
    auto *actions = new QWidget;
    auto *flow = new FlowLayout(actions, 2, 2);
    flow->addWidget(liveLinkButton(QStringLiteral("Driver profile"),
                                   AppRoutes::officeDriver(row.shift.driverId), dense));
    flow->addWidget(
        liveLinkButton(QStringLiteral("Shift"), AppRoutes::driverShift(row.shift.id), dense));
    if (!row.alerts.isEmpty())
        flow->addWidget(liveLinkButton(QStringLiteral("Alerts"), AppRoutes::officeAlerts, dense));
    if (row.openDefectCount > 0)
        flow->addWidget(liveLinkButton(QStringLiteral("Defects"), AppRoutes::officeDefects, dense));
    return actions;
}

// Two alerts titled "Late" and "No check" give "Late; No check". No alerts give an empty string,
// which the table turns into a dash and the compact row into no line at all.
QString liveAlertTitles(const LiveShiftPresentation &row)
{
    QStringList titles;
    for (const Alert &alert : row.alerts)
        titles.append(alert.title);
    return titles.join(QStringLiteral("; "));
}

// The object name goes on the card and differs by use, while the heading inside has the same name
// in each, so a card is found first and its heading within it.
QWidget *liveEmptyCard(const QString &icon, const QString &title, const QString &message,
                       const QString &name)
{
    auto *body = new QWidget;
    auto *layout = OfficeLayouts::row(body, 14);
    layout->addWidget(MaterialIcons::label(icon, 28, AppPalette::brandBlue), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    QLabel *heading = liveText(title, AppType::bodyLarge, AppWeight::bold);
    heading->setObjectName(QStringLiteral("emptyTitle"));
    texts->addWidget(heading);
    texts->addWidget(liveText(message, AppType::label, AppWeight::regular, AppPalette::slate));
    layout->addLayout(texts, 1);
    auto *card = new OfficeDashboardSurfaceCard(body);
    card->setObjectName(name);
    return card;
}

QWidget *liveDivider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(AppTheme::sheet(QStringLiteral("background: {borderBlue};")));
    return line;
}

// One driver of the compact board: everything the table's cells hold, one line under another,
// and the actions at their regular size.
QWidget *liveDriverRow(const LiveShiftPresentation &row)
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("liveDriverRow"));
    holder->setAccessibleName(row.shift.driverNameSnapshot);
    auto *column = OfficeLayouts::column(holder, 4);
    auto *first = new QHBoxLayout;
    QLabel *driver = liveText(row.shift.driverNameSnapshot, AppType::body, AppWeight::bold);
    driver->setObjectName(QStringLiteral("driverName"));
    first->addWidget(driver, 1);
    first->addWidget(liveStateBadge(row), 0, Qt::AlignTop);
    column->addLayout(first);
    // Holds the column pointer by value and appends at once, so the order of the calls below is
    // the order of the lines on screen.
    const auto line = [column](const QString &text, const QString &name,
                               const QColor &colour = AppPalette::slate) {
        QLabel *label = liveText(text, AppType::caption, AppWeight::regular, colour);
        label->setObjectName(name);
        column->addWidget(label);
    };
    line(row.summaryLine(), QStringLiteral("summaryLine"), AppPalette::ink);
    // Missing values leave no line here, unlike in the table, where a dash has to fill the cell to
    // keep the columns in place.
    if (const std::optional<QString> arrival = row.arrivalLabel())
        line(*arrival, QStringLiteral("arrivalLabel"));
    if (!row.inUseRegistrations.isEmpty())
        line(QStringLiteral("Current vehicle: ") + row.inUseRegistrations,
             QStringLiteral("currentVehicleLine"));
    if (row.vehicleMismatch && !row.assignedRegistrations.isEmpty())
        line(QStringLiteral("Assigned (planning): ") + row.assignedRegistrations,
             QStringLiteral("assignedLine"));
    addLiveVehicleState(column, row);
    line(row.walkaroundLabel(), QStringLiteral("walkaroundLabel"));
    const QString titles = liveAlertTitles(row);
    if (!titles.isEmpty())
        line(QStringLiteral("Open alerts: ") + titles, QStringLiteral("rowAlerts"),
             AppPalette::red);
    column->addWidget(liveActions(row, false));
    return holder;
}

} // namespace office_live_ops_screen_detail

namespace olsd = office_live_ops_screen_detail;

// Empty options mean no loader, so load() falls through to readAll() and the real services.
OfficeLiveOpsScreen::OfficeLiveOpsScreen(QWidget *parent)
    : OfficeLiveOpsScreen(Options{}, parent)
{ }

OfficeLiveOpsScreen::OfficeLiveOpsScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_load(std::move(options.load))
{
    setObjectName(QStringLiteral("officeLiveOpsScreen"));
    // The callbacks below belong to a load that may end after the screen is closed. They hold this
    // guarded pointer, which turns null with the screen, and test it before touching a member.
    QPointer<OfficeLiveOpsScreen> self(this);
    OfficeLiveRecordLoads::Options loads;
    // The tables whose changes are followed. A reload is not limited to them: readAll() reads
    // shifts, vehicles, checks, defects, depots and devices anew as well.
    loads.tables
        = {RealtimeTable::attendance, RealtimeTable::alerts, RealtimeTable::shiftVehicleUsage};
    loads.debounce = softRefreshDebounce;
    loads.gateways = std::move(options.gateways);
    loads.name = QStringLiteral("live operations");
    loads.load = [self]() -> QCoro::Task<OfficeLiveRecordLoads::Loaded> {
        if (!self)
            throw platform::StateError(QStringLiteral("The live board was closed."));
        LiveOpsDataPtr data = co_await self->load();
        const QString companyId = data->company().id;
        // Nothing is drawn yet: the load hands back a step that shows the record and the company
        // it belongs to. The step tests the pointer again, since the screen may close between the
        // end of the load and the moment the step runs.
        co_return OfficeLiveRecordLoads::Loaded{[self, data]() {
                                                    if (self)
                                                        self->showRecord(data);
                                                },
                                                companyId};
    };
    // The failure is logged whether or not the screen still exists. Once a snapshot is on the
    // board it stays there and a failed refresh remains in the log; the error card is only for a
    // board that has nothing to show.
    loads.failed = [self](const std::exception &error, bool first) {
        qCWarning(lcOfficeLiveOps).noquote()
            << (first ? "Live operations load failed:" : "Live operations refresh failed:")
            << error.what();
        if (self && !self->m_shown)
            self->showFailure(
                UserFacingError::from(error, QStringLiteral("Unable to load live operations.")));
    };
    // The same rule as for failures: the loading card may replace an error card, but not a
    // snapshot.
    loads.retrying = [self] {
        if (self && !self->m_shown)
            self->showLoading();
    };
    m_loads = std::make_unique<OfficeLiveRecordLoads>(std::move(loads));

    auto *outer = OfficeLayouts::column(this);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    m_contentLayout = layout;
    layout->setContentsMargins(AppSpacing::xl, AppSpacing::xl, AppSpacing::xl, AppSpacing::xl);
    layout->setSpacing(AppSpacing::md);
    // An empty holder with a layout of its own. render() clears and refills that layout, so the
    // headline can change with each snapshot while its place above the button stays.
    m_headline = new QWidget;
    OfficeLayouts::column(m_headline);
    layout->addWidget(m_headline);
    // Like the headline above it: white on the compact brand band, brand blue on the workspace.
    const QColor refreshInk
        = OfficeShellScope::useOnBrandChrome(this) ? AppPalette::white : AppPalette::brandBlue;
    auto *refresh = new QPushButton(MaterialIcons::icon(QStringLiteral("refresh"), 18, refreshInk),
                                    QStringLiteral("Refresh"));
    refresh->setObjectName(QStringLiteral("liveRefreshButton"));
    refresh->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent;"
                                          " color: %1; font-weight: 600; min-height: 36px;"
                                          " padding: 0 8px; }")
                               .arg(AppPalette::css(refreshInk)));
    connect(refresh, &QPushButton::clicked, this, &OfficeLiveOpsScreen::refresh);
    layout->addWidget(refresh, 0, Qt::AlignRight);
    // The lasting frame for what setBody() swaps in: the loading card, the error card or the
    // workspace. Its layout must exist before the first such call.
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("liveOpsBody"));
    OfficeLayouts::column(m_body);
    layout->addWidget(m_body);
    layout->addStretch(1);
    scroll->setWidget(content);
    // The board lies on its frame's ground, the brand band on a compact frame, as the other
    // office pages do: its white headline and action would vanish on a workspace-filled view.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    outer->addWidget(scroll);

    // The order matters: without a snapshot render() writes only the headline, then the loading
    // card fills the body, and the loads start last, when each widget their callbacks use is in
    // place.
    render();
    showLoading();
    m_loads->start();
}

// Defined here because the members held by unique_ptr can only be deleted where their types are
// complete, and this is where their headers are included.
OfficeLiveOpsScreen::~OfficeLiveOpsScreen() = default;

// Serves both sources behind one result, so the loading, failing and showing around it are the
// same for a given loader and for the services.
QCoro::Task<LiveOpsDataPtr> OfficeLiveOpsScreen::load()
{
    if (!m_load) {
        LiveOpsDataPtr data = co_await readAll();
        co_return data;
    }
    // A copy: the screen may be gone by the time the load ends.
    const std::function<QCoro::Task<LiveOpsDataPtr>()> given = m_load;
    LiveOpsDataPtr data = co_await given();
    co_return data;
}

QCoro::Task<LiveOpsDataPtr> OfficeLiveOpsScreen::readAll()
{
    QPointer<OfficeLiveOpsScreen> self(this);
    // Called after each await and before the next member is touched: the screen may have been
    // destroyed during the wait, and its services with it. The throw ends the read there, and the
    // failure callback then finds no screen to draw on. A read added below needs the same call
    // after it.
    const auto gone = [&self] {
        if (!self)
            throw platform::StateError(QStringLiteral("The live board was closed."));
    };
    // One read after another; the first failure fails the whole snapshot.
    const Company company = co_await olsd::liveService(m_companyService).getCurrentCompany();
    gone();
    // The company comes first because its time zone decides which day is today; the ranges below
    // cannot be worked out without it.
    const CompanyClock clock = CompanyClock::forTimezone(company.timezone);
    ShiftServiceOptions shiftOptions;
    shiftOptions.clock = clock;
    // Made anew for each load, unlike the kept services, because it is built around the clock of
    // the company just read.
    ShiftService shifts(std::move(shiftOptions));
    // Taken once and stored in the snapshot, so the day window and the headline's date rest on the
    // same instant even if midnight passes during the reads.
    const CompanyDateTime now = clock.nowLocal();
    // Exactly 86,400 s: on a clock-change day the window ends an hour off local midnight.
    const platform::DateTime start = clock.startOfDay(now).instant();
    // From midnight, a 25-hour day gives a window ending at 23:00 that evening, and a 23-hour day
    // one ending at 01:00 the next morning.
    const platform::DateTime end = start.addSeconds(86'400);
    LiveOpsData::Reads reads;
    reads.shifts = co_await shifts.getShiftsInRange(start, end);
    gone();
    reads.attendance
        = co_await olsd::liveService(m_attendanceService).getCompanyAttendanceInRange(start, end);
    gone();
    reads.openAlerts = co_await olsd::liveService(m_alertService).getOpenAlerts();
    gone();
    reads.depots = co_await olsd::liveService(m_depotService).getDepots();
    gone();
    reads.devices = co_await olsd::liveService(m_deviceService).getDevices();
    gone();
    reads.checks = co_await olsd::liveService(m_checkService).getSubmittedChecks();
    gone();
    reads.vehicles = co_await olsd::liveService(m_vehicleService).getVehicles();
    gone();
    reads.openDefects = co_await olsd::liveService(m_defectService).getOpenDefects();
    gone();
    reads.activeUsages = co_await olsd::liveService(m_usageService).getActiveUsagesForCompany();
    gone();
    // Shared and const: the list's callbacks each keep a hold on the snapshot they were built for,
    // and none of them can alter it for the others.
    co_return std::make_shared<const LiveOpsData>(clock, company, now, std::move(reads));
}

void OfficeLiveOpsScreen::showRecord(LiveOpsDataPtr data)
{
    // Taken once a snapshot: the list may be built in more than one form for it (the phone
    // build's rows at the first width, then its table once the board has its width), and each
    // form's rows change from what the snapshot before showed, not from one another.
    if (data != m_shown)
        m_formerRowTints = m_rowTints;
    // Only after the comparison, which needs the former pointer, may the new one take its place.
    // Pointers are compared, not contents, so a reload with equal data still counts as a new
    // snapshot. m_rowTints is not emptied, so a shift absent from one snapshot keeps its last tint
    // for when it returns.
    m_shown = std::move(data);
    render();
}

DebouncedRealtimeRefresher &OfficeLiveOpsScreen::refresher()
{
    return m_loads->refresher();
}

// Leaves m_shown alone, so the present board stays up until a new snapshot replaces it.
void OfficeLiveOpsScreen::refresh()
{
    m_loads->refresh();
}

// Rebuilds the headline every time but the body only when there is a snapshot; until then
// showLoading() and showFailure() own the body. The subtitle gains the day, in the company's time,
// once a snapshot brings a clock.
void OfficeLiveOpsScreen::render()
{
    QLayout *headline = m_headline->layout();
    OfficeLayouts::clear(headline);
    const QString subtitle = m_shown ? m_shown->clock().formatDayLabel(m_shown->now().instant())
            + QStringLiteral(" · ") + olsd::kLiveSubtitle
                                     : olsd::kLiveSubtitle;
    headline->addWidget(new OfficeHubPremiumHeadline(QStringLiteral("Live operations"), subtitle,
                                                     OfficeShellScope::useOnBrandChrome(this),
                                                     m_headline));
    if (!m_shown)
        return;
    setBody(buildWorkspace());
    // Sent after the new body is in place, so a listener finds the finished widgets.
    Q_EMIT snapshotShown();
}

void OfficeLiveOpsScreen::showLoading()
{
    auto *card = new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                    QStringLiteral("Loading live operations…"), true);
    card->setObjectName(QStringLiteral("liveOpsLoadingCard"));
    setBody(card);
}

void OfficeLiveOpsScreen::showFailure(const QString &sentence)
{
    auto *card = new AsyncStateCard(QStringLiteral("error_outline"), sentence);
    card->setObjectName(QStringLiteral("liveOpsErrorCard"));
    setBody(card);
    // Sent here too, though m_shown is still empty: a listener learns that the first load has
    // ended, not that it succeeded. The loading card sends nothing.
    Q_EMIT snapshotShown();
}

// Empties the body and puts the given widget in. takeAt() releases only the layout item, so the
// item is deleted here while the widget it pointed to is retired separately. A widget that is
// already in the body and is passed again is spared and simply added back.
void OfficeLiveOpsScreen::setBody(QWidget *content)
{
    QLayout *layout = m_body->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget(); old && old != content)
            platform::ui::retireWidget(old);
        delete item;
    }
    layout->addWidget(content);
}

// Recomputes the margins from the width the event brings; those set in the constructor hold only
// until the first resize.
void OfficeLiveOpsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The office pages' padding: 16 on a phone-sized page, else 24.
    m_contentLayout->setContentsMargins(OfficeScaffold::defaultPadding(
        OfficeShellScope::useDesktopChrome(this), true, event->size().width()));
}

// Needs a snapshot: the sections read m_shown without testing it, and render() returns before this
// call when there is none.
QWidget *OfficeLiveOpsScreen::buildWorkspace()
{
    auto *workspace = new QWidget;
    workspace->setObjectName(QStringLiteral("liveOpsWorkspace"));
    const bool desktop = OfficeShellScope::useDesktopChrome(this);
    // The casts give both branches one type, since pointers to the two layout classes have no
    // common type that the conditional operator would find by itself.
    QBoxLayout *layout = desktop ? static_cast<QBoxLayout *>(new QHBoxLayout(workspace))
                                 : static_cast<QBoxLayout *>(new QVBoxLayout(workspace));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(desktop ? 16 : 12);
    // Stretch 5 to 2: side by side in 1416 px, less the 16 px gap, the drivers get 1000 and the
    // supporting column 400, as far as their minimum sizes allow. Stacked, the same factors share
    // out the height.
    layout->addWidget(buildDriversSection(), 5);
    layout->addWidget(buildSupportingColumn(), 2);
    if (desktop)
        layout->setAlignment(Qt::AlignTop);
    return workspace;
}

QWidget *OfficeLiveOpsScreen::buildDriversSection()
{
    auto *section = new QWidget;
    auto *layout = OfficeLayouts::column(section, 8);
    layout->addWidget(olsd::liveSectionTitle(QStringLiteral("Today's drivers"),
                                             OfficeShellScope::useOnBrandChrome(this)));
    // Returns early, so no list is built for zero shifts and a card explains the gap. The
    // supporting column is built separately and still appears.
    if (m_shown->shifts().isEmpty()) {
        layout->addWidget(olsd::liveEmptyCard(
            QStringLiteral("event_busy"), QStringLiteral("No shifts today"),
            QStringLiteral("Scheduled drivers will appear here when the rota is live."),
            QStringLiteral("liveOpsEmptyState")));
        layout->addStretch(1);
        return section;
    }
    // The callbacks keep this snapshot and not m_shown, because row numbers are positions in its
    // shift list. If a newer snapshot took over while an old list was still alive, the same
    // numbers could point at other shifts or past the end.
    const LiveOpsDataPtr shown = m_shown;
    OfficeListPage::Options list;
    list.table = [this, shown] { return buildDriversTable(*shown); };
    list.row = [shown](int row) {
        return olsd::liveDriverRow(LiveShiftPresentation::of(shown->shifts().at(row), *shown));
    };
    // An untinted row is given an invalid QColor, here as in the table.
    list.tint = [shown](int row) {
        const std::optional<quint32> tint
            = LiveShiftPresentation::of(shown->shifts().at(row), *shown).rowTint();
        return tint ? olsd::liveColor(*tint) : QColor();
    };
    // Does two things: it returns the tint the shift had on the snapshot before and notes the
    // present one, as liveTintedRow() does for the table. contains() is needed because a stored
    // invalid colour means the shift was there without a tint, whereas nullopt means it was not
    // there at all.
    list.formerTint = [this, shown](int row) -> std::optional<QColor> {
        const QString id = shown->shifts().at(row).id;
        const std::optional<QColor> former = m_formerRowTints.contains(id)
            ? std::optional(m_formerRowTints.value(id))
            : std::nullopt;
        const std::optional<quint32> tint
            = LiveShiftPresentation::of(shown->shifts().at(row), *shown).rowTint();
        m_rowTints.insert(id, tint ? olsd::liveColor(*tint) : QColor());
        return former;
    };
    // The board's width, not the section's: beside the supporting column the section is always
    // narrower than a table needs, and the table scrolls sideways in its card.
    list.measure = this;
    // The page's own scroll area already moves the whole board, so the list does not scroll its
    // rows a second time inside it.
    list.scrollsRows = false;
    // The minimum width sits on the table widget, which scrolls in its card, and is not asked of
    // the list as well.
    list.tableMinimumWidth = 0;
    auto *drivers = new OfficeListPage(std::move(list));
    drivers->setObjectName(QStringLiteral("liveDriversList"));
    layout->addWidget(drivers);
    drivers->showList(int(m_shown->shifts().size()));
    layout->addStretch(1);
    return section;
}

// Header and rows are separate layouts that line up only because they use the same side margins
// and the same stretch factors: seven columns of 2 and the actions at 3, 17 parts in all. A change
// to a column here has to be made in buildRow() too.
QWidget *OfficeLiveOpsScreen::buildDriversTable(const LiveOpsData &snapshot)
{
    auto *table = new QWidget;
    table->setObjectName(QStringLiteral("liveOpsTable"));
    table->setMinimumWidth(olsd::kLiveTableMinWidth);
    auto *rows = OfficeLayouts::column(table, 0);
    auto *header = new QWidget;
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(AppSpacing::md, AppSpacing::sm, AppSpacing::md,
                                     AppSpacing::sm);
    const char *headings[]
        = {"Driver", "Shift", "Vehicle", "Depot", "Arrival", "Status", "Alerts", "Actions"};
    // The bound and the index of the wider last column both follow the eight headings above and
    // must change with them.
    for (int i = 0; i < 8; ++i)
        headerLayout->addWidget(olsd::liveText(QString::fromLatin1(headings[i]), AppType::caption,
                                               AppWeight::semiBold, AppPalette::slate),
                                i == 7 ? 3 : 2);
    rows->addWidget(header);
    const QList<Shift> &shifts = snapshot.shifts();
    // The flag is true for the final shift alone, 4 + 1 == 5 for the last of five, and leaves out
    // the rule beneath it.
    for (qsizetype i = 0; i < shifts.size(); ++i)
        rows->addWidget(
            buildRow(LiveShiftPresentation::of(shifts.at(i), snapshot), i + 1 == shifts.size()));
    return OfficeListPage::sidewaysCard(table);
}

// Builds one table line whose cells must keep the order and stretch of the headings. Drawing it
// also reads the shift's former tint and records the present one.
QWidget *OfficeLiveOpsScreen::buildRow(const LiveShiftPresentation &row, bool last)
{
    const std::optional<quint32> tint = row.rowTint();
    auto *frame = olsd::liveTintedRow(m_formerRowTints, m_rowTints, row.shift.id,
                                      tint ? olsd::liveColor(*tint) : QColor());
    frame->setObjectName(QStringLiteral("liveShiftRow"));
    frame->setAccessibleName(row.shift.driverNameSnapshot);
    frame->setBottomRule(!last);
    // The row itself opens nothing: its buttons do.
    frame->setCursor(Qt::ArrowCursor);
    // Keeps the keyboard focus off the row as well, so tabbing goes to the buttons inside it.
    frame->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(AppSpacing::md, 10, AppSpacing::md, 10);
    QLabel *driver = olsd::liveText(row.shift.driverNameSnapshot, AppType::label, AppWeight::bold);
    // Room for two lines and 2 px to spare: with a line spacing of 17 px the cap is 36, and a
    // longer name is cut off there so that it cannot make the row taller.
    driver->setMaximumHeight(driver->fontMetrics().lineSpacing() * 2 + 2);
    layout->addWidget(driver, 2);
    auto *shiftCell = new QWidget;
    auto *shiftLayout = OfficeLayouts::column(shiftCell);
    shiftLayout->addWidget(olsd::liveText(row.shiftTimes()));
    QLabel *walkaround = olsd::liveText(row.walkaroundLabel(), AppType::caption, AppWeight::regular,
                                        AppPalette::slate);
    walkaround->setObjectName(QStringLiteral("walkaroundLabel"));
    shiftLayout->addWidget(walkaround);
    layout->addWidget(shiftCell, 2);
    layout->addWidget(olsd::liveVehicleCell(row), 2);
    layout->addWidget(olsd::liveText(row.depotLabel()), 2);
    // A missing arrival still gets a label, because leaving the cell out would shift the later
    // columns to the left.
    QLabel *arrival = olsd::liveText(row.arrivalLabel().value_or(QStringLiteral("—")));
    arrival->setObjectName(QStringLiteral("arrivalLabel"));
    layout->addWidget(arrival, 2);
    // The badge sits in a cell of its own with a stretch after it, so the cell takes the column's
    // width and the badge keeps its natural one.
    auto *badgeCell = new QWidget;
    auto *badgeLayout = OfficeLayouts::row(badgeCell);
    badgeLayout->addWidget(olsd::liveStateBadge(row));
    badgeLayout->addStretch(1);
    layout->addWidget(badgeCell, 2);
    const QString titles = olsd::liveAlertTitles(row);
    QLabel *alerts
        = olsd::liveText(titles.isEmpty() ? QStringLiteral("—") : titles, AppType::caption,
                         AppWeight::regular, titles.isEmpty() ? AppPalette::ink : AppPalette::red);
    alerts->setObjectName(QStringLiteral("rowAlerts"));
    // Three lines here, 53 px at a line spacing of 17, since several titles may be joined in one
    // cell.
    alerts->setMaximumHeight(alerts->fontMetrics().lineSpacing() * 3 + 2);
    layout->addWidget(alerts, 2);
    layout->addWidget(olsd::liveActions(row, true), 3);
    return frame;
}

// Stacks the devices card over the alerts card. The two treat an empty list differently: no
// devices gives a card saying so, no alerts gives no card.
QWidget *OfficeLiveOpsScreen::buildSupportingColumn()
{
    auto *column = new QWidget;
    auto *layout = OfficeLayouts::column(column, 12);
    const QList<DepotDevice> &devices = m_shown->devices();
    if (devices.isEmpty()) {
        layout->addWidget(olsd::liveEmptyCard(
            QStringLiteral("router"), QStringLiteral("No depot gateways"),
            QStringLiteral("Tea-hut / depot gateways are a future hardware option. Arrival today "
                           "uses geofence or manual check-in."),
            QStringLiteral("noDevicesState")));
    } else {
        auto *body = new QWidget;
        auto *rows = OfficeLayouts::column(body, 8);
        rows->addWidget(olsd::liveText(QStringLiteral("Depot devices"), 15, AppWeight::bold));
        for (qsizetype i = 0; i < devices.size(); ++i) {
            const DepotDevice &device = devices.at(i);
            // Drawn before each device but the first, so lines appear between devices and none at
            // either end.
            if (i > 0)
                rows->addWidget(olsd::liveDivider());
            // Asked once, so the icon and its colour cannot disagree.
            const bool online = m_shown->isOnline(device);
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("deviceRow"));
            auto *rowLayout = OfficeLayouts::row(row);
            rowLayout->addWidget(MaterialIcons::label(online ? QStringLiteral("cloud_done")
                                                             : QStringLiteral("cloud_off"),
                                                      20,
                                                      online ? AppPalette::green : AppPalette::red),
                                 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->addWidget(olsd::liveText(device.name, AppType::label, AppWeight::semiBold));
            QLabel *status = olsd::liveText(m_shown->deviceStatusLine(device), AppType::caption,
                                            AppWeight::regular, AppPalette::slate);
            status->setObjectName(QStringLiteral("deviceStatus"));
            texts->addWidget(status);
            rowLayout->addLayout(texts, 1);
            rows->addWidget(row);
        }
        layout->addWidget(new OfficeDashboardSurfaceCard(body));
    }
    const QList<Alert> &alerts = m_shown->openAlerts();
    if (!alerts.isEmpty()) {
        auto *body = new QWidget;
        body->setObjectName(QStringLiteral("openAlertsSection"));
        auto *rows = OfficeLayouts::column(body, 0);
        auto *heading = new QHBoxLayout;
        heading->addWidget(olsd::liveText(QStringLiteral("Open alerts"), 15, AppWeight::bold), 1);
        heading->addWidget(
            olsd::liveLinkButton(QStringLiteral("Alerts"), AppRoutes::officeAlerts, true));
        rows->addLayout(heading);
        for (qsizetype i = 0; i < alerts.size(); ++i) {
            const Alert &alert = alerts.at(i);
            const std::optional<quint32> tint = AlertPresentation::rowTint(alert.severity);
            // No former colour is looked up for alerts: the row gets the tint of its severity at
            // once, or an invalid colour when the severity has none.
            auto *row = new OfficeTintedTapRow(tint ? olsd::liveColor(*tint) : QColor());
            row->setObjectName(QStringLiteral("openAlertRow"));
            row->setAccessibleName(alert.title);
            row->setBottomRule(i + 1 < alerts.size());
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(AppSpacing::sm, AppSpacing::sm, AppSpacing::sm,
                                          AppSpacing::sm);
            QLabel *title = olsd::liveText(alert.title, AppType::label, AppWeight::semiBold);
            title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
            rowLayout->addWidget(title, 1);
            rowLayout->addWidget(new AlertSeverityBadge(alert.severity), 0, Qt::AlignTop);
            // Each row leads to the same alerts page as the heading's button, not to its own
            // alert. The row is also the context object, so the connection ends with it.
            connect(row, &QAbstractButton::clicked, row,
                    [] { OfficeNavigation::go(AppRoutes::officeAlerts); });
            rows->addWidget(row);
        }
        layout->addWidget(new OfficeDashboardSurfaceCard(body));
    }
    // Takes up the spare height, so the cards stay at the top beside a longer list of drivers.
    layout->addStretch(1);
    return column;
}
