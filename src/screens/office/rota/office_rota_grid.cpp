/*
 * Lays out a week of shifts as one row per driver and seven day columns, paints it, and turns
 * mouse and keyboard input into requests on m_actions. setWeek stores the data and relayout places
 * rows and chips in content coordinates, where y 0 is the top of the first row, below the header.
 * Painting, hit testing and the keyboard focus read the same rectangles; toViewport and hitAt
 * convert between content and viewport. A press, a drag and the key focus are held as row, day and
 * chip indices, so they hold only for the rows they were taken from. No shift is changed here: a
 * request goes out as a signal, and the result shows once setWeek is called again.
 */
#include "screens/office/rota/office_rota_grid.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <algorithm>

#include "app/ui/app_theme.h"
#include "rota/office_rota_presentation.h"
#include "rota/shift_formatters.h"
#include "screens/office/rota/office_rota_drag.h"
#include "widgets/office_style.h"

namespace {

namespace RotaGridRules = OfficeRotaPresentation;

// A day cell's padding, least height and "Add" line, under a header row that stays put.
constexpr int kRotaGridHeaderHeight = 48;
constexpr int kRotaGridCellPadding = 4;
constexpr int kRotaGridAddButtonHeight = 28;
// An empty cell needs only 4 + 28 + 4 = 36 pixels, so this minimum decides its height; a cell with
// one single-line chip already needs 68.
constexpr int kRotaGridMinimumCellHeight = 56;
constexpr int kRotaGridLine = 16; // one text line of a chip
constexpr int kRotaGridChipPadding = 6;
constexpr int kRotaGridChipGap = 4;
const QColor kRotaGridAccentBlue{0x1E, 0x88, 0xC7};
const QColor kRotaGridDivider{0xE5, 0xE7, 0xEB};

QColor rotaGridTint(const QColor &color, double opacity)
{
    QColor tinted = color;
    tinted.setAlphaF(float(opacity));
    return tinted;
}

// Chip buttons are measured and painted with fonts built here, so both get the same text widths.
QFont rotaGridFont(int pixelSize, AppWeight::Weight weight, bool strikeOut = false)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setStrikeOut(strikeOut);
    return font;
}

} // namespace

OfficeRotaGrid::OfficeRotaGrid(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("rotaGrid"));
    setAccessibleName(QStringLiteral("Rota week"));
    // Lets both a click and Tab give the grid the focus, which the arrow and action keys need.
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(24);
    horizontalScrollBar()->setSingleStep(24);
}

OfficeRotaGrid::~OfficeRotaGrid() = default;

// Replaces the whole week. The days must be set before relayout, which sorts the shifts by them,
// and whatever indexes the old rows or shifts is dropped first. The data must not be null here, as
// its vehicles are read at once.
void OfficeRotaGrid::setWeek(std::shared_ptr<const OfficeRotaData> data, CompanyClock clock,
                             CompanyDateTime weekStart, QDate today)
{
    m_data = std::move(data);
    m_clock = std::move(clock);
    m_days = RotaGridRules::weekDays(m_clock, weekStart);
    m_dayLabels.clear();
    // Stays -1 when today is outside this week, and painting then tints no column.
    m_todayColumn = -1;
    for (int i = 0; i < m_days.size(); ++i) {
        const QDate date = RotaGridRules::dayDate(m_clock, m_days.at(i));
        // Noon stands for the day in the label, well away from clock changes around midnight.
        m_dayLabels.append(m_clock.formatDayLabel(m_clock.combineLocal(date, 12, 0)));
        if (date == today)
            m_todayColumn = i;
    }
    m_registrations.clear();
    for (const Vehicle &vehicle : m_data->vehicles)
        m_registrations.insert(vehicle.id, vehicle.registration);
    // The texts are keyed by shift index, and in the new data the same index may be another shift.
    m_chipTexts.clear();
    // A button still held down from the old week must not act on the new one: with no chip
    // pressed, later moves and the release find nothing to drag or click.
    m_pressed = {};
    m_drag.reset();
    m_dropTarget.reset();
    relayout();
    // A reload after a keyboard action keeps the place, as far as the new week still has it.
    clampKeyFocus();
}

// Rebuilds the rows from m_data: first sorts the shifts into cells and works out chip heights,
// then stacks chips within cells and rows below each other. It runs for a new week and when a
// resize changes the column width.
void OfficeRotaGrid::relayout()
{
    m_rows.clear();
    if (!m_data) {
        updateScrollBars();
        return;
    }
    m_columnWidth = RotaGridRules::dayColumnWidth(viewport()->width());
    QHash<QString, int> rowOfDriver;
    m_rows.resize(m_data->drivers.size());
    for (int i = 0; i < m_data->drivers.size(); ++i)
        rowOfDriver.insert(m_data->drivers.at(i).id, i);
    // The company-local midnights bound the days, so a shift's day is found by its instant
    // alone, without reading every start in the zone.
    std::array<qint64, 8> bounds{};
    // Seven day starts plus the end of the week. The end is counted in calendar days, since a week
    // with a one-hour clock change lasts 167 or 169 hours, not 168.
    for (int i = 0; i < 7; ++i)
        bounds[std::size_t(i)] = m_days.at(i).microsecondsSinceEpoch();
    bounds[7] = m_clock.addCalendarDays(m_days.first(), 7).microsecondsSinceEpoch();
    for (int index = 0; index < m_data->shifts.size(); ++index) {
        const Shift &shift = m_data->shifts.at(index);
        const auto row = rowOfDriver.constFind(shift.driverId);
        // A shift whose driver is not in the list has no row and is left out.
        if (row == rowOfDriver.cend())
            continue;
        const qint64 start = shift.scheduledStart.microsecondsSinceEpoch();
        // The week's first instant belongs to it and its end does not. This also keeps the search
        // below within days 0 to 6.
        if (start < bounds[0] || start >= bounds[7])
            continue;
        // The first bound later than the start, less one, is the day: a start exactly on bounds[2]
        // finds index 3 and gives day 2, while one microsecond earlier gives day 1. A shift that
        // runs past midnight appears only on the day it starts.
        const int day
            = int(std::upper_bound(bounds.cbegin(), bounds.cend(), start) - bounds.cbegin()) - 1;
        const RotaGridRules::ChipActions actions = RotaGridRules::chipActions(shift);
        Chip chip;
        // The chip refers to its shift by position in m_data->shifts, so rows and data must be
        // replaced together.
        chip.shiftIndex = index;
        chip.hasNotes = !shift.notes.value_or(QString()).trimmed().isEmpty();
        chip.hasNonWorking = shift.nonWorkingStart.has_value() && shift.nonWorkingEnd.has_value();
        chip.hasVehicle = !shift.normalizedVehicleAssignment().vehicleIds.isEmpty();
        chip.confirmed = shift.isStandbyConfirmed();
        chip.actionLine = actions.confirm || actions.swap || actions.cancel || actions.remove;
        // The schedule line plus one for each flag that is set; paintChip steps through the same
        // flags, so a new line has to be added in both. With notes, a vehicle and an action line
        // that is 4 lines, and the height is 4 * 16 + 2 * 6 = 76.
        const int lines = 1 + int(chip.hasNotes) + int(chip.hasNonWorking) + int(chip.hasVehicle)
            + int(chip.confirmed) + int(chip.actionLine);
        chip.height = lines * kRotaGridLine + 2 * kRotaGridChipPadding;
        m_rows[*row].cells[std::size_t(day)].chips.append(chip);
    }
    int top = 0;
    for (Row &row : m_rows) {
        int height = kRotaGridMinimumCellHeight;
        for (Cell &cell : row.cells) {
            int y = kRotaGridCellPadding;
            for (Chip &chip : cell.chips) {
                // Relative to the top of the row, so chips keep their place in the cell wherever
                // the row ends up.
                chip.top = y;
                y += chip.height + kRotaGridChipGap;
            }
            // After the loop y already includes the gap under the last chip. One 28-pixel chip
            // leaves y at 4 + 28 + 4 = 36, and the button and padding bring the cell to 68.
            cell.height = std::max(kRotaGridMinimumCellHeight,
                                   y + kRotaGridAddButtonHeight + kRotaGridCellPadding);
            height = std::max(height, cell.height);
        }
        row.top = top;
        row.height = height;
        // The extra pixel is the divider between rows: two rows of height 56 start at 0 and 57,
        // and the line is drawn at 56.
        top += height + 1;
    }
    updateScrollBars();
    viewport()->update();
}

int OfficeRotaGrid::contentHeight() const
{
    return m_rows.isEmpty() ? 0 : m_rows.last().top + m_rows.last().height;
}

// Fits the ranges to the laid-out content. The header takes no part in vertical scrolling, so only
// the height below it counts: with a viewport of 648 and rows of 900 in all, 600 pixels show them
// and the bar goes up to 300.
void OfficeRotaGrid::updateScrollBars()
{
    const int width = RotaGridRules::kDriverColumnWidth + 7 * m_columnWidth;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    const int rowsHeight = viewport()->height() - kRotaGridHeaderHeight;
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - rowsHeight));
    verticalScrollBar()->setPageStep(std::max(1, rowsHeight));
    // Before its first real size the grid has no room to scroll in; the place waits for it.
    if (m_pendingScroll && !m_rows.isEmpty() && viewport()->height() > kRotaGridHeaderHeight) {
        // A scroll bar clamps its value to its range, so the place can be restored only after the
        // ranges above are set. It is used once and then forgotten, so that later resizes leave
        // the user's own scrolling alone.
        horizontalScrollBar()->setValue(m_pendingScroll->x());
        verticalScrollBar()->setValue(m_pendingScroll->y());
        m_pendingScroll.reset();
    }
}

QPoint OfficeRotaGrid::scrollPlace() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// Keeps the place until it can be applied. On a visible grid with rows that is now; otherwise a
// later setWeek or resize applies it through updateScrollBars. A second call before then replaces
// the first.
void OfficeRotaGrid::setScrollPlace(QPoint place)
{
    m_pendingScroll = place;
    if (isVisible())
        updateScrollBars();
}

void OfficeRotaGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const int width = RotaGridRules::dayColumnWidth(viewport()->width());
    // Chip heights do not depend on the width, so unless the columns change the layout stands and
    // only the scroll ranges need fitting.
    if (width != m_columnWidth)
        relayout();
    else
        updateScrollBars();
}

// In content coordinates: x counts from the left of the driver column, y from the top of the first
// row. The height is the row's, so a cell with few chips still fills the row down to its divider.
QRect OfficeRotaGrid::cellContentRect(int row, int day) const
{
    const Row &r = m_rows.at(row);
    return QRect(RotaGridRules::kDriverColumnWidth + day * m_columnWidth, r.top, m_columnWidth,
                 r.height);
}

QRect OfficeRotaGrid::chipContentRect(int row, int day, int chip) const
{
    const QRect cell = cellContentRect(row, day);
    const Chip &c = m_rows.at(row).cells[std::size_t(day)].chips.at(chip);
    return QRect(cell.left() + kRotaGridCellPadding, cell.top() + c.top,
                 cell.width() - 2 * kRotaGridCellPadding, c.height);
}

// Sits one gap below the last chip, or at the top padding of an empty cell. This must agree with
// the room relayout left for the button when it worked out the cell height.
QRect OfficeRotaGrid::addContentRect(int row, int day) const
{
    const QRect cell = cellContentRect(row, day);
    const Cell &c = m_rows.at(row).cells[std::size_t(day)];
    int y = kRotaGridCellPadding;
    if (!c.chips.isEmpty())
        y = c.chips.last().top + c.chips.last().height + kRotaGridChipGap;
    return QRect(cell.left() + kRotaGridCellPadding, cell.top() + y, 64, kRotaGridAddButtonHeight);
}

// Places a chip's action links from its right edge leftwards and returns them in reading order.
// paintChip works out the same places for itself, so the order of the links, the font and the
// spacing have to be changed in both.
QList<QPair<OfficeRotaGrid::ChipButton, QRect>> OfficeRotaGrid::buttonContentRects(int row, int day,
                                                                                   int chip) const
{
    QList<QPair<ChipButton, QRect>> buttons;
    const Chip &c = m_rows.at(row).cells[std::size_t(day)].chips.at(chip);
    if (!c.actionLine || !m_data)
        return buttons;
    const QRect rect = chipContentRect(row, day, chip);
    const RotaGridRules::ChipActions actions
        = RotaGridRules::chipActions(m_data->shifts.at(c.shiftIndex));
    QList<QPair<ChipButton, QString>> shown;
    if (actions.remove)
        shown.append({ChipButton::remove, QStringLiteral("Delete")});
    if (actions.confirm)
        shown.append({ChipButton::confirm, QStringLiteral("Confirm")});
    if (actions.swap)
        shown.append({ChipButton::swap, QStringLiteral("Swap")});
    if (actions.cancel)
        shown.append({ChipButton::cancel, QStringLiteral("Cancel")});
    // Has to be the font paintChip uses for the links, or clicks would miss the painted words.
    const QFontMetrics metrics(rotaGridFont(11, AppWeight::semiBold));
    // The top of the chip's last line. QRect::bottom is top + height - 1, hence the + 1: in a
    // two-line chip of height 44 this is 44 - 6 - 16 = 22 below the chip's top, just where the
    // second line starts.
    const int top = rect.bottom() - kRotaGridChipPadding - kRotaGridLine + 1;
    int right = rect.right() - 6;
    for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
        const int width = metrics.horizontalAdvance(it->second) + 6;
        // With right at 93 and a width of 40 the link covers 54 to 93, and the next one ends at
        // 51, which leaves two pixels between them. Walking backwards and prepending keeps the
        // list in the order of shown.
        buttons.prepend({it->first, QRect(right - width + 1, top, width, kRotaGridLine + 2)});
        right -= width + 2;
    }
    return buttons;
}

// Shifts by the scroll position and puts content y 0 just below the header. hitAt does the
// reverse.
QRect OfficeRotaGrid::toViewport(const QRect &content) const
{
    return content.translated(-horizontalScrollBar()->value(),
                              kRotaGridHeaderHeight - verticalScrollBar()->value());
}

// Scrolls no further than needed to bring the rectangle in, on each axis by itself. With 500
// pixels for rows and a rectangle ending at 699 the bar moves to 200, which shows 200 to 699. A
// rectangle that starts above or left of the view is aligned to that edge instead.
void OfficeRotaGrid::ensureContentVisible(const QRect &content)
{
    const int rowsHeight = viewport()->height() - kRotaGridHeaderHeight;
    QScrollBar *vertical = verticalScrollBar();
    if (content.top() < vertical->value())
        vertical->setValue(content.top());
    else if (content.bottom() > vertical->value() + rowsHeight)
        vertical->setValue(content.bottom() - rowsHeight + 1);
    QScrollBar *horizontal = horizontalScrollBar();
    if (content.left() < horizontal->value())
        horizontal->setValue(content.left());
    else if (content.right() > horizontal->value() + viewport()->width())
        horizontal->setValue(content.right() - viewport()->width() + 1);
}

// Searches the laid-out chips, not the data, so a shift that relayout left out is not found. The
// result is row, day and chip, as chipContentRect takes them.
std::optional<std::array<int, 3>> OfficeRotaGrid::findChip(const QString &shiftId) const
{
    if (!m_data)
        return std::nullopt;
    for (int row = 0; row < m_rows.size(); ++row) {
        for (int day = 0; day < 7; ++day) {
            const QList<Chip> &chips = m_rows.at(row).cells[std::size_t(day)].chips;
            for (int chip = 0; chip < chips.size(); ++chip) {
                if (m_data->shifts.at(chips.at(chip).shiftIndex).id == shiftId)
                    return std::array<int, 3>{row, day, chip};
            }
        }
    }
    return std::nullopt;
}

// Scrolls the cell into view and returns where it then is in the viewport; an index outside the
// week gives an empty rectangle and no scrolling.
QRect OfficeRotaGrid::cellRect(int row, int day)
{
    if (row < 0 || row >= m_rows.size() || day < 0 || day > 6)
        return {};
    // Scrolling comes first, because toViewport reads the scroll bars and would otherwise return
    // the old place.
    ensureContentVisible(cellContentRect(row, day));
    return toViewport(cellContentRect(row, day));
}

QRect OfficeRotaGrid::chipRect(const QString &shiftId)
{
    const auto found = findChip(shiftId);
    if (!found)
        return {};
    const QRect content = chipContentRect((*found)[0], (*found)[1], (*found)[2]);
    ensureContentVisible(content);
    return toViewport(content);
}

QRect OfficeRotaGrid::addButtonRect(int row, int day)
{
    if (row < 0 || row >= m_rows.size() || day < 0 || day > 6)
        return {};
    ensureContentVisible(addContentRect(row, day));
    return toViewport(addContentRect(row, day));
}

QRect OfficeRotaGrid::swapButtonRect(const QString &shiftId)
{
    return actionButtonRect(shiftId, ChipButton::swap);
}

// Gives an empty rectangle when the shift has no chip or its chip does not offer this action.
QRect OfficeRotaGrid::actionButtonRect(const QString &shiftId, ChipButton button)
{
    const auto found = findChip(shiftId);
    if (!found || !m_data)
        return {};
    const auto [row, day, chip] = *found;
    for (const auto &[kind, rect] : buttonContentRects(row, day, chip)) {
        if (kind == button) {
            // Brings the whole chip into view, not just the link. The link's rectangle is in
            // content coordinates, so it is still right after the scroll.
            ensureContentVisible(chipContentRect(row, day, chip));
            return toViewport(rect);
        }
    }
    return {};
}

// Binary search over the row tops, which relayout leaves in ascending order. With rows of height
// 56 at 0 and 57, y 57 gives row 1, while y 56 is the divider under row 0 and gives -1, as do
// places above the first row and below the last.
int OfficeRotaGrid::rowAt(int contentY) const
{
    const auto after = std::upper_bound(m_rows.cbegin(), m_rows.cend(), contentY,
                                        [](int y, const Row &row) { return y < row.top; });
    if (after == m_rows.cbegin())
        return -1;
    const int row = int(std::distance(m_rows.cbegin(), after)) - 1;
    return contentY < m_rows.at(row).top + m_rows.at(row).height ? row : -1;
}

// Finds what lies under a viewport position, from the row down to a link on a chip. The header,
// the driver column and the space beyond the last column give no row, so callers test for a
// negative row or chip before they use the indices.
OfficeRotaGrid::Hit OfficeRotaGrid::hitAt(const QPoint &viewportPos) const
{
    Hit hit;
    if (viewportPos.y() < kRotaGridHeaderHeight || !m_data)
        return hit;
    const QPoint content(viewportPos.x() + horizontalScrollBar()->value(),
                         viewportPos.y() - kRotaGridHeaderHeight + verticalScrollBar()->value());
    const int dayX = content.x() - RotaGridRules::kDriverColumnWidth;
    // Also turns away a column width of zero, so the division below has a positive divisor and a
    // result from 0 to 6.
    if (dayX < 0 || dayX >= 7 * m_columnWidth)
        return hit;
    hit.row = rowAt(content.y());
    if (hit.row < 0)
        return hit;
    hit.day = dayX / m_columnWidth;
    const QList<Chip> &chips = m_rows.at(hit.row).cells[std::size_t(hit.day)].chips;
    for (int i = 0; i < chips.size(); ++i) {
        if (chipContentRect(hit.row, hit.day, i).contains(content)) {
            hit.chip = i;
            for (const auto &[kind, rect] : buttonContentRects(hit.row, hit.day, i)) {
                if (rect.contains(content))
                    hit.button = kind;
            }
            // A chip takes the hit whether or not a link was under the position; the "Add" button
            // is tested only where there is no chip.
            return hit;
        }
    }
    hit.addButton = addContentRect(hit.row, hit.day).contains(content);
    return hit;
}

// Only notes what was pressed. Whether it becomes a click or a drag is settled by the moves and
// the release that follow.
void OfficeRotaGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_pressed = hitAt(pos);
    m_drag.reset();
    m_dropTarget.reset();
    // Armed for a press on a chip, even one that may not be moved: follow asks chipActions before
    // it lets a drag start. The corner is converted because the pointer is in viewport coordinates
    // too.
    if (m_pressed.chip >= 0)
        m_drag.press(
            pos,
            toViewport(chipContentRect(m_pressed.row, m_pressed.day, m_pressed.chip)).topLeft());
    event->accept();
}

void OfficeRotaGrid::mouseMoveEvent(QMouseEvent *event)
{
    // The test for a pressed chip must come before the lookup below, which uses the pressed
    // indices unchecked.
    if (!(event->buttons() & Qt::LeftButton) || m_pressed.chip < 0 || !m_data) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    const Chip &chip
        = m_rows.at(m_pressed.row).cells[std::size_t(m_pressed.day)].chips.at(m_pressed.chip);
    const Shift &shift = m_data->shifts.at(chip.shiftIndex);
    const QPoint pos = event->position().toPoint();
    if (!m_drag.follow(pos, shift))
        return;
    const Hit over = hitAt(pos);
    // Worked out afresh on each move of a drag, so the mark goes away once the pointer leaves a
    // cell that accepts the shift, and a release there moves nothing.
    m_dropTarget.reset();
    if (over.row >= 0 && over.day >= 0
        && RotaGridRules::acceptsDrop(m_clock, m_data->drivers.at(over.row), shift,
                                      m_days.at(over.day))) {
        m_dropTarget = qMakePair(over.row, over.day);
    }
    viewport()->update();
    event->accept();
}

// Ends a drag with a move request, or treats press and release on the same thing as a click. The
// state is copied and cleared before any signal goes out, so whatever the signal leads to finds
// the grid at rest.
void OfficeRotaGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_data) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const Hit pressed = m_pressed;
    const bool dragged = m_drag.dragging();
    const std::optional<QPair<int, int>> target = m_dropTarget;
    m_pressed = {};
    m_drag.reset();
    m_dropTarget.reset();
    viewport()->update();
    event->accept();
    // The signals may lead to the grid being replaced: nothing of it is read after them.
    const std::shared_ptr<const OfficeRotaData> data = m_data;
    // A drag does not turn into a click: let go where no cell accepts it, or back on its own chip,
    // it cannot open the editor.
    if (dragged) {
        if (target) {
            const Shift shift = data->shifts.at(m_rows.at(pressed.row)
                                                    .cells[std::size_t(pressed.day)]
                                                    .chips.at(pressed.chip)
                                                    .shiftIndex);
            Q_EMIT m_actions->moveRequested(shift, data->drivers.at(target->first),
                                            m_days.at(target->second));
        }
        return;
    }
    // A click counts only if it ends in the cell, and on the chip, where it began. Sliding off
    // before letting go calls it off.
    const Hit released = hitAt(event->position().toPoint());
    if (released.row != pressed.row || released.day != pressed.day || released.chip != pressed.chip
        || released.row < 0)
        return;
    if (pressed.chip >= 0) {
        const Shift shift = data->shifts.at(m_rows.at(pressed.row)
                                                .cells[std::size_t(pressed.day)]
                                                .chips.at(pressed.chip)
                                                .shiftIndex);
        const RotaGridRules::ChipActions actions = RotaGridRules::chipActions(shift);
        // A link fires only if press and release hit the same one. Pressed on "Swap" and released
        // on "Confirm", the button is none but pressed.button is not, so the edit below is skipped
        // as well. A press on the chip's body and a release on a link still counts as an edit.
        const ChipButton button
            = pressed.button == released.button ? pressed.button : ChipButton::none;
        if (button == ChipButton::swap && actions.swap)
            Q_EMIT m_actions->swapRequested(shift);
        else if (button == ChipButton::confirm && actions.confirm)
            Q_EMIT m_actions->confirmRequested(shift);
        else if (button == ChipButton::cancel && actions.cancel)
            Q_EMIT m_actions->cancelRequested(shift);
        else if (button == ChipButton::remove && actions.remove)
            Q_EMIT m_actions->deleteRequested(shift);
        else if (button == ChipButton::none && pressed.button == ChipButton::none && actions.edit)
            Q_EMIT m_actions->editRequested(shift);
        return;
    }
    // A click in the empty part of a cell does nothing.
    if (pressed.addButton && released.addButton)
        Q_EMIT m_actions->addRequested(data->drivers.at(pressed.row), m_days.at(pressed.day));
}

// Formats a shift's lines once and keeps them until the next setWeek, so that repainting while
// scrolling or dragging does not format them again. The order is fixed: schedule, notes,
// non-working time, vehicle. A missing one is stored as an empty string to keep the others at
// their index. Use the reference before asking for another shift, as that may add to the cache.
const QStringList &OfficeRotaGrid::chipTexts(int shiftIndex)
{
    auto found = m_chipTexts.find(shiftIndex);
    if (found != m_chipTexts.end())
        return *found;
    const Shift &shift = m_data->shifts.at(shiftIndex);
    QStringList texts;
    texts.append(ShiftFormatters::scheduleLabel(shift, m_clock));
    texts.append(shift.notes.value_or(QString()).trimmed());
    texts.append(ShiftFormatters::rotaNonWorkingLabel(shift, m_clock).value_or(QString()));
    texts.append(ShiftFormatters::vehicleDisplay(shift, m_registrations).value_or(QString()));
    return *m_chipTexts.insert(shiftIndex, texts);
}

// Draws the lines in the order in which relayout counted them, each 16 pixels below the one
// before. A line drawn without being counted would run over the chip's lower edge.
void OfficeRotaGrid::paintChip(QPainter &painter, const Chip &chip, const QRect &rect, bool lifted)
{
    const Shift &shift = m_data->shifts.at(chip.shiftIndex);
    const QColor accent = QColor::fromRgba(RotaGridRules::accent(shift, m_data->presets));
    const bool cancelled = shift.status == ShiftStatus::cancelled;
    painter.save();
    // The chip being dragged stays in its cell, faded, while its card follows the pointer.
    if (lifted)
        painter.setOpacity(OfficeRotaShiftDrag::kLiftedOpacity);
    QPainterPath path;
    // Half a pixel in on each side, so that the 1-pixel outline stays within the chip's rectangle.
    path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, Qt::white);
    painter.fillPath(path, AppPalette::statusBackground(accent));
    painter.setPen(QPen(AppPalette::statusBorder(accent), 1));
    painter.drawPath(path);
    const QStringList &texts = chipTexts(chip.shiftIndex);
    QRect line(rect.left() + 8, rect.top() + kRotaGridChipPadding, rect.width() - 16,
               kRotaGridLine);
    painter.setFont(rotaGridFont(AppType::caption, AppWeight::bold, cancelled));
    painter.setPen(AppPalette::ink);
    // Leaves 14 pixels at the right for the drag icon, which a cancelled shift does not show.
    painter.drawText(line.adjusted(0, 0, cancelled ? 0 : -14, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     texts.at(0));
    if (!cancelled) {
        painter.setFont(AppTheme::iconFont(14));
        painter.setPen(AppPalette::grey);
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("drag_indicator"));
    }
    painter.setFont(rotaGridFont(11, AppWeight::regular));
    // Moves down a line only for a part that is shown, so a missing one leaves no gap: with a
    // vehicle and no notes or non-working time, the vehicle is on the second line, 22 pixels below
    // the chip's top.
    const auto next = [&line](bool shown) {
        if (shown)
            line.translate(0, kRotaGridLine);
        return shown;
    };
    painter.setPen(AppPalette::slate);
    if (next(chip.hasNotes))
        painter.drawText(
            line, Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(texts.at(1), Qt::ElideRight, line.width()));
    if (next(chip.hasNonWorking))
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, texts.at(2));
    if (next(chip.hasVehicle))
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, texts.at(3));
    if (next(chip.confirmed)) {
        painter.setFont(rotaGridFont(11, AppWeight::bold));
        painter.setPen(AppPalette::green);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Confirmed"));
    }
    if (next(chip.actionLine)) {
        painter.setFont(rotaGridFont(11, AppWeight::semiBold));
        // Shares the line with the links: the word stands at the left, and any links start from
        // the right.
        if (cancelled) {
            painter.setPen(AppPalette::slate);
            painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Cancelled"));
        }
        const RotaGridRules::ChipActions actions = RotaGridRules::chipActions(shift);
        // The same places the hit test uses, measured from the chip's right edge.
        QList<QPair<QString, QColor>> shown;
        // The same order as in buttonContentRects; swapping two here alone would put a click on
        // the wrong action.
        if (actions.remove)
            shown.append({QStringLiteral("Delete"), AppPalette::red});
        if (actions.confirm)
            shown.append({QStringLiteral("Confirm"), AppPalette::actionBlue});
        if (actions.swap)
            shown.append({QStringLiteral("Swap"), AppPalette::actionBlue});
        if (actions.cancel)
            shown.append({QStringLiteral("Cancel"), AppPalette::actionBlue});
        int right = rect.right() - 6;
        for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
            const int width = painter.fontMetrics().horizontalAdvance(it->first) + 6;
            painter.setPen(it->second);
            painter.drawText(QRect(right - width + 1, line.top(), width, line.height()),
                             Qt::AlignCenter, it->first);
            right -= width + 2;
        }
    }
    painter.restore();
}

// Paints in layers: the rows in content coordinates, then the header, which follows only sideways
// scrolling, and last the dragged card in viewport coordinates.
void OfficeRotaGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, Qt::white);
    if (!m_data)
        return;
    const int scrollX = horizontalScrollBar()->value();
    const int scrollY = verticalScrollBar()->value();
    const int width = RotaGridRules::kDriverColumnWidth + 7 * m_columnWidth;
    const int viewHeight = viewport()->height();

    // Rows in view only: found by their offsets, never by walking the week.
    painter.save();
    // Set before the translation, so the clip is in viewport coordinates and stays below the
    // header however far the rows are scrolled.
    painter.setClipRect(
        QRect(0, kRotaGridHeaderHeight, viewport()->width(), viewHeight - kRotaGridHeaderHeight));
    painter.translate(-scrollX, kRotaGridHeaderHeight - scrollY);
    // The scroll value is the content y at the top of the visible rows. If it falls on a divider
    // rowAt gives -1, and painting starts from row 0: more rows are drawn, but the picture is the
    // same.
    int first = rowAt(scrollY);
    if (first < 0)
        first = 0;
    const QFont nameFont = rotaGridFont(AppType::label, AppWeight::bold);
    const QFont addFont = rotaGridFont(AppType::caption, AppWeight::semiBold);
    for (int row = first; row < m_rows.size(); ++row) {
        const Row &r = m_rows.at(row);
        // The row tops ascend, so no later row can be in view either.
        if (r.top > scrollY + viewHeight)
            break;
        // Drawn before the chips and the drop mark, so it lies under both.
        if (m_todayColumn >= 0) {
            painter.fillRect(
                QRect(RotaGridRules::kDriverColumnWidth + m_todayColumn * m_columnWidth, r.top,
                      m_columnWidth, r.height),
                rotaGridTint(kRotaGridAccentBlue, 0.04));
        }
        painter.setFont(nameFont);
        painter.setPen(AppPalette::ink);
        painter.drawText(QRect(10, r.top + 8, RotaGridRules::kDriverColumnWidth - 16, 40),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         m_data->drivers.at(row).displayName);
        for (int day = 0; day < 7; ++day) {
            const QRect cell = cellContentRect(row, day);
            if (m_dropTarget && m_dropTarget->first == row && m_dropTarget->second == day)
                paintRotaDropTarget(painter, cell);
            const QList<Chip> &chips = r.cells[std::size_t(day)].chips;
            for (int i = 0; i < chips.size(); ++i) {
                const bool lifted = m_drag.dragging() && m_pressed.row == row
                    && m_pressed.day == day && m_pressed.chip == i;
                paintChip(painter, chips.at(i), chipContentRect(row, day, i), lifted);
            }
            painter.setFont(addFont);
            painter.setPen(AppPalette::actionBlue);
            painter.drawText(addContentRect(row, day), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("+ Add"));
            // The ring shows only while the grid has the focus. It goes around the focused chip,
            // or just inside the cell's edges when the focus is on the cell itself.
            if (hasFocus() && m_keyFocus.row == row && m_keyFocus.day == day) {
                const QRect ring = m_keyFocus.chip >= 0
                    ? chipContentRect(row, day, m_keyFocus.chip).adjusted(-2, -2, 2, 2)
                    : cell.adjusted(1, 1, -2, -2);
                painter.setPen(QPen(kRotaGridAccentBlue, 2));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(ring, 6, 6);
            }
        }
        painter.setPen(kRotaGridDivider);
        // Drawn in the pixel relayout left between two rows; the last row has none below it.
        if (row + 1 < m_rows.size())
            painter.drawLine(0, r.top + r.height, width, r.top + r.height);
    }
    painter.setPen(kRotaGridDivider);
    // Eight lines, for both edges of seven columns. They run the height of the view from the
    // scroll position, so they go on below the last row when the rows do not fill it.
    for (int day = 0; day <= 7; ++day) {
        const int x = RotaGridRules::kDriverColumnWidth + day * m_columnWidth;
        painter.drawLine(x, scrollY, x, scrollY + viewHeight);
    }
    painter.restore();

    // The header stays in place above the rows.
    painter.save();
    painter.translate(-scrollX, 0);
    painter.fillRect(QRect(0, 0, width, kRotaGridHeaderHeight), QColor(0xF8, 0xFA, 0xFC));
    painter.setPen(kRotaGridDivider);
    painter.drawLine(0, kRotaGridHeaderHeight - 1, width, kRotaGridHeaderHeight - 1);
    painter.setFont(rotaGridFont(11, AppWeight::regular));
    painter.setPen(AppPalette::slate);
    painter.drawText(QRect(10, 0, RotaGridRules::kDriverColumnWidth - 10, kRotaGridHeaderHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Driver"));
    for (int day = 0; day < m_dayLabels.size(); ++day) {
        const QRect header(RotaGridRules::kDriverColumnWidth + day * m_columnWidth, 0,
                           m_columnWidth, kRotaGridHeaderHeight - 1);
        const bool today = day == m_todayColumn;
        if (today)
            painter.fillRect(header, rotaGridTint(kRotaGridAccentBlue, 0.08));
        const QString label = m_dayLabels.at(day);
        // Splits at the first space into two lines: a label such as "Mon 5 May" becomes "Mon" over
        // "5 May". A label with no space is shown whole on both.
        const qsizetype space = label.indexOf(QLatin1Char(' '));
        const QString top = space < 0 ? label : label.left(space);
        const QString bottom = space < 0 ? label : label.mid(space + 1);
        painter.setFont(rotaGridFont(11, AppWeight::semiBold));
        painter.setPen(today ? kRotaGridAccentBlue : AppPalette::slate);
        painter.drawText(header.adjusted(8, 6, -4, -kRotaGridHeaderHeight / 2),
                         Qt::AlignLeft | Qt::AlignVCenter, top);
        painter.setFont(rotaGridFont(AppType::label, AppWeight::bold));
        painter.setPen(today ? kRotaGridAccentBlue : AppPalette::ink);
        painter.drawText(header.adjusted(8, kRotaGridHeaderHeight / 2 - 2, -4, -4),
                         Qt::AlignLeft | Qt::AlignVCenter, bottom);
    }
    painter.restore();

    // Painted after both restores, because cardRect is in viewport coordinates, and last, so that
    // the card may pass over the header.
    if (m_drag.dragging() && m_pressed.chip >= 0) {
        const Chip &chip
            = m_rows.at(m_pressed.row).cells[std::size_t(m_pressed.day)].chips.at(m_pressed.chip);
        const Shift &shift = m_data->shifts.at(chip.shiftIndex);
        paintRotaDragCard(painter, m_drag.cardRect(),
                          QColor::fromRgba(RotaGridRules::accent(shift, m_data->presets)),
                          chipTexts(chip.shiftIndex).at(0));
    }
}

// Brings the focus back within the current rows and cells; chip -1 means the cell itself. Code
// that indexes m_rows by the key focus relies on this having run since the rows last changed.
void OfficeRotaGrid::clampKeyFocus()
{
    KeyFocus focus = m_keyFocus;
    if (m_rows.isEmpty()) {
        m_keyFocus = {};
        return;
    }
    focus.row = std::clamp(focus.row, 0, int(m_rows.size()) - 1);
    focus.day = std::clamp(focus.day, 0, 6);
    const int chips = int(m_rows.at(focus.row).cells[std::size_t(focus.day)].chips.size());
    // For an empty cell this gives -1, the cell itself. If the last of three chips was focused and
    // two are left, index 2 becomes 1; a focus already on the cell stays there, since chips - 1 is
    // at least -1.
    focus.chip = std::min(focus.chip, chips - 1);
    m_keyFocus = focus;
    if (hasFocus())
        setAccessibleDescription(keyFocusDescription());
}

// The one way the keys move the focus: it clamps the place, scrolls it into view, updates the
// description for screen readers and repaints the ring. A place outside the week may be passed in.
void OfficeRotaGrid::setKeyFocus(KeyFocus focus)
{
    m_keyFocus = focus;
    clampKeyFocus();
    // A grid not laid out yet has no room to scroll in; it shows the place when focused.
    if (!m_rows.isEmpty() && isVisible()) {
        const KeyFocus &f = m_keyFocus;
        ensureContentVisible(f.chip >= 0 ? chipContentRect(f.row, f.day, f.chip)
                                         : cellContentRect(f.row, f.day));
    }
    setAccessibleDescription(keyFocusDescription());
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    viewport()->update();
}

// Names the focused place by driver and shift id rather than by index, so that it can be found
// again in other data where rows and chips have moved.
OfficeRotaGrid::KeyPlace OfficeRotaGrid::keyPlace() const
{
    KeyPlace place;
    place.day = m_keyFocus.day;
    if (m_data && m_keyFocus.row >= 0 && m_keyFocus.row < m_data->drivers.size())
        place.driverId = m_data->drivers.at(m_keyFocus.row).id;
    if (const Shift *shift = keyFocusShift())
        place.shiftId = shift->id;
    return place;
}

// Prefers the shift, wherever it is now, so the focus follows one that was moved to another cell.
// If it is not in this week, the focus goes to the driver's cell on the saved day, and if the
// driver is gone too, the row stays as it was.
void OfficeRotaGrid::setKeyPlace(const KeyPlace &place)
{
    if (!place.shiftId.isEmpty()) {
        if (const auto found = findChip(place.shiftId)) {
            setKeyFocus({(*found)[0], (*found)[1], (*found)[2]});
            return;
        }
    }
    KeyFocus focus = m_keyFocus;
    focus.day = place.day;
    focus.chip = -1;
    if (m_data) {
        for (int row = 0; row < m_data->drivers.size(); ++row) {
            if (m_data->drivers.at(row).id == place.driverId) {
                focus.row = row;
                break;
            }
        }
    }
    setKeyFocus(focus);
}

// Null when the focus is on a cell rather than a chip. The pointer leads into m_data, so it must
// not be used once the week may have been replaced.
const Shift *OfficeRotaGrid::keyFocusShift() const
{
    if (!m_data || m_rows.isEmpty() || m_keyFocus.chip < 0)
        return nullptr;
    const Cell &cell = m_rows.at(m_keyFocus.row).cells[std::size_t(m_keyFocus.day)];
    if (m_keyFocus.chip >= cell.chips.size())
        return nullptr;
    return &m_data->shifts.at(cell.chips.at(m_keyFocus.chip).shiftIndex);
}

// What a screen reader is told of the place: driver and day, then the focused shift, or for a cell
// the number of its shifts, such as "1 shift" or "0 shifts". The C and S keys are mentioned only
// when they would do something.
QString OfficeRotaGrid::keyFocusDescription() const
{
    if (!m_data || m_rows.isEmpty() || m_keyFocus.day >= m_dayLabels.size())
        return {};
    const QString place = m_data->drivers.at(m_keyFocus.row).displayName + QStringLiteral(", ")
        + m_dayLabels.at(m_keyFocus.day);
    if (const Shift *shift = keyFocusShift()) {
        QString text
            = place + QStringLiteral(": ") + ShiftFormatters::scheduleLabel(*shift, m_clock);
        if (shift->status == ShiftStatus::cancelled)
            text += QStringLiteral(" (cancelled)");
        const RotaGridRules::ChipActions actions = RotaGridRules::chipActions(*shift);
        if (actions.confirm)
            text += QStringLiteral(". C confirms");
        if (actions.swap)
            text += QStringLiteral(". S swaps");
        return text;
    }
    const int count
        = int(m_rows.at(m_keyFocus.row).cells[std::size_t(m_keyFocus.day)].chips.size());
    return place + QStringLiteral(": ")
        + (count == 1 ? QStringLiteral("1 shift") : QStringLiteral("%1 shifts").arg(count));
}

void OfficeRotaGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    clampKeyFocus();
    setAccessibleDescription(keyFocusDescription());
    viewport()->update();
}

// The ring is painted only with the focus, so it has to be cleared here.
void OfficeRotaGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// Control with an arrow moves the focused shift by one cell, a plain arrow moves the focus, and
// the other keys act on the focused place. Keys with no use here go on to the base class.
void OfficeRotaGrid::keyPressEvent(QKeyEvent *event)
{
    if (!m_data || m_rows.isEmpty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const bool move = event->modifiers().testFlag(Qt::ControlModifier);
    const int key = event->key();
    KeyFocus focus = m_keyFocus;
    const auto chipsIn = [this](int row, int day) {
        return int(m_rows.at(row).cells[std::size_t(day)].chips.size());
    };
    if (move
        && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up
            || key == Qt::Key_Down)) {
        // Accepted even if the move is then refused, so that the base class does not scroll the
        // grid instead.
        event->accept();
        const Shift *focused = keyFocusShift();
        if (!focused || !RotaGridRules::chipActions(*focused).drag)
            return;
        const int row = focus.row + (key == Qt::Key_Down ? 1 : key == Qt::Key_Up ? -1 : 0);
        const int day = focus.day + (key == Qt::Key_Right ? 1 : key == Qt::Key_Left ? -1 : 0);
        if (row < 0 || row >= m_rows.size() || day < 0 || day > 6)
            return;
        // The same rule as for a drop with the mouse, so the keyboard cannot ask for a move that a
        // drag would refuse.
        if (!RotaGridRules::acceptsDrop(m_clock, m_data->drivers.at(row), *focused, m_days.at(day)))
            return;
        // Copied before the signal, since the pointer and the lists may not outlive a reload that
        // it leads to.
        const Shift shift = *focused;
        const AppUser driver = m_data->drivers.at(row);
        const CompanyDateTime target = m_days.at(day);
        // The place stays on the shift, which the reloaded week shows in its new cell.
        Q_EMIT m_actions->moveRequested(shift, driver, target);
        return;
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Stops at either end of the week without wrapping, and lands on the cell itself, as chip
        // numbers in two days have nothing to do with each other.
        focus.day = std::clamp(focus.day + (key == Qt::Key_Right ? 1 : -1), 0, 6);
        focus.chip = -1;
        setKeyFocus(focus);
        event->accept();
        return;
    case Qt::Key_Down:
        // Steps through the cell's chips before leaving it: with two chips the focus goes from -1
        // to 0 to 1 and then to the next driver's cell. On the last chip of the last row it stays
        // put.
        if (focus.chip + 1 < chipsIn(focus.row, focus.day))
            ++focus.chip;
        else if (focus.row + 1 < m_rows.size())
            focus = {focus.row + 1, focus.day, -1};
        setKeyFocus(focus);
        event->accept();
        return;
    case Qt::Key_Up:
        if (focus.chip >= 0)
            --focus.chip;
        else if (focus.row > 0)
            focus = {focus.row - 1, focus.day, chipsIn(focus.row - 1, focus.day) - 1};
        setKeyFocus(focus);
        event->accept();
        return;
    default:
        break;
    }
    // The signals may lead to the grid being replaced: nothing of it is read after them.
    const AppUser driver = m_data->drivers.at(focus.row);
    const CompanyDateTime day = m_days.at(focus.day);
    const Shift *focused = keyFocusShift();
    // A copy rather than the pointer, so that the shift stays valid while a signal is handled.
    const std::optional<Shift> shift = focused ? std::optional<Shift>(*focused) : std::nullopt;
    const RotaGridRules::ChipActions actions
        = shift ? RotaGridRules::chipActions(*shift) : RotaGridRules::ChipActions{};
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        // On a cell Enter adds a shift and on a chip it edits that shift; a shift that may not be
        // edited is left alone, and nothing is added instead.
        if (!shift)
            Q_EMIT m_actions->addRequested(driver, day);
        else if (actions.edit)
            Q_EMIT m_actions->editRequested(*shift);
        return;
    case Qt::Key_Insert:
        event->accept();
        // Adds to the cell even when one of its chips is focused, where Enter would edit.
        Q_EMIT m_actions->addRequested(driver, day);
        return;
    // The standby's own links, as the chip's "Confirm" and "Swap" are for the mouse.
    case Qt::Key_C:
        event->accept();
        // With Control held the key does nothing, so Ctrl+C does not confirm a shift by accident.
        if (shift && actions.confirm && !move)
            Q_EMIT m_actions->confirmRequested(*shift);
        return;
    case Qt::Key_S:
        event->accept();
        if (shift && actions.swap && !move)
            Q_EMIT m_actions->swapRequested(*shift);
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        event->accept();
        // Deleting comes before cancelling: a shift that offers both is deleted, one that offers
        // only cancelling is cancelled, and with the focus on a cell nothing happens.
        if (shift && actions.remove)
            Q_EMIT m_actions->deleteRequested(*shift);
        else if (shift && actions.cancel)
            Q_EMIT m_actions->cancelRequested(*shift);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}
