/*
 * Builds the desktop office board as Qt widgets from one shared, read-only OfficeDashboardData.
 * Free functions in the detail namespace turn parts of that data into cards, tables and tappable
 * rows, and the exported widget classes put those together. The content widget builds the whole
 * board in its constructor and keeps no hold on the data, so new figures need a new instance.
 * Clicks travel from a tap row through its clicked signal to openRoute, which is why the labels
 * and icons inside rows let mouse events through. Only the KPI strip changes its layout later,
 * moving its existing cells about when its width changes.
 */
#include "screens/office/dashboard/office_dashboard_cards.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_routes.h"
#include "platform/ui/plain_tool_tip.h"
#include "rota/shift_formatters.h"
#include "widgets/attendance_status_badge.h"
#include "widgets/elided_label.h"
#include "widgets/office_layouts.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"
#include "workplace/office_dashboard_presentation.h"

namespace office_dashboard_cards_detail {

const QColor kSlateText(0x1F, 0x29, 0x37);
const QColor kGreyText(0x6B, 0x72, 0x80);

// Makes a label that ignores the mouse, so a press on the text lands on the tap row beneath it and
// counts as a click on the whole row. The label has no parent yet; the layout it is added to gives
// it one.
QLabel *textLabel(const QString &text, int size, AppWeight::Weight weight, const QColor &color,
                  bool wrap = false)
{
    auto *label = new QLabel(text);
    OfficeFonts::apply(label, size, weight, color);
    label->setWordWrap(wrap);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A grey line cut with an ellipsis when its cell is too narrow.
QLabel *elidedLabel(const QString &text, int size, const QColor &color)
{
    QLabel *label = textLabel(text, size, AppWeight::regular, color);
    label->setMinimumWidth(0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setToolTip(platform::ui::plainToolTip(text));
    return label;
}

QWidget *iconBox(const QString &icon, const QColor &color, int size = 36)
{
    // The glyph takes a little over half the box: the default size of 36 gives 36 / 2 + 2 = 20.
    auto *box = MaterialIcons::label(icon, size / 2 + 2, color);
    box->setObjectName(QStringLiteral("iconBox"));
    box->setFixedSize(size, size);
    box->setAlignment(Qt::AlignCenter);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                           .arg(AppPalette::css(AppPalette::withOpacity(color, 0.12))));
    return box;
}

QWidget *chevron()
{
    auto *label = MaterialIcons::label(QStringLiteral("chevron_right"), 20, kGreyText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QFrame *divider(bool vertical = false)
{
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("dashboardDivider"));
    // Qt reads QWIDGETSIZE_MAX as "no limit", so only the thickness is fixed, at 1 pixel, and the
    // long side stretches with the layout.
    line->setFixedSize(vertical ? QSize(1, QWIDGETSIZE_MAX) : QSize(QWIDGETSIZE_MAX, 1));
    if (vertical)
        line->setMinimumHeight(0);
    line->setStyleSheet(
        QStringLiteral("background: %1;").arg(AppPalette::css(AppPalette::borderBlue)));
    return line;
}

QWidget *messageCard(const QString &text)
{
    QLabel *label = textLabel(text, AppType::body, AppWeight::regular, kGreyText, true);
    auto *card = new OfficeDashboardSurfaceCard(label);
    card->setObjectName(QStringLiteral("liveBoardMessage"));
    card->setAccessibleName(text);
    return card;
}

// A card of rows with a divider between each.
QWidget *rowsCard(const QList<QWidget *> &rows, const QString &objectName)
{
    auto *column = new QWidget;
    auto *layout = OfficeLayouts::column(column, 0);
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0)
            layout->addWidget(divider());
        layout->addWidget(rows.at(i));
    }
    auto *card = new OfficeDashboardSurfaceCard(column, QMargins(8, 4, 8, 4));
    card->setObjectName(objectName);
    return card;
}

// An empty route is ignored. Tap rows without a route are disabled as well, so this guards a click
// raised by other means.
void openRoute(const QString &route)
{
    if (!route.isEmpty())
        OfficeNavigation::go(route);
}

// Returns a row with no layout; the caller must install one, since the row takes its size from it.
// The lambda holds its own copy of the route, and using the row as context ends the connection
// when the row is destroyed.
OfficeDashboardTapRow *tapRow(const QString &route, const QString &objectName,
                              const QString &accessibleName)
{
    auto *row = new OfficeDashboardTapRow(route);
    row->setObjectName(objectName);
    row->setAccessibleName(accessibleName);
    QObject::connect(row, &QAbstractButton::clicked, row, [route] { openRoute(route); });
    return row;
}

// Lists the attention items in the order the data gives them, one tap row each. An empty list
// becomes a message card, so the "Needs attention" heading above it is not left bare.
QWidget *attentionList(const OfficeDashboardData &data)
{
    const QList<OfficeDashboardAttentionItem> items = data.attentionItems();
    if (items.isEmpty())
        return messageCard(QStringLiteral("Nothing needs attention."));
    QList<QWidget *> rows;
    for (const OfficeDashboardAttentionItem &item : items) {
        OfficeDashboardTapRow *row = tapRow(item.route, QStringLiteral("attentionRow"), item.title);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(AppSpacing::sm, 10, AppSpacing::sm, 10);
        layout->setSpacing(AppSpacing::md);
        layout->addWidget(iconBox(item.icon, officeDashboardSeverityColor(item.severity)));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(AppSpacing::xxs);
        texts->addWidget(textLabel(item.title, AppType::body, AppWeight::bold, kSlateText, true));
        // The subtitle is optional; leaving the label out avoids an empty second line and its
        // spacing under the title.
        if (!item.subtitle.isEmpty())
            texts->addWidget(
                textLabel(item.subtitle, AppType::caption, AppWeight::regular, kGreyText, true));
        layout->addLayout(texts, 1);
        layout->addWidget(chevron());
        rows.append(row);
    }
    return rowsCard(rows, QStringLiteral("attentionCard"));
}

// The table's columns: six equal shares and half a share for "How late".
void addTableCells(QHBoxLayout *layout, const QList<QWidget *> &cells)
{
    // Stretch factors set the shares: seven cells give six times 2 plus 1, or 13 parts, so 1300
    // free pixels split into 200 for each of the first six and 100 for the last. The half share
    // goes to whichever cell comes last, so a column added at the end would take it over.
    for (int i = 0; i < cells.size(); ++i)
        layout->addWidget(cells.at(i), i == cells.size() - 1 ? 1 : 2);
}

QWidget *cellText(const QString &text, bool bold = false, int lines = 1)
{
    // A long reason keeps its first lines whole and ends the last one in "…".
    QLabel *label = lines > 1 ? static_cast<QLabel *>(new ElidedLabel(text, lines))
                              : new OfficeDashboardCellLabel(text);
    OfficeFonts::apply(label, 13, bold ? AppWeight::bold : AppWeight::regular, kSlateText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // With Ignored, the length of the text has no say in the cell's width. Each table row is a
    // separate layout, so columns line up down the table only because widths follow the stretch
    // shares and not the content.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (lines > 1)
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Works in two passes. The first makes a badge for each shift and finds the widest, the second
// builds the rows and places those same badges. An empty shift list would give a card with just
// the header, so the callers check for that first.
QWidget *liveShiftTable(const OfficeDashboardData &data, const QList<Shift> &shifts,
                        const QString &objectName)
{
    // The status column never gets narrower than its widest badge, in the header as in the
    // rows so the columns stay aligned: a cut badge reads as a different status.
    const CompanyClock &clock = data.clock();
    // Runs parallel to shifts: the badge at an index belongs to the shift at the same index.
    // Skipping or reordering a shift in one loop alone would put a status on the wrong driver.
    QList<AttendanceStatusBadge *> badges;
    int statusWidth = 0;
    for (const Shift &shift : shifts) {
        auto *badge = new AttendanceStatusBadge(data.statusFor(shift), shift);
        statusWidth = std::max(statusWidth, badge->sizeHint().width());
        badges.append(badge);
    }
    QList<QWidget *> rows;
    auto *header = new QWidget;
    auto *headerLayout = new QHBoxLayout(header);
    // The left margin of 11 leaves 8 pixels clear after the 3 pixel marker that a tap row paints
    // at its left edge. The header has no marker but uses the same margin to stay in line with the
    // rows.
    headerLayout->setContentsMargins(11, AppSpacing::sm, AppSpacing::sm, AppSpacing::sm);
    QList<QWidget *> headings;
    for (const char *title : {"Driver", "Depot", "Scheduled start", "Actual start", "Late reason",
                              "Status", "How late"}) {
        auto *label = new OfficeDashboardCellLabel(QString::fromUtf8(title));
        OfficeFonts::apply(label, AppType::caption, AppWeight::semiBold, kGreyText);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        headings.append(label);
    }
    // Index 5 is "Status" in the title list above. If the columns are reordered, this index, the
    // title list and the cell list below must change together.
    headings.at(5)->setMinimumWidth(statusWidth);
    addTableCells(headerLayout, headings);
    rows.append(header);

    for (qsizetype index = 0; index < shifts.size(); ++index) {
        const Shift &shift = shifts.at(index);
        const AttendanceStatus status = data.statusFor(shift);
        OfficeDashboardTapRow *row
            = tapRow(AppRoutes::officeDriver(shift.driverId), QStringLiteral("liveShiftRow"),
                     shift.driverNameSnapshot);
        row->setProperty("shiftId", shift.id);
        // Only late and missed shifts get a marker. For any other status the row's colour stays
        // invalid, and paintEvent then draws no bar.
        if (status == AttendanceStatus::late)
            row->setMarker(AppPalette::amber);
        else if (status == AttendanceStatus::missed)
            row->setMarker(AppPalette::red);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(11, AppSpacing::sm, AppSpacing::sm, AppSpacing::sm);
        const bool standby = shift.kind == ShiftKind::standby;
        const AttendanceRecord *record = data.attendanceFor(shift.id);
        // The order of the tests matters: the record pointer is checked before its actualStart is
        // read, and actualStart before it is dereferenced. A standby shift, a shift with no record
        // and a record with no start time all show a dash.
        const QString actual = !standby && record && record->actualStart
            ? clock.formatTime(*record->actualStart)
            : QStringLiteral("—");
        // The badge sits in a wrapper with a stretch after it, so it keeps its natural width at
        // the left while the wrapper takes the column's full share.
        auto *badgeCell = new QWidget;
        auto *badgeLayout = OfficeLayouts::row(badgeCell);
        badgeLayout->addWidget(badges.at(index));
        badgeLayout->addStretch(1);
        badgeCell->setAttribute(Qt::WA_TransparentForMouseEvents);
        badgeCell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Ignored alone would let the cell shrink to nothing in a narrow window. The minimum
        // matches the one on the "Status" heading, so header and rows stop shrinking at the same
        // width.
        badgeCell->setMinimumWidth(statusWidth);
        // The cells must follow the order of the headings, as they are matched by position alone.
        // A standby shift shows a dash for the depot, its schedule label in place of a start time,
        // and blanks for the late reason and lateness.
        addTableCells(
            layout,
            {cellText(shift.driverNameSnapshot, true),
             cellText(standby ? QStringLiteral("—")
                              : ShiftFormatters::depotLabelOrFallback(shift, QStringLiteral("—"))),
             cellText(standby ? ShiftFormatters::scheduleLabel(shift, clock)
                              : clock.formatTime(shift.scheduledStart)),
             cellText(actual), cellText(standby ? QString() : data.lateReasonFor(shift), false, 2),
             badgeCell, cellText(standby ? QString() : data.latenessLabelFor(shift))});
        rows.append(row);
    }
    return rowsCard(rows, objectName);
}

QWidget *upcomingMaintenanceList(const OfficeDashboardData &data)
{
    const QList<VehicleMaintenanceItem> items = data.upcomingMaintenance();
    if (items.isEmpty())
        return messageCard(QStringLiteral("No MOTs, services or PMIs overdue or due soon."));
    const QHash<QString, QString> registrations = data.registrationsById();
    QList<QWidget *> rows;
    for (const VehicleMaintenanceItem &item : items) {
        // A vehicle id missing from the registrations still gets a row, titled for example "MOT ·
        // Vehicle", and it still opens that vehicle's route.
        const QString title = officeDashboardMaintenanceLabel(item.scheduleType)
            + QStringLiteral(" · ")
            + (registrations.contains(item.vehicleId) ? registrations.value(item.vehicleId)
                                                      : QStringLiteral("Vehicle"));
        OfficeDashboardTapRow *row = tapRow(AppRoutes::officeVehicle(item.vehicleId),
                                            QStringLiteral("upcomingMaintenanceRow"), title);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(AppSpacing::sm, 10, AppSpacing::sm, 10);
        layout->setSpacing(AppSpacing::md);
        // MOTs and PMIs have icons of their own; every other schedule type, the service kinds
        // included, falls through to "build".
        const QString icon = item.scheduleType == MaintenanceScheduleType::mot
            ? QStringLiteral("fact_check")
            : item.scheduleType == MaintenanceScheduleType::preventativeMaintenanceInspection
            ? QStringLiteral("playlist_add_check")
            : QStringLiteral("build");
        layout->addWidget(
            iconBox(icon, data.maintenanceRank(item) == 0 ? AppPalette::red : AppPalette::amber));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(AppSpacing::xxs);
        texts->addWidget(textLabel(title, AppType::body, AppWeight::bold, kSlateText));
        texts->addWidget(textLabel(data.upcomingMaintenanceWhen(item), AppType::caption,
                                   AppWeight::regular, kGreyText));
        layout->addLayout(texts, 1);
        layout->addWidget(chevron());
        rows.append(row);
    }
    return rowsCard(rows, QStringLiteral("upcomingMaintenanceCard"));
}

// One cell of the KPI strip. An empty valueColor means the figure has no warning to give, and
// kpiCell then draws it in the normal slate text colour.
struct KpiItem
{
    QString label;
    QString value;
    std::optional<QColor> valueColor;
    QString route;
};

// Collects the counts whose sections are visible for the company, in display order. Defects and
// out-of-service vehicles turn amber and red from a count of 1, so a zero stays neutral; the
// checks count is never coloured. The result is empty when all three sections are hidden, which
// the strip handles by collapsing.
QList<KpiItem> kpiItems(const OfficeDashboardData &data)
{
    const Company &company = data.company();
    QList<KpiItem> items;
    if (OfficeDashboardPresentation::isVisible(company, OfficeDashboardSection::openDefects)) {
        const int count = data.openDefectCount();
        items.append({QStringLiteral("Open defects"), QString::number(count),
                      count >= 1 ? std::optional<QColor>(AppPalette::amber) : std::nullopt,
                      QStringLiteral("/office/defects")});
    }
    if (OfficeDashboardPresentation::isVisible(company, OfficeDashboardSection::checks)) {
        items.append({QStringLiteral("Checks"), QString::number(data.checksTodayCount()),
                      std::nullopt, QStringLiteral("/office/checks")});
    }
    if (OfficeDashboardPresentation::isVisible(company, OfficeDashboardSection::offRoad)) {
        const int count = data.outOfServiceVehicleCount();
        items.append({QStringLiteral("Out of service"), QString::number(count),
                      count >= 1 ? std::optional<QColor>(AppPalette::red) : std::nullopt,
                      QStringLiteral("/office/vehicles")});
    }
    return items;
}

QWidget *kpiCell(const KpiItem &item)
{
    OfficeDashboardTapRow *cell = tapRow(item.route, QStringLiteral("kpiCell"), item.label);
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(14, AppSpacing::md, 14, AppSpacing::md);
    layout->setSpacing(AppSpacing::xxs);
    QLabel *value
        = textLabel(item.value, 24, AppWeight::bold, item.valueColor.value_or(kSlateText));
    value->setObjectName(QStringLiteral("kpiValue"));
    officeDashboardColourText(value, item.valueColor.value_or(kSlateText));
    layout->addWidget(value);
    QLabel *label = elidedLabel(item.label, 12, kGreyText);
    label->setObjectName(QStringLiteral("kpiLabel"));
    layout->addWidget(label);
    return cell;
}

} // namespace office_dashboard_cards_detail

namespace odc = office_dashboard_cards_detail;

// Info shares the final return with any value outside the enum. There is no default case, so a
// compiler that warns about unhandled enumerators can point out a newly added severity.
QColor officeDashboardSeverityColor(OfficeDashboardAttentionSeverity severity)
{
    switch (severity) {
    case OfficeDashboardAttentionSeverity::critical:
        return AppPalette::red;
    case OfficeDashboardAttentionSeverity::warning:
        return AppPalette::amber;
    case OfficeDashboardAttentionSeverity::info:
        break;
    }
    return AppPalette::brandBlue;
}

void officeDashboardColourText(QLabel *label, const QColor &color)
{
    // setStyleSheet replaces the label's whole sheet, so any rules set on the label earlier are
    // lost. A label that needs further rules must have them set together with the colour.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(color)));
}

QString officeDashboardMaintenanceLabel(MaintenanceScheduleType type)
{
    switch (type) {
    case MaintenanceScheduleType::mot:
        return QStringLiteral("MOT");
    case MaintenanceScheduleType::service:
        return QStringLiteral("Service");
    case MaintenanceScheduleType::majorService:
        return QStringLiteral("Major Service");
    case MaintenanceScheduleType::minorService:
        return QStringLiteral("Minor Service");
    case MaintenanceScheduleType::preventativeMaintenanceInspection:
        return QStringLiteral("PMI");
    // Types without a name of their own get the general "Maintenance" label, so a new enumerator
    // shows a usable title until it is given a case here.
    default:
        break;
    }
    return QStringLiteral("Maintenance");
}

OfficeDashboardSectionTitle::OfficeDashboardSectionTitle(const QString &text, bool onBrand,
                                                         QWidget *parent)
    : QLabel(text, parent)
{
    setObjectName(QStringLiteral("sectionTitle"));
    OfficeDashboardVisual::applySectionTitle(this, onBrand);
}

OfficeDashboardSectionTitle::~OfficeDashboardSectionTitle() = default;

OfficeDashboardCellLabel::OfficeDashboardCellLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setObjectName(QStringLiteral("boardCell"));
    // Plain text matches paintEvent, which draws the string as it stands. With automatic format
    // detection, a name containing markup could be measured as rich text but drawn as raw
    // characters.
    setTextFormat(Qt::PlainText);
    setToolTip(platform::ui::plainToolTip(text));
    setMinimumWidth(0);
}

OfficeDashboardCellLabel::~OfficeDashboardCellLabel() = default;

// Works out the cut from the current font and width on each call, so nothing needs refreshing
// after a resize. Text that fits comes back whole.
QString OfficeDashboardCellLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

// Replaces QLabel's own painting entirely, keeping only the label's font, text colour, alignment
// and contents rectangle. TextSingleLine turns line breaks into spaces, so the text stays on one
// line.
void OfficeDashboardCellLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), int(alignment() | Qt::TextSingleLine), shownText());
}

OfficeDashboardTapRow::OfficeDashboardTapRow(QString route, QWidget *parent)
    : QAbstractButton(parent)
    , m_route(std::move(route))
{
    // The parameter has been moved from by now, so the checks read m_route. An empty route
    // disables the button, which stops clicks, and also takes it out of the tab order.
    setEnabled(!m_route.isEmpty());
    setCursor(m_route.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setFocusPolicy(m_route.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

OfficeDashboardTapRow::~OfficeDashboardTapRow() = default;

// The marker is painted and takes no part in the layout, so a repaint is enough. An invalid colour
// removes the bar.
void OfficeDashboardTapRow::setMarker(const QColor &color)
{
    m_marker = color;
    update();
}

// The size comes from the layout the maker installed. Until there is one, 40 by 40 serves as the
// hint and minimumSizeHint allows zero.
QSize OfficeDashboardTapRow::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize(40, 40);
}

QSize OfficeDashboardTapRow::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize(0, 0);
}

// QAbstractButton leaves painting to its subclasses, so the pressed and focused look is drawn
// here; the child widgets paint themselves on top. The marker is filled after the tint so that its
// colour stays unmixed.
void OfficeDashboardTapRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (isDown() || (hasFocus() && isEnabled()))
        painter.fillRect(rect(), AppPalette::withOpacity(AppPalette::brandBlue, 0.06));
    if (m_marker.isValid())
        painter.fillRect(QRect(0, 0, 3, height()), m_marker);
}

OfficeDashboardKpiStrip::OfficeDashboardKpiStrip(OfficeDashboardDataPtr data, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kpiStrip"));
    auto *outer = OfficeLayouts::column(this);
    const QList<odc::KpiItem> items = odc::kpiItems(*data);
    if (items.isEmpty()) {
        // Nothing to show takes no space.
        setFixedHeight(0);
        // Leaves m_cells empty and m_grid null. Later resize events still call arrange, which
        // returns on the empty cell list before it touches the grid.
        return;
    }
    auto *body = new QWidget;
    m_grid = new QGridLayout(body);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    for (const odc::KpiItem &item : items)
        m_cells.append(odc::kpiCell(item));
    m_card = new OfficeDashboardSurfaceCard(body, QMargins(0, 0, 0, 0));
    outer->addWidget(m_card);
    // Lays the cells out at once, without waiting for a resize event. If the widget has no width
    // yet, it assumes the width at which a single row just fits, such as 3 * 118 = 354 for three
    // cells.
    arrange(width() > 0 ? width() : minCellWidth * int(items.size()));
}

OfficeDashboardKpiStrip::~OfficeDashboardKpiStrip() = default;

// Applies only when the cells don't fit in one row. arrange caps the result at the number of
// cells, so the grid never has more columns than cells.
int OfficeDashboardKpiStrip::gridColumnsFor(int width)
{
    if (width >= 900)
        return 7;
    if (width >= 720)
        return 4;
    if (width >= 520)
        return 3;
    return 2;
}

void OfficeDashboardKpiStrip::arrange(int width)
{
    // The empty check must stay first in this method, as m_grid is null when there are no cells.
    // The width check ends the cycle in which a new arrangement changes the height and so causes
    // another resize at the same width.
    if (m_cells.isEmpty() || width == m_arrangedWidth)
        return;
    m_arrangedWidth = width;
    const int count = int(m_cells.size());
    // Three cells need 354 pixels for one row. At 300 they go into a grid instead, with min(2, 3)
    // = 2 columns.
    const bool row = width >= minCellWidth * count;
    const int columns = row ? count : std::min(gridColumnsFor(width), count);
    // The arrangement depends only on these two values, so most steps of a window drag end here
    // without rebuilding the grid.
    if (row == m_row && columns == m_columns && m_grid->count() > 0)
        return;
    m_row = row;
    m_columns = columns;
    // Take the cells out, drop the old dividers, and lay them out again.
    for (QWidget *cell : std::as_const(m_cells))
        m_grid->removeWidget(cell);
    // Deletes every widget still in the grid, which is why the cells have to be taken out first:
    // otherwise they would be destroyed and m_cells would hold dangling pointers. takeAt hands
    // over the layout item, so that is deleted too.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int c = 0; c < columns * 2; ++c)
        m_grid->setColumnStretch(c, 0);
    // Rounds up, so a part-filled last row counts: three cells in two columns give (3 + 2 - 1) / 2
    // = 2 rows.
    const int rows = (count + columns - 1) / columns;
    for (int i = 0; i < count; ++i) {
        const int r = i / columns;
        const int c = i % columns;
        // Cells take the even grid rows and columns, which leaves the odd ones free for dividers.
        // In two columns, the third cell has r = 1 and c = 0 and lands at grid position (2, 0).
        m_grid->addWidget(m_cells.at(i), r * 2, c * 2);
        m_grid->setColumnStretch(c * 2, 1);
        // The last cell of all counts as the end of its row even when the row is short, so no
        // divider hangs beside an empty place.
        const bool lastInRow = c == columns - 1 || i == count - 1;
        if (!lastInRow)
            m_grid->addWidget(odc::divider(true), r * 2, c * 2 + 1);
        // A line is drawn only under a cell that has another below it. With three cells in two
        // columns, the first gets one (0 + 2 < 3) and the second does not (1 + 2 = 3).
        if (!row && r < rows - 1 && i + columns < count)
            m_grid->addWidget(odc::divider(), r * 2 + 1, c * 2);
    }
}

void OfficeDashboardKpiStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

OfficeDashboardDesktopContent::OfficeDashboardDesktopContent(OfficeDashboardDataPtr data,
                                                             std::function<void()> refresh,
                                                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeDashboardDesktopContent"));
    auto *outer = OfficeLayouts::column(this);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("dashboardScroll"));
    // The column is resized to the viewport's width, and with the horizontal bar off the board
    // scrolls only up and down.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *column = new QWidget;
    column->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, AppSpacing::lg);
    layout->setSpacing(AppSpacing::md);
    scroll->setWidget(column);

    auto *header = new QHBoxLayout;
    QLabel *date = odc::textLabel(data->clock().formatDate(data->now()), AppType::label,
                                  AppWeight::semiBold, odc::kGreyText);
    date->setObjectName(QStringLiteral("dashboardDate"));
    header->addWidget(date, 1);
    auto *refreshButton = new QToolButton;
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    refreshButton->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), 18, odc::kGreyText));
    refreshButton->setToolTip(QStringLiteral("Refresh"));
    refreshButton->setAccessibleName(QStringLiteral("Refresh"));
    refreshButton->setAutoRaise(true);
    // The lambda keeps its own copy of the callback, and an empty one makes the button do nothing.
    // The board doesn't reload itself here; whoever supplied the callback has to bring in new
    // data.
    connect(refreshButton, &QToolButton::clicked, this, [refresh] {
        if (refresh)
            refresh();
    });
    header->addWidget(refreshButton);
    layout->addLayout(header);

    layout->addWidget(new OfficeDashboardKpiStrip(data));
    layout->addWidget(new OfficeDashboardSectionTitle(QStringLiteral("Needs attention")));
    layout->addWidget(odc::attentionList(*data));

    if (OfficeDashboardPresentation::isVisible(data->company(),
                                               OfficeDashboardSection::todaysShifts)) {
        layout->addWidget(new OfficeDashboardSectionTitle(QStringLiteral("On now")));
        const QList<Shift> live = data->liveNowShifts();
        // The whole day is tested before the live list, so a day with no shifts at all reads
        // differently from a day with shifts of which none is running now.
        if (data->shifts().isEmpty())
            layout->addWidget(odc::messageCard(QStringLiteral("No shifts scheduled for today.")));
        else if (!live.isEmpty())
            layout->addWidget(odc::liveShiftTable(*data, live, QStringLiteral("onNowTable")));
        else
            layout->addWidget(odc::messageCard(QStringLiteral("No one is on shift right now.")));
        const QList<Shift> rest = data->restOfTodayShifts();
        // The heading is added only along with its table, so when nothing is left today the
        // section disappears completely instead of showing a message.
        if (!rest.isEmpty()) {
            layout->addWidget(new OfficeDashboardSectionTitle(QStringLiteral("Rest of today")));
            layout->addWidget(odc::liveShiftTable(*data, rest, QStringLiteral("restOfTodayTable")));
        }
    }
    // Always shown on the desktop board, whatever the due-soon preference says.
    layout->addWidget(new OfficeDashboardSectionTitle(QStringLiteral("Upcoming")));
    layout->addWidget(odc::upcomingMaintenanceList(*data));
    // Takes up the spare height on a tall window, so the sections stay together at the top.
    layout->addStretch(1);
}

OfficeDashboardDesktopContent::~OfficeDashboardDesktopContent() = default;
