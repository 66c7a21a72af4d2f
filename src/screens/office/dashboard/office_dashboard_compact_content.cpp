/*
 * Builds the narrow form of the dashboard out of one loaded record. Free functions in the detail
 * namespace turn the record into tiles, rows and cards, and layOut puts them together by the fill
 * flag and by what the company has visible. With the flag set, the cards stretch and scroll inside
 * themselves; without it, they take their natural height and one outer scroll area moves the page.
 * A change of form builds the widgets anew, except the snapshot card, which starts its own
 * detached load when made and is then moved from form to form with its figures.
 */
#include "screens/office/dashboard/office_dashboard_compact_content.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "backend/repository_factory.h"
#include "maintenance/maintenance_service.h"
#include "platform/async/detached.h"
#include "platform/ui/retire_widget.h"
#include "rota/operations_calendar_service.h"
#include "rota/shift_formatters.h"
#include "widgets/async_state_card.h"
#include "widgets/attendance_status_badge.h"
#include "widgets/elided_label.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_arrangements.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"
#include "workplace/office_dashboard_presentation.h"

Q_LOGGING_CATEGORY(lcDashboardSnapshot, "plimsorra.office.dashboard.snapshot")

namespace office_dashboard_compact_detail {

const QColor kSlate(0x1F, 0x29, 0x37);
const QColor kGrey(0x6B, 0x72, 0x80);
constexpr int summaryRowTileHeight = 80;
// Both ratios are width over height, while the grid is given height per width, so their inverse is
// passed on: 1 / 2.4 asks for a tile 100 high at a width of 240.
constexpr double summaryTileWidthPerHeight = 2.4;
constexpr double snapshotTileWidthPerHeight = 2.05;

QLabel *compactText(const QString &text, int size, AppWeight::Weight weight, const QColor &color,
                    bool wrap = false)
{
    // Made without a parent, as the other helpers' widgets are: the layout or card that takes the
    // widget in becomes responsible for it.
    auto *label = new QLabel(text);
    OfficeFonts::apply(label, size, weight, color);
    label->setWordWrap(wrap);
    // Presses go to the row or tile the label lies on, so a tap on the text counts as a tap on the
    // row.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A one-line text that ends in "…" where its row is short of room, rather than holding the
// page wider than the phone: a long subtitle or company name ran the cards under the scroll bar.
QLabel *compactLine(const QString &text, int size, AppWeight::Weight weight, const QColor &color)
{
    auto *label = new ElidedLabel(text);
    OfficeFonts::apply(label, size, weight, color);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QWidget *compactIconBox(const QString &icon, const QColor &color)
{
    auto *box = MaterialIcons::label(icon, 18, color);
    box->setFixedSize(34, 34);
    box->setAlignment(Qt::AlignCenter);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The box takes the icon's own colour at 12% opacity, so a caller picks one colour and the two
    // match.
    box->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                           .arg(AppPalette::css(AppPalette::withOpacity(color, 0.12))));
    return box;
}

// The row is one large button. Its texts are child labels and not the button's own text, so the
// accessible name has to be given separately.
OfficeDashboardTapRow *compactTap(const QString &route, const QString &objectName,
                                  const QString &name)
{
    auto *row = new OfficeDashboardTapRow(route);
    row->setObjectName(objectName);
    row->setAccessibleName(name);
    // The route is copied into the handler because the reference ends with this call. An empty
    // route leaves the row without an action, which is how the "On shift" tile is made.
    QObject::connect(row, &QAbstractButton::clicked, row, [route] {
        if (!route.isEmpty())
            OfficeNavigation::go(route);
    });
    return row;
}

QScrollArea *compactScroll(QWidget *content, const QString &objectName)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    // The content follows the viewport's width. With the horizontal bar off as well, a row that
    // needs more width than that would be cut at the edge, so long single lines must elide or
    // wrap.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // The scroll area owns the content from here on and deletes it with itself, unless takeWidget
    // releases it first, as the snapshot card does when it changes form.
    scroll->setWidget(content);
    return scroll;
}

QWidget *compactDivider()
{
    // Indented past the icon box, as the rows' texts are.
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(46, 0, 0, 0);
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("compactDivider"));
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1;").arg(AppPalette::css(AppPalette::borderBlue)));
    layout->addWidget(line);
    return holder;
}

// A card of rows: when filling it stretches and the rows scroll inside it, else it is as long as
// its rows and the page scrolls.
QWidget *compactColumn(const QList<QWidget *> &rows, const QString &objectName, bool fill,
                       QWidget *head = nullptr)
{
    auto *column = new QWidget;
    auto *layout = OfficeLayouts::column(column, 0);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Dividers go between rows and not before the first: three rows get two.
        if (i > 0)
            layout->addWidget(compactDivider());
        layout->addWidget(rows.at(i));
    }
    // Spare height gathers below the last row, so a few rows in a tall card stay at the top at
    // their natural height instead of spreading out.
    layout->addStretch(1);
    QWidget *inner = fill ? compactScroll(column, QStringLiteral("cardScroll")) : column;
    if (head) {
        // The head stays in place above the rows that scroll.
        auto *stack = new QWidget;
        auto *stackLayout = OfficeLayouts::column(stack, 0);
        stackLayout->addWidget(head);
        // The stretch gives the height left under the head to the rows.
        stackLayout->addWidget(inner, 1);
        inner = stack;
    }
    // The same flag decides both the inner scrolling and the card's own stretching. A scroll area
    // in a card that does not stretch would hide rows that the page could have shown at full
    // length.
    auto *card = new OfficeDashboardSurfaceCard(inner, QMargins(8, 4, 8, 4), false, fill);
    card->setObjectName(objectName);
    return card;
}

// Without a colour the icon is brand blue and the figure slate; a given colour replaces both, so a
// warning tints the whole tile.
QWidget *metricTile(const QString &label, const QString &value, const QString &icon,
                    const QString &route, const std::optional<QColor> &color)
{
    OfficeDashboardTapRow *tile = compactTap(route, QStringLiteral("metricTile"), label);
    auto *layout = new QHBoxLayout(tile);
    layout->setContentsMargins(AppSpacing::md, 10, AppSpacing::md, 10);
    layout->addWidget(compactIconBox(icon, color.value_or(AppPalette::brandBlue)));
    auto *texts = new QVBoxLayout;
    QLabel *valueLabel
        = compactText(value, AppType::title, AppWeight::bold, color.value_or(kSlate));
    valueLabel->setObjectName(QStringLiteral("metricValue"));
    officeDashboardColourText(valueLabel, color.value_or(kSlate));
    texts->addWidget(valueLabel);
    // The label elides rather than wraps, so tiles keep one caption line whatever the width.
    QLabel *name = compactLine(label, AppType::caption, AppWeight::regular, kGrey);
    name->setObjectName(QStringLiteral("metricLabel"));
    texts->addWidget(name);
    layout->addLayout(texts, 1);
    return new OfficeDashboardSurfaceCard(tile, QMargins(0, 0, 0, 0));
}

// Tiles are added in a fixed order and hidden sections are skipped, so the rest close up without a
// gap. The caller asks anyMetricVisible first.
QWidget *summaryGrid(const OfficeDashboardData &data, bool row)
{
    const Company &company = data.company();
    QList<QWidget *> tiles;
    using S = OfficeDashboardSection;
    if (OfficeDashboardPresentation::isVisible(company, S::onShift))
        tiles.append(metricTile(QStringLiteral("On shift"), QString::number(data.arrivedCount()),
                                QStringLiteral("play_circle"), QString(), std::nullopt));
    if (OfficeDashboardPresentation::isVisible(company, S::openDefects)) {
        // Read once, so the figure and its colour come from the same count: 0 keeps the plain
        // colours and 1 or more turns the tile amber.
        const int n = data.openDefectCount();
        tiles.append(metricTile(QStringLiteral("Open defects"), QString::number(n),
                                QStringLiteral("report_problem"), QStringLiteral("/office/defects"),
                                n >= 1 ? std::optional<QColor>(AppPalette::amber) : std::nullopt));
    }
    if (OfficeDashboardPresentation::isVisible(company, S::checks))
        tiles.append(metricTile(QStringLiteral("Checks"), QString::number(data.checksTodayCount()),
                                QStringLiteral("assignment_turned_in"),
                                QStringLiteral("/office/checks"), std::nullopt));
    if (OfficeDashboardPresentation::isVisible(company, S::offRoad)) {
        // As with defects, but in red: one vehicle out of service is enough to colour the tile.
        const int n = data.outOfServiceVehicleCount();
        tiles.append(metricTile(QStringLiteral("Off road"), QString::number(n),
                                QStringLiteral("block"), QStringLiteral("/office/vehicles"),
                                n >= 1 ? std::optional<QColor>(AppPalette::red) : std::nullopt));
    }
    // A row of tiles 80 high side by side, or two to a row 2.4 times as wide as high (one across
    // the whole width when it is alone).
    const int count = int(tiles.size());
    OfficeTileGrid::Options options;
    options.spacing = 10;
    // The width argument is ignored, since the form was settled by the caller. With three tiles,
    // the row form sets three side by side and the other form sets two and then one.
    options.columns = [row, count](int) { return row ? count : (count == 1 ? 1 : 2); };
    if (row)
        options.tileHeight = summaryRowTileHeight;
    else
        options.heightPerWidth = 1 / summaryTileWidthPerHeight;
    auto *grid = new OfficeTileGrid(tiles, options);
    grid->setObjectName(QStringLiteral("todaySummaryGrid"));
    return grid;
}

QWidget *attentionCard(const OfficeDashboardData &data, bool fill)
{
    // One list feeds both outcomes. The empty and the filled card share the object name
    // attentionCard, so a lookup by that name finds the card in either state.
    const QList<OfficeDashboardAttentionItem> items = data.attentionItems();
    if (items.isEmpty()) {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("attentionEmptyState"));
        auto *layout = new QHBoxLayout(empty);
        // With the stretch at the end this centres the message in a stretched card; without it the
        // message starts at the left.
        if (fill)
            layout->addStretch(1);
        layout->addWidget(compactIconBox(QStringLiteral("check_circle"), AppPalette::green));
        layout->addWidget(compactText(QStringLiteral("No issues requiring attention"),
                                      AppType::body, AppWeight::semiBold, kSlate));
        layout->addStretch(1);
        auto *card = new OfficeDashboardSurfaceCard(
            empty, OfficeDashboardSurfaceCard::defaultPadding, false, fill);
        card->setObjectName(QStringLiteral("attentionCard"));
        return card;
    }
    QList<QWidget *> rows;
    for (const OfficeDashboardAttentionItem &item : items) {
        OfficeDashboardTapRow *row
            = compactTap(item.route, QStringLiteral("attentionTile"), item.title);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(6, AppSpacing::sm, 6, AppSpacing::sm);
        layout->addWidget(compactIconBox(item.icon, officeDashboardSeverityColor(item.severity)));
        auto *texts = new QVBoxLayout;
        QLabel *title = compactText(item.title, AppType::body, AppWeight::semiBold, kSlate, true);
        // Holds a wrapped title to two lines plus 2 pixels of slack: at a line spacing of 18 the
        // limit is 38, and a third line is cut off rather than making the row taller.
        title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(title);
        // An empty subtitle gets no label at all, so the title is not pushed up by a blank line.
        if (!item.subtitle.isEmpty())
            texts->addWidget(
                compactLine(item.subtitle, AppType::caption, AppWeight::regular, kGrey));
        layout->addLayout(texts, 1);
        layout->addWidget(MaterialIcons::label(QStringLiteral("chevron_right"), 20, kGrey));
        rows.append(row);
    }
    return compactColumn(rows, QStringLiteral("attentionCard"), fill);
}

// Joins the parts with a middle dot. For a depot label North, times formatted as 06:00 and 06:12,
// the reason Traffic and the lateness label 12 min, the line reads "North · Scheduled 06:00 ·
// Actual 06:12 · Traffic · 12 min late".
QString shiftTileLine(const OfficeDashboardData &data, const Shift &shift)
{
    const CompanyClock &clock = data.clock();
    // A standby shift shows its schedule label alone and leaves before any attendance is looked
    // up.
    if (shift.kind == ShiftKind::standby)
        return ShiftFormatters::scheduleLabel(shift, clock);
    // There may be no record for the shift, or one without an actual start; both show a dash. The
    // pointer has to be tested before the start time is read through it.
    const AttendanceRecord *record = data.attendanceFor(shift.id);
    QString line = ShiftFormatters::depotLabelOrFallback(shift) + QStringLiteral(" · Scheduled ")
        + clock.formatTime(shift.scheduledStart) + QStringLiteral(" · Actual ")
        + (record && record->actualStart ? clock.formatTime(*record->actualStart)
                                         : QStringLiteral("—"));
    // The reason and the lateness are added independently, each with its own separator, so a
    // missing one leaves no stray dot.
    const QString reason = data.lateReasonFor(shift);
    if (!reason.isEmpty())
        line += QStringLiteral(" · ") + reason;
    const QString late = data.latenessLabelFor(shift);
    if (!late.isEmpty())
        line += QStringLiteral(" · ") + late + QStringLiteral(" late");
    return line;
}

QWidget *operationCard(const OfficeDashboardData &data, bool fill)
{
    // At most the first six, in the order the record gives them; a shorter list comes back whole.
    const QList<Shift> shifts = data.operationShifts().mid(0, 6);
    if (shifts.isEmpty())
        return new OfficeDashboardSurfaceCard(
            compactText(QStringLiteral("No shifts scheduled for today."), AppType::body,
                        AppWeight::regular, kGrey),
            OfficeDashboardSurfaceCard::defaultPadding, false, fill);
    // Built once ahead of the loop and handed to each row's vehicle lookup.
    const QHash<QString, QString> registrations = data.registrationsById();
    QList<QWidget *> rows;
    for (const Shift &shift : shifts) {
        // The tap opens the driver's page, not the shift itself.
        OfficeDashboardTapRow *row
            = compactTap(AppRoutes::officeDriver(shift.driverId), QStringLiteral("shiftTile"),
                         shift.driverNameSnapshot);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(6, AppSpacing::sm, 6, AppSpacing::sm);
        auto *texts = new QVBoxLayout;
        texts->addWidget(
            compactLine(shift.driverNameSnapshot, AppType::body, AppWeight::semiBold, kSlate));
        // This line wraps where its neighbours elide: the lateness stands at its end and would be
        // the first thing lost.
        texts->addWidget(compactText(shiftTileLine(data, shift), AppType::caption,
                                     AppWeight::regular, kGrey, true));
        // A shift with no vehicle to display simply has one line fewer.
        if (const auto vehicle = ShiftFormatters::vehicleDisplay(shift, registrations))
            texts->addWidget(compactLine(*vehicle, AppType::caption, AppWeight::regular, kGrey));
        layout->addLayout(texts, 1);
        layout->addWidget(new AttendanceStatusBadge(data.statusFor(shift), shift));
        rows.append(row);
    }
    return compactColumn(rows, QStringLiteral("todaysOperationCard"), fill);
}

QWidget *activityCard(const OfficeDashboardData &data, bool fill)
{
    const QList<OfficeDashboardActivityEvent> events = data.recentActivityEvents();
    if (events.isEmpty()) {
        auto *state = new AsyncStateCard(QStringLiteral("history"),
                                         QStringLiteral("No recent activity yet."));
        state->setObjectName(QStringLiteral("noActivityCard"));
        // On a scrolling page the state card stands by itself. In the fill form it needs a
        // stretching surface around it to take up the panel's height.
        if (!fill)
            return state;
        return new OfficeDashboardSurfaceCard(state, OfficeDashboardSurfaceCard::defaultPadding,
                                              false, true);
    }
    auto *viewAll = new QToolButton;
    viewAll->setObjectName(QStringLiteral("viewAllActivityButton"));
    viewAll->setText(QStringLiteral("View all"));
    viewAll->setAccessibleName(QStringLiteral("View all"));
    viewAll->setAutoRaise(true);
    QObject::connect(viewAll, &QToolButton::clicked, viewAll,
                     [] { OfficeNavigation::go(QStringLiteral("/office/checks")); });
    // Passed on as the column's head, so the button stays in view while the events scroll in the
    // fill form.
    auto *top = new QWidget;
    auto *topLayout = OfficeLayouts::row(top);
    topLayout->addStretch(1);
    topLayout->addWidget(viewAll);
    QList<QWidget *> rows;
    for (const OfficeDashboardActivityEvent &event : events) {
        // A plain widget and not a tap row: an event has no route to open.
        auto *tile = new QWidget;
        tile->setObjectName(QStringLiteral("activityTile"));
        auto *layout = new QHBoxLayout(tile);
        layout->setContentsMargins(6, 6, 6, 6);
        layout->addWidget(compactIconBox(event.icon, kGrey));
        QLabel *text = compactText(event.text, AppType::label, AppWeight::regular, kSlate, true);
        // Two lines plus 2 pixels, the same limit as for the attention titles.
        text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 2);
        layout->addWidget(text, 1);
        // Written by the record's own company clock, so the time does not depend on the zone this
        // computer is set to.
        layout->addWidget(
            compactText(data.clock().formatDateTime(event.time), 11, AppWeight::regular, kGrey));
        rows.append(tile);
    }
    return compactColumn(rows, QStringLiteral("recentActivityCard"), fill, top);
}

// Used in the fill form. The heading keeps its height and the card takes the rest. The card passed
// in moves into the new box, which is how the snapshot card leaves the form it was in.
QWidget *panel(const QString &heading, QWidget *card, bool onBrand)
{
    auto *box = new QWidget;
    auto *layout = OfficeLayouts::column(box, 6);
    layout->addWidget(new OfficeDashboardSectionTitle(heading, onBrand));
    layout->addWidget(card, 1);
    return box;
}

// One colour serves twice: in full for the figure, and at 12% for the tile behind it.
QWidget *snapshotMetric(const QString &label, int value, const QColor &color)
{
    auto *tile = new QWidget;
    tile->setObjectName(QStringLiteral("snapshotMetric"));
    tile->setAccessibleName(label);
    tile->setAttribute(Qt::WA_StyledBackground);
    // Named, so the tint is the tile's alone and not each of its labels' again.
    tile->setStyleSheet(QStringLiteral("#snapshotMetric { background: %1; border-radius: 12px; }")
                            .arg(AppPalette::css(AppPalette::withOpacity(color, 0.12))));
    auto *layout = new QVBoxLayout(tile);
    QLabel *number = compactText(QString::number(value), 22, AppWeight::bold, color);
    number->setObjectName(QStringLiteral("snapshotValue"));
    officeDashboardColourText(number, color);
    layout->addWidget(number);
    layout->addWidget(compactText(label, AppType::caption, AppWeight::regular, kGrey));
    return tile;
}

} // namespace office_dashboard_compact_detail

namespace odcc = office_dashboard_compact_detail;

OfficeDashboardOperationsSnapshotCard::OfficeDashboardOperationsSnapshotCard(bool fill,
                                                                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("operationsSnapshotCard"));
    // Built once and kept for the card's life. It has no parent until setFill puts it into a
    // frame.
    m_content = new QWidget;
    auto *column = OfficeLayouts::column(m_content);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    auto *open = new QToolButton;
    open->setObjectName(QStringLiteral("openCalendarButton"));
    open->setText(QStringLiteral("Open Calendar"));
    open->setAccessibleName(QStringLiteral("Open Calendar"));
    open->setAutoRaise(true);
    connect(open, &QToolButton::clicked, this,
            [] { OfficeNavigation::go(QStringLiteral("/office/calendar")); });
    top->addWidget(open);
    column->addLayout(top);
    // A placeholder in the column: showSnapshot swaps it for the grid once the figures are in.
    // After a failed calendar load it stays.
    m_body = odcc::compactText(QStringLiteral("Loading…"), AppType::caption, AppWeight::regular,
                               odcc::kGrey);
    m_body->setObjectName(QStringLiteral("snapshotLoading"));
    column->addWidget(m_body);
    column->addStretch(1);
    OfficeLayouts::column(this);
    // Set to the opposite of what is wanted, because setFill returns early when nothing changes;
    // otherwise the first frame would not be built.
    m_fill = !fill;
    setFill(fill);
    // Kept last: a QCoro task runs at once up to its first suspension, so the body and the frame
    // must already be in place when it starts.
    platform::runDetached(load(), QStringLiteral("dashboard snapshot"));
}

void OfficeDashboardOperationsSnapshotCard::setFill(bool fill)
{
    // Repeated calls with the same form are common during a resize and must not rebuild the frame.
    if (fill == m_fill)
        return;
    m_fill = fill;
    // The content moves into a frame of the new form; the old frame goes without it.
    if (m_scroll)
        m_scroll->takeWidget();
    // The old frame is remembered and dropped at the end. Coming from the unscrolled form, the
    // content is still inside it until the new frame takes it, and deleting the frame sooner would
    // delete the content too.
    QWidget *old = m_frame;
    // Null in the unscrolled form, which is how the next call knows whether there is a scroll area
    // to take the content out of.
    m_scroll = fill ? odcc::compactScroll(m_content, QStringLiteral("snapshotScroll")) : nullptr;
    m_frame
        = new OfficeDashboardSurfaceCard(m_scroll ? static_cast<QWidget *>(m_scroll) : m_content,
                                         OfficeDashboardSurfaceCard::defaultPadding, false, fill);
    // The card itself must ask for the spare height; a stretching frame inside a card of preferred
    // size would not get it.
    setSizePolicy(QSizePolicy::Preferred, fill ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    layout()->addWidget(m_frame);
    if (old) {
        // Losing its parent takes the old frame out of the layout and off the screen at once,
        // while the deletion waits for the event loop.
        old->setParent(nullptr);
        old->deleteLater();
    }
}

OfficeDashboardOperationsSnapshotCard::~OfficeDashboardOperationsSnapshotCard() = default;

QCoro::Task<> OfficeDashboardOperationsSnapshotCard::load()
{
    // The load is detached, so the card can be deleted while a read is out. The services and the
    // figures live in the coroutine's frame and last until it ends, with or without the card.
    QPointer<OfficeDashboardOperationsSnapshotCard> self(this);
    OperationsCalendarService calendar;
    MaintenanceService maintenance(RepositoryFactory::maintenance());
    Snapshot snapshot;
    try {
        const CompanyClock clock = co_await calendar.companyClock();
        // Today in the company's zone; the window starts at that day's local midnight.
        const QDate today = clock.nowLocal().date();
        const platform::DateTime start = clock.combineLocal(today, 0, 0).instant();
        // 1,209,600 seconds is 14 times 86,400. The end is counted in seconds and not in calendar
        // days, so after a clock change it falls an hour off local midnight.
        const platform::DateTime end = start.addSeconds(1'209'600);
        // The calendar lists events by their start, so a night shift begun yesterday evening
        // would be missed: the read reaches back a day and the window is applied here.
        const platform::DateTime from = start.addSeconds(-86'400);
        const QList<OperationsCalendarEvent> events = co_await calendar.loadEvents(from, end);
        for (const OperationsCalendarEvent &event : events) {
            // A shift from 22:00 yesterday to 06:00 today counts, while tomorrow's is read but
            // left out. This must come before the start test below, which would drop the night
            // shift. One is added per shift event.
            if (event.kind == OperationsCalendarEventKind::shift && event.overlapsDay(today, clock))
                ++snapshot.driversWorking;
            // From here on, just events that start today or later count: the extra day was read
            // for shifts alone.
            if (event.start.isBefore(start))
                continue;
            if (event.category == OperationsCalendarCategory::maintenance)
                ++snapshot.maintenanceEvents;
            // Tested apart from the category, so an event with both the maintenance category and
            // the MOT kind adds to both figures.
            if (event.kind == OperationsCalendarEventKind::mot)
                ++snapshot.motEvents;
        }
    } catch (const std::exception &error) {
        // No retry but a rebuild: the card keeps saying it is loading.
        qCWarning(lcDashboardSnapshot).noquote() << "Snapshot load failed:" << error.what();
        // Leaves without figures and without emitting loaded(), so a listener waiting for that
        // signal gets none.
        co_return;
    }
    // A separate try block, so a failure here does not cost the calendar figures already counted.
    try {
        const MaintenanceDashboardSummary summary = co_await maintenance.getDashboardSummary();
        snapshot.vehiclesOffRoad = summary.vehiclesOffRoad;
    } catch (const std::exception &) {
        // The tile then shows 0 and the other three figures appear as usual.
        snapshot.vehiclesOffRoad = 0;
    }
    // Checked after the last await. Nothing suspends between this test and the call, so the card
    // cannot go away in between.
    if (self)
        showSnapshot(snapshot);
}

void OfficeDashboardOperationsSnapshotCard::showSnapshot(const Snapshot &snapshot)
{
    // Stored before loaded() is emitted, so a listener can read snapshot() straight from its
    // handler.
    m_snapshot = snapshot;
    // Two to a row, each 2.05 times as wide as high, 10 apart.
    OfficeTileGrid::Options options;
    options.spacing = 10;
    options.columns = [](int) { return 2; };
    options.heightPerWidth = 1 / odcc::snapshotTileWidthPerHeight;
    auto *grid = new OfficeTileGrid(
        {odcc::snapshotMetric(QStringLiteral("Drivers working"), snapshot.driversWorking,
                              AppPalette::green),
         odcc::snapshotMetric(QStringLiteral("Next maintenance"), snapshot.maintenanceEvents,
                              QColor(0x7C, 0x3A, 0xED)),
         odcc::snapshotMetric(QStringLiteral("Upcoming MOTs"), snapshot.motEvents,
                              QColor(0xEA, 0x58, 0x0C)),
         odcc::snapshotMetric(QStringLiteral("Vehicles off road"), snapshot.vehiclesOffRoad,
                              QColor(0x7F, 0x1D, 0x1D))},
        options);
    grid->setObjectName(QStringLiteral("snapshotGrid"));
    // Reached through the placeholder's parent, which is the lasting content widget, so the swap
    // works the same whether the card scrolls at that moment or not.
    QLayout *column = m_body->parentWidget()->layout();
    // The layout hands back the item that held the loading text; it is ours to delete.
    delete column->replaceWidget(m_body, grid);
    // replaceWidget takes the label out of the layout but leaves it a child of the content, so it
    // has to be deleted separately.
    m_body->deleteLater();
    // Keeps the pointer on the widget now in the column, as the label it named is about to be
    // deleted.
    m_body = grid;
    Q_EMIT loaded();
}

OfficeDashboardCompactContent::OfficeDashboardCompactContent(OfficeDashboardDataPtr data,
                                                             std::function<void()> refresh,
                                                             bool fill, QWidget *parent)
    : QWidget(parent)
    , m_data(std::move(data))
    , m_refresh(std::move(refresh))
    , m_fill(fill)
{
    setObjectName(QStringLiteral("officeDashboardCompactContent"));
    OfficeLayouts::column(this);
    // Made here and not in layOut, because making the card starts its load. Where the section is
    // hidden the pointer stays null, and both forms leave out "Due soon".
    if (OfficeDashboardPresentation::isVisible(m_data->company(), OfficeDashboardSection::dueSoon))
        m_snapshot = new OfficeDashboardOperationsSnapshotCard(m_fill);
    layOut();
}

void OfficeDashboardCompactContent::setFill(bool fill)
{
    // The screen passes resizes on to this while the compact form is shown, so an unchanged flag
    // must cost nothing.
    if (fill == m_fill)
        return;
    m_fill = fill;
    layOut();
}

// Builds a complete new form, moves the snapshot card into it, shows it and retires the old one,
// in that order. The record is not read again, so this is fit to run on a resize.
void OfficeDashboardCompactContent::layOut()
{
    // The fill flag is the screen's "not a phone layout" for the page width, so it alone picks
    // the form; the content's own width, smaller by the page padding, would disagree near the
    // boundary.
    const bool fillForm = m_fill;
    // Headings sit on the page's ground, beside (not on) the brand-coloured overview card.
    const bool onBrand = OfficeShellScope::useOnBrandChrome(this);
    const OfficeDashboardData &data = *m_data;
    const Company &company = data.company();
    // Null on the first run, from the constructor.
    QWidget *old = m_form;
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, AppSpacing::md);
    layout->setSpacing(10);

    // Greeting on the brand band, with the refresh at its right.
    auto *overview = new QWidget;
    overview->setObjectName(QStringLiteral("overviewCard"));
    overview->setAttribute(Qt::WA_StyledBackground);
    overview->setStyleSheet(QStringLiteral("#overviewCard { background: %1; border-radius: 20px; }")
                                .arg(AppPalette::css(AppPalette::brandBlue)));
    auto *overviewLayout = new QHBoxLayout(overview);
    auto *texts = new QVBoxLayout;
    // Greets by the record's own instant in company time, not by the present moment, so laying out
    // again does not change the greeting; a new record can.
    QLabel *greeting
        = odcc::compactText(OfficeDashboardPresentation::greeting(data.clock().toLocal(data.now())),
                            AppType::title, AppWeight::bold, AppPalette::white);
    greeting->setObjectName(QStringLiteral("greetingLabel"));
    texts->addWidget(greeting);
    texts->addWidget(odcc::compactLine(company.name, 15, AppWeight::semiBold, AppPalette::white));
    auto *subtitle
        = new QLabel(QStringLiteral("Exceptions, who’s working, and today’s operational status."));
    subtitle->setWordWrap(true);
    OfficeDashboardVisual::applySubtitleOnBrand(subtitle);
    texts->addWidget(subtitle);
    overviewLayout->addLayout(texts, 1);
    auto *refreshButton = new QToolButton;
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    refreshButton->setToolTip(QStringLiteral("Refresh"));
    refreshButton->setAccessibleName(QStringLiteral("Refresh"));
    refreshButton->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), 20, AppPalette::white));
    refreshButton->setAutoRaise(true);
    // The callback may be empty, and calling an empty std::function throws.
    connect(refreshButton, &QToolButton::clicked, this, [this] {
        if (m_refresh)
            m_refresh();
    });
    overviewLayout->addWidget(refreshButton, 0, Qt::AlignTop);
    layout->addWidget(overview);

    // Heading and grid go together: with no metric visible, neither is added.
    if (OfficeDashboardPresentation::anyMetricVisible(company)) {
        layout->addWidget(new OfficeDashboardSectionTitle(QStringLiteral("Today"), onBrand));
        layout->addWidget(odcc::summaryGrid(data, fillForm));
    }
    using S = OfficeDashboardSection;
    const bool shifts = OfficeDashboardPresentation::isVisible(company, S::todaysShifts);
    const bool activity = OfficeDashboardPresentation::isVisible(company, S::recentActivity);
    // Switches the card's frame before it is placed. On the first run the card already has this
    // form and the call returns at once.
    if (m_snapshot)
        m_snapshot->setFill(fillForm);
    if (fillForm) {
        auto *area = new QHBoxLayout;
        area->setSpacing(AppSpacing::md);
        area->addWidget(odcc::panel(QStringLiteral("Attention required"),
                                    odcc::attentionCard(data, true), onBrand),
                        1);
        // With nothing to put on the right, no second column is made and the attention panel has
        // the full width.
        if (shifts || activity || m_snapshot) {
            auto *right = new QVBoxLayout;
            right->setSpacing(AppSpacing::sm);
            // The stretches are 3, 2 and 2: of 700 pixels to share, the shifts get about 300 and
            // the others about 200 each. With the shifts hidden, the remaining two share evenly.
            if (shifts)
                right->addWidget(odcc::panel(QStringLiteral("Today's shifts"),
                                             odcc::operationCard(data, true), onBrand),
                                 3);
            if (activity)
                right->addWidget(odcc::panel(QStringLiteral("Recent activity"),
                                             odcc::activityCard(data, true), onBrand),
                                 2);
            if (m_snapshot)
                right->addWidget(odcc::panel(QStringLiteral("Due soon"), m_snapshot, onBrand), 2);
            // The same stretch as the attention panel, so the two columns aim for equal widths.
            area->addLayout(right, 1);
        }
        // The panels take the height that the greeting and the figures leave over.
        layout->addLayout(area, 1);
        m_form = page;
    } else {
        layout->addWidget(
            new OfficeDashboardSectionTitle(QStringLiteral("Attention required"), onBrand));
        // This section has no visibility test in either form: with no items the card says so
        // itself.
        layout->addWidget(odcc::attentionCard(data, false));
        if (shifts) {
            layout->addWidget(
                new OfficeDashboardSectionTitle(QStringLiteral("Today's shifts"), onBrand));
            layout->addWidget(odcc::operationCard(data, false));
        }
        if (activity) {
            layout->addWidget(
                new OfficeDashboardSectionTitle(QStringLiteral("Recent activity"), onBrand));
            layout->addWidget(odcc::activityCard(data, false));
        }
        if (m_snapshot) {
            layout->addWidget(new OfficeDashboardSectionTitle(QStringLiteral("Due soon"), onBrand));
            // Adding the card to this layout moves it out of the form it was in.
            layout->addWidget(m_snapshot);
        }
        // Keeps the cards together at the top when the page is shorter than the viewport.
        layout->addStretch(1);
        // The whole page, greeting included, goes into one scroll area. The cards above were built
        // without their own scrolling, so there is no scroll area inside another.
        m_form = odcc::compactScroll(page, QStringLiteral("dashboardScroll"));
    }
    // The explicit this is needed because the local variable named layout hides the method.
    this->layout()->addWidget(m_form);
    // Kept last: by now the snapshot card belongs to the new form. Retired any earlier, the old
    // form would still hold the card and take it along.
    platform::ui::retireWidget(old);
}

OfficeDashboardCompactContent::~OfficeDashboardCompactContent() = default;
