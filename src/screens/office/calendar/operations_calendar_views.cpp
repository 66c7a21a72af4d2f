/*
 * Builds the widgets that draw the calendar and turn input into signals. Canvases derived from
 * OperationsCalendarEventCanvas compute rectangles in layoutBlocks, hand them to setBlocks, and
 * share its painting, hit testing, keyboard, tooltip and fling handling; layout runs from the
 * resize event, so blocks exist once a size is known. The month canvas paints and hit-tests its
 * own cells, while the agenda, day list and side panel are made of row buttons. Selected events,
 * chosen days and flings leave as signals, and the two dialogs record the choice before they
 * accept. The toolbar moves its three parts between grid cells as its width changes.
 */
#include "screens/office/calendar/operations_calendar_views.h"

#include <QAccessible>
#include <QEasingCurve>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/ui/app_theme.h"
#include "platform/time/timer.h"
#include "platform/ui/dialog_shell.h"
#include "rota/operations_calendar_logic.h"
#include "screens/office/calendar/operations_calendar_colors.h"
#include "widgets/elided_label.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_arrangements.h"

namespace {

// The sideways travel, in pixels, that a release needs before its speed is looked at.
constexpr double kCalendarFlingMinDistance = 24.0;
// Travel beyond this makes a press a drag. A drag of 8 to 24 pixels is therefore neither a tap nor
// a fling.
constexpr double kCalendarTapSlop = 8.0;
constexpr int kCalendarWeekHeaderHeight = 48;
// The narrow week's blocks, one under another below each day's header.
constexpr int kCalendarColumnBlockHeight = 36;
// Used both to place the blocks and to count how many fit, so the two must change together.
constexpr int kCalendarColumnBlockGap = 4;
constexpr int kCalendarColumnHeaderHeight = 24;
// Blocks of 22 stack from 3 in steps of 25, so two of them end at 50, inside this height.
constexpr int kCalendarWeekAllDayHeight = 58;
constexpr int kCalendarDayAllDayEmptyHeight = 36;
constexpr int kCalendarAllDayBlockHeight = 22;
// Blocks of the single day have this fixed width and wrap onto further rows, unlike the week's,
// which take the width of their column.
constexpr int kCalendarDayAllDayBlockWidth = 220;
constexpr int kCalendarMonthHeading = 26;

// Written as #RRGGBB for style sheets, so an alpha value is dropped.
QString calendarColorName(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

// Made without a parent; the layout it is added to places it under the layout's widget, which then
// owns it.
QFrame *calendarDivider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(AppTheme::sheet(QStringLiteral("background: {borderBlue}; border: none;")));
    return line;
}

QLabel *calendarText(const QString &text, const QString &style)
{
    auto *label = new QLabel(text);
    // QLabel guesses the format by default, so a title that looks like markup would be rendered as
    // rich text. Plain text shows it as typed.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

// The day each event is listed under, in start order.
QHash<QDate, QList<OperationsCalendarEvent>>
calendarEventsByDay(const QList<OperationsCalendarEvent> &events, const CompanyClock &clock)
{
    QHash<QDate, QList<OperationsCalendarEvent>> byDay;
    // insert() replaces an earlier entry, so this relies on groupByDay giving one group per date.
    for (const OperationsCalendarDay &day : OperationsCalendarLogic::groupByDay(events, clock))
        byDay.insert(day.date.date(), day.events);
    return byDay;
}

void paintCalendarBlock(QPainter &painter, const OperationsCalendarEventCanvas::Block &block,
                        const QString &text)
{
    // The accent already carries the order of status, job type and kind, so the strip and the tint
    // agree.
    const QColor accent = OperationsCalendarColors::eventAccent(block.event);
    painter.save();
    QPainterPath path;
    path.addRoundedRect(block.rect, 4, 4);
    painter.fillPath(path, OperationsCalendarColors::tinted(accent, 0.12));
    // The clip makes the 3-pixel accent strip follow the rounded left corners; it is lifted again
    // before the text is drawn.
    painter.setClipPath(path);
    painter.fillRect(QRectF(block.rect.left(), block.rect.top(), 3, block.rect.height()), accent);
    painter.setClipping(false);
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSizeF(block.compact ? 11 : 9);
    painter.setFont(font);
    painter.setPen(OperationsCalendarColors::kBodyText);
    // The left inset keeps the text clear of the accent strip: it starts at 6, or right beside the
    // strip at 3 in a compact block, where width is scarce.
    const QRectF textRect = block.rect.adjusted(block.compact ? 3 : 6, 1, -2, -1);
    const QFontMetricsF metrics(font);
    if (block.compact) {
        // One line, ending in "…" when the block is too narrow, however tall: a label turned
        // up the block reads sideways. The tooltip holds the whole title. A strip too narrow
        // even for "…" keeps the label's first letter, so no block is left blank.
        QString line = metrics.elidedText(text, Qt::ElideRight, textRect.width());
        // elidedText can come back with nothing when not even the ellipsis fits.
        if (line.isEmpty())
            line = text.left(1);
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, line);
    } else if (textRect.height() < 30) {
        // A short block holds one line.
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text, Qt::ElideRight, textRect.width()));
    } else {
        // Two lines at most, the second cut with an ellipsis.
        const QString elided = metrics.elidedText(text, Qt::ElideRight, textRect.width() * 2);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, elided);
    }
    painter.restore();
}

} // namespace

// The rules are tied to the object name, so the border and background stay on this frame and do
// not spread to the labels and rows inside it. The name must therefore be usable as a style sheet
// selector.
QFrame *operationsCalendarFrame(const QString &name, const QString &rules)
{
    auto *frame = new QFrame;
    frame->setObjectName(name);
    frame->setStyleSheet(QLatin1Char('#') + name + QStringLiteral(" { ") + rules
                         + QStringLiteral(" }"));
    return frame;
}

// ---- fling ----

void OperationsCalendarFlingTracker::press(const QPointF &position, quint64 timestampMs)
{
    // A new press replaces one that was never released, so distance and time count from the
    // latest.
    pressedAt = position;
    pressedTimestamp = timestampMs;
}

// The distance is |dx| + |dy|: 5 across and 4 down make 9 and count as a move, 4 and 4 do not.
// release() forgets the press, so callers ask this first; without a press the answer is false.
bool OperationsCalendarFlingTracker::moved(const QPointF &position) const
{
    return pressedAt && (position - *pressedAt).manhattanLength() > kCalendarTapSlop;
}

// Returns 1 for a quick drag to the left, -1 for one to the right and nothing otherwise. Vertical
// travel plays no part in the decision.
std::optional<int> OperationsCalendarFlingTracker::release(const QPointF &position,
                                                           quint64 timestampMs)
{
    if (!pressedAt)
        return std::nullopt;
    const double dx = position.x() - pressedAt->x();
    // Converting before subtracting keeps an earlier timestamp from wrapping round in unsigned
    // arithmetic, and the floor of 1 ms prevents a division by zero.
    const double elapsed = std::max<double>(1.0, double(timestampMs) - double(pressedTimestamp));
    // Cleared before the early returns below, so a press yields at most one result.
    pressedAt.reset();
    if (std::abs(dx) < kCalendarFlingMinDistance)
        return std::nullopt;
    // Pixels per second: -120 pixels in 300 ms is -400 and steps forward, while the same distance
    // in 800 ms is -150, under the limit of 200, and does nothing.
    const double velocity = dx * 1000.0 / elapsed;
    if (velocity < -OperationsCalendarPresentation::kFlingSpeed)
        return 1;
    if (velocity > OperationsCalendarPresentation::kFlingSpeed)
        return -1;
    return std::nullopt;
}

OperationsCalendarFlingWatcher::OperationsCalendarFlingWatcher(QObject *parent)
    : QObject(parent)
{ }

OperationsCalendarFlingWatcher::~OperationsCalendarFlingWatcher() = default;

// The filter goes onto the children that exist at this moment. Rows added later are not covered,
// so the lists call this at the end of their constructors.
void OperationsCalendarFlingWatcher::watch(QWidget *widget)
{
    widget->installEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool OperationsCalendarFlingWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Press and release can reach different child widgets, so global positions are used to
        // keep them comparable. The press itself is passed on, so a row button still reacts to it.
        m_tracker.press(mouse->globalPosition(), mouse->timestamp());
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Read before release(), which clears the press that moved() measures from.
        const bool moved = m_tracker.moved(mouse->globalPosition());
        if (const std::optional<int> days
            = m_tracker.release(mouse->globalPosition(), mouse->timestamp())) {
            Q_EMIT flung(*days);
            // Swallowing the release keeps the row under the pointer from also reporting a click.
            return true;
        }
        // A drag that was no fling is no tap either.
        if (moved)
            return true;
    }
    return QObject::eventFilter(watched, event);
}

// ---- canvas ----

OperationsCalendarEventCanvas::OperationsCalendarEventCanvas(CompanyClock clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(std::move(clock))
    , m_tooltipTimer(new platform::Timer(this))
{
    // Without tracking, Qt sends move events only while a button is held, and the hover tooltip
    // depends on them.
    setMouseTracking(true);
    // Takes focus by Tab as well as by click, so that the blocks can be walked with the keyboard.
    setFocusPolicy(Qt::StrongFocus);
    // One timeout per start: the tooltip appears once after the pointer has entered a block and
    // the delay has run.
    m_tooltipTimer->setSingleShot(true);
    m_tooltipTimer->setInterval(std::chrono::milliseconds(kTooltipDelayMs));
    connect(m_tooltipTimer, &platform::Timer::timeout, this,
            &OperationsCalendarEventCanvas::showPendingTooltip);
}

OperationsCalendarEventCanvas::~OperationsCalendarEventCanvas() = default;

// Searches from the last block back, because paintEvent draws in list order and the last one drawn
// lies on top. The pointer refers into m_blocks and must not be kept past the next setBlocks.
const OperationsCalendarEventCanvas::Block *
OperationsCalendarEventCanvas::blockAt(const QPointF &point) const
{
    for (auto block = m_blocks.crbegin(); block != m_blocks.crend(); ++block) {
        if (block->rect.contains(point))
            return &*block;
    }
    return nullptr;
}

// The canvases finish their layout here. The keyboard position is an index and survives a relayout
// as long as it is in range, so it marks a place in the list rather than a particular event.
void OperationsCalendarEventCanvas::setBlocks(QList<Block> blocks)
{
    m_blocks = std::move(blocks);
    if (m_keyBlock && *m_keyBlock >= m_blocks.size())
        m_keyBlock.reset();
    // A wanted event id waits until there are blocks to search. It is taken out of the member
    // before the search, so later relayouts do not move the keyboard position back to it.
    if (!m_pendingKeyEvent.isEmpty() && !m_blocks.isEmpty()) {
        const QString wanted = std::exchange(m_pendingKeyEvent, QString());
        std::optional<int> found;
        for (int i = 0; i < m_blocks.size() && !found; ++i) {
            if (m_blocks.at(i).event.id == wanted)
                found = i;
        }
        // When the wanted event is no longer among the blocks, the first one takes its place.
        // setKeyBlock repaints, so this path can return without update().
        setKeyBlock(found.value_or(0));
        return;
    }
    update();
}

// Gives the event's id rather than its index, so the position can be handed to another canvas
// whose blocks are ordered differently. Empty when no block is chosen.
QString OperationsCalendarEventCanvas::keyEventId() const
{
    return m_keyBlock && *m_keyBlock < m_blocks.size() ? m_blocks.at(*m_keyBlock).event.id
                                                       : QString();
}

// Can be called before the first layout: the id is stored and setBlocks applies it once blocks
// arrive. With blocks already present, passing them through setBlocks again applies it at once.
void OperationsCalendarEventCanvas::setKeyEvent(const QString &eventId)
{
    m_pendingKeyEvent = eventId;
    if (!m_blocks.isEmpty())
        setBlocks(m_blocks);
}

// The index must lie inside m_blocks, as it is read without a check; no index clears the position
// and the description.
void OperationsCalendarEventCanvas::setKeyBlock(std::optional<int> index)
{
    m_keyBlock = index;
    const QString description = index
        ? OperationsCalendarPresentation::blockTooltip(m_blocks.at(*index).event, m_clock)
        : QString();
    // The description is set before the event is sent, so a screen reader that asks in response
    // gets the new text.
    setAccessibleDescription(description);
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    // The timed lanes scroll: the block the keyboard reaches is brought into view.
    for (QWidget *above = parentWidget(); index && above; above = above->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(above);
        // Of the ancestors, only a scroll area holding this canvas itself will do, because the
        // block's rectangle is in this canvas's coordinates.
        if (area && area->widget() == this) {
            const QRect block = m_blocks.at(*index).rect.toAlignedRect();
            // Centring on the block with half its size plus 8 as margin asks for the whole block
            // and 8 pixels around it.
            area->ensureVisible(block.center().x(), block.center().y(), block.width() / 2 + 8,
                                block.height() / 2 + 8);
            break;
        }
    }
    update();
}

void OperationsCalendarEventCanvas::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // With nothing to walk through, the key goes to the base class, which leaves it for the parent
    // widget.
    if (m_blocks.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int last = int(m_blocks.size()) - 1;
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        // The first arrow press lands on block 0; after that the position moves by one and stops
        // at the ends. With 3 blocks, Down on index 2 stays at 2.
        setKeyBlock(m_keyBlock ? std::min(*m_keyBlock + 1, last) : 0);
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        setKeyBlock(m_keyBlock ? std::max(*m_keyBlock - 1, 0) : 0);
        event->accept();
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
        setKeyBlock(key == Qt::Key_Home ? 0 : last);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Accepted before the signal goes out, in keeping with leaving this canvas alone
        // afterwards. Without a chosen block the key is still consumed.
        event->accept();
        if (m_keyBlock) {
            // The screen may rebuild the grid from this signal: nothing of it is read after.
            const OperationsCalendarEvent opened = m_blocks.at(*m_keyBlock).event;
            Q_EMIT eventActivated(opened);
        }
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void OperationsCalendarEventCanvas::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Tabbing in lands on the first event, so one key more opens it.
    if (!m_keyBlock && !m_blocks.isEmpty())
        setKeyBlock(0);
    // The focus ring is drawn only while the canvas has focus, so a change of focus needs a
    // repaint.
    update();
}

// Repaints to take the ring away. The position itself is kept, so focus coming back returns to the
// same block.
void OperationsCalendarEventCanvas::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

// The default draws nothing; canvases with lanes, headings or a surface of their own override it.
void OperationsCalendarEventCanvas::paintBackground(QPainter &)
{ }

// The background comes first, then the blocks in list order, and the focus ring last, so that no
// neighbouring block covers it.
void OperationsCalendarEventCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBackground(painter);
    for (const Block &block : m_blocks) {
        // Compact blocks are the narrow ones of the time grid, at most 36 pixels wide, so they
        // show a short label in place of the title.
        const QString text = block.compact ? OperationsCalendarLogic::compactGridLabel(block.event)
                                           : block.event.title;
        paintCalendarBlock(painter, block, text);
    }
    if (hasFocus() && m_keyBlock) {
        painter.setPen(QPen(OperationsCalendarColors::kAccentBlue, 2));
        painter.setBrush(Qt::NoBrush);
        // Drawn one pixel outside the block, so the ring does not cover its accent strip.
        painter.drawRoundedRect(m_blocks.at(*m_keyBlock).rect.adjusted(-1, -1, 1, 1), 6, 6);
    }
}

// Layout hangs on the size, so it is redone here. Qt delivers a resize event before a widget is
// first shown, which is how the first blocks come about.
void OperationsCalendarEventCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutBlocks();
}

// Starts both readings of the gesture, fling and tap; the release decides between them.
void OperationsCalendarEventCanvas::mousePressEvent(QMouseEvent *event)
{
    m_fling.press(event->globalPosition(), event->timestamp());
    m_pressedBlock.reset();
    // The index is remembered and not the pointer, since a relayout between press and release
    // would leave the pointer dangling.
    if (const Block *block = blockAt(event->position()))
        m_pressedBlock = int(block - m_blocks.constData());
    event->accept();
}

void OperationsCalendarEventCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    // Asked before release(), which forgets where the press was.
    const bool moved = m_fling.moved(event->globalPosition());
    if (const std::optional<int> days
        = m_fling.release(event->globalPosition(), event->timestamp())) {
        Q_EMIT flung(*days);
        return;
    }
    const Block *block = blockAt(event->position());
    // A tap needs press and release on the same block with no drag between. Sliding from one block
    // to the next, or pressing on empty space, opens nothing.
    if (!moved && block != nullptr && m_pressedBlock
        && *m_pressedBlock == int(block - m_blocks.constData()))
        Q_EMIT eventActivated(block->event);
    m_pressedBlock.reset();
}

void OperationsCalendarEventCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // Both points are looked up in the current blocks, and it is the blocks that are compared, not
    // the points. Moving about within one block therefore does not restart the delay.
    const Block *before = blockAt(m_hoverPoint);
    m_hoverPoint = event->position();
    const Block *now = blockAt(m_hoverPoint);
    if (now != before) {
        m_shownTooltip.clear();
        QToolTip::hideText();
        // Starting a running timer begins its delay again, so passing quickly over several blocks
        // shows no tooltip until the pointer stays on one.
        if (now != nullptr)
            m_tooltipTimer->start();
        else
            m_tooltipTimer->stop();
    }
    QWidget::mouseMoveEvent(event);
}

void OperationsCalendarEventCanvas::leaveEvent(QEvent *event)
{
    m_tooltipTimer->stop();
    m_shownTooltip.clear();
    // A point outside the widget, so coming back onto the same block counts as entering it and
    // starts the delay again.
    m_hoverPoint = QPointF(-1, -1);
    QWidget::leaveEvent(event);
}

// Looks the block up again when the delay ends, because a relayout may have moved the blocks in
// the meantime.
void OperationsCalendarEventCanvas::showPendingTooltip()
{
    const Block *block = blockAt(m_hoverPoint);
    if (block == nullptr)
        return;
    m_shownTooltip = OperationsCalendarPresentation::blockTooltip(block->event, m_clock);
    QToolTip::showText(mapToGlobal(m_hoverPoint.toPoint()), m_shownTooltip, this);
}

// ---- timed lanes ----

OperationsCalendarTimedCanvas::OperationsCalendarTimedCanvas(
    CompanyClock clock, QList<QDate> days, QHash<QDate, QList<OperationsCalendarEvent>> timedByDay,
    OperationsCalendarHourRange hours, QWidget *parent)
    : OperationsCalendarEventCanvas(std::move(clock), parent)
    , m_days(std::move(days))
    , m_timedByDay(std::move(timedByDay))
    , m_hours(hours)
{
    setObjectName(QStringLiteral("calendarTimedCanvas"));
    setAccessibleName(QStringLiteral("Timed events"));
    // Fourteen hours need 14 × 42 = 588 pixels. As a minimum height this makes the surrounding
    // scroll area scroll instead of squeezing the hours together.
    setMinimumHeight(int(std::ceil(m_hours.rows() * OperationsCalendarPresentation::kHourHeight)));
}

OperationsCalendarTimedCanvas::~OperationsCalendarTimedCanvas() = default;

// The days share what is left to the right of the hour axis; counting at least one day avoids a
// division by zero. The height comes from the hours and not from the widget, which the scroll area
// may have stretched beyond them.
QRectF OperationsCalendarTimedCanvas::laneRect(int dayIndex) const
{
    const double laneWidth
        = std::max(0.0, double(width() - kAxisWidth)) / std::max<qsizetype>(1, m_days.size());
    return QRectF(kAxisWidth + dayIndex * laneWidth, 0, laneWidth,
                  m_hours.rows() * OperationsCalendarPresentation::kHourHeight);
}

// Each day is laid out on its own. lanePlacements assigns overlapping events to lanes, blockWidth
// divides the day's width by the lane count of the placement, and blockTop and blockHeight place
// it on the clock.
void OperationsCalendarTimedCanvas::layoutBlocks()
{
    QList<Block> blocks;
    for (int index = 0; index < m_days.size(); ++index) {
        const QDate day = m_days.at(index);
        const QRectF lane = laneRect(index);
        // value() gives an empty list for a day without timed events, so the day simply adds no
        // blocks.
        for (const CalendarLanePlacement &placement :
             OperationsCalendarLogic::lanePlacements(m_timedByDay.value(day))) {
            const double width
                = OperationsCalendarPresentation::blockWidth(lane.width(), placement.laneCount);
            const double left
                = OperationsCalendarPresentation::blockLeft(placement.laneIndex, width);
            const double top
                = OperationsCalendarPresentation::blockTop(placement.event, day, m_hours, clock());
            const double height = OperationsCalendarPresentation::blockHeight(placement.event, day,
                                                                              m_hours, clock());
            // blockLeft counts from the edge of the day's lane, so the lane's own left is added.
            // The last value marks the block as compact.
            blocks.append(
                Block{QRectF(lane.left() + left, top, width, height), placement.event, true});
        }
    }
    setBlocks(std::move(blocks));
}

void OperationsCalendarTimedCanvas::paintBackground(QPainter &painter)
{
    painter.fillRect(rect(), Qt::white);
    QFont font = painter.font();
    font.setPointSizeF(8);
    painter.setFont(font);
    for (int row = 0; row < m_hours.rows(); ++row) {
        // Uses the same pixels per hour as blockTop, which is what keeps a block level with its
        // label.
        const double y = row * OperationsCalendarPresentation::kHourHeight;
        painter.setPen(QPen(OperationsCalendarColors::kLine, 0.5));
        painter.drawLine(QPointF(kAxisWidth, y), QPointF(width(), y));
        painter.setPen(OperationsCalendarColors::kSecondaryText);
        // The label hangs just below its line and ends 6 pixels short of the lanes. The hour is
        // padded to two digits, so 6 reads "06:00".
        painter.drawText(QRectF(0, y + 2, kAxisWidth - 6, 14), Qt::AlignRight | Qt::AlignTop,
                         QStringLiteral("%1:00").arg(m_hours.first + row, 2, 10, QLatin1Char('0')));
    }
    // A divider stands at the left edge of each day's lane, the first of them closing off the hour
    // axis. It runs the full height of the widget, also below the last hour.
    painter.setPen(QPen(OperationsCalendarColors::kLine, 1));
    for (int index = 0; index < m_days.size(); ++index) {
        const double x = laneRect(index).left();
        painter.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
}

// ---- all-day row ----

OperationsCalendarAllDayCanvas::OperationsCalendarAllDayCanvas(
    CompanyClock clock, QList<QDate> days, QHash<QDate, QList<OperationsCalendarEvent>> allDayByDay,
    QWidget *parent)
    : OperationsCalendarEventCanvas(std::move(clock), parent)
    , m_days(std::move(days))
    , m_allDayByDay(std::move(allDayByDay))
{
    setObjectName(QStringLiteral("calendarAllDayCanvas"));
    setAccessibleName(QStringLiteral("All-day events"));
    // The week's row has one height whatever it holds. The single day's height depends on how its
    // blocks wrap, so it is settled in layoutBlocks once the width is known.
    if (weekMode())
        setFixedHeight(kCalendarWeekAllDayHeight);
    else
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

OperationsCalendarAllDayCanvas::~OperationsCalendarAllDayCanvas() = default;

// Works from the width alone, which lets sizeHint and layoutBlocks arrive at the same height.
// value(0) yields an invalid date if there is no day, and so no events.
int OperationsCalendarAllDayCanvas::dayModeHeight(int width) const
{
    const qsizetype count = m_allDayByDay.value(m_days.value(0)).size();
    if (count == 0)
        return kCalendarDayAllDayEmptyHeight;
    const int usable = std::max(1, width - OperationsCalendarTimedCanvas::kAxisWidth - 8);
    // A row of n blocks has n - 1 gaps of 4, so one gap is added before dividing by 224. With 700
    // usable pixels, 704 / 224 gives 3 in a row, and 7 events need 3 rows, or 3 × 26 + 8 = 86
    // pixels. At least one block counts as fitting.
    const int perRow = std::max(1, (usable + 4) / (kCalendarDayAllDayBlockWidth + 4));
    const int rows = int((count + perRow - 1) / perRow);
    return rows * (kCalendarAllDayBlockHeight + 4) + 8;
}

QSize OperationsCalendarAllDayCanvas::sizeHint() const
{
    return {400, weekMode() ? kCalendarWeekAllDayHeight : dayModeHeight(width())};
}

// The same as the hint, so a layout short of room does not squeeze the row below the height its
// blocks need.
QSize OperationsCalendarAllDayCanvas::minimumSizeHint() const
{
    return sizeHint();
}

void OperationsCalendarAllDayCanvas::layoutBlocks()
{
    QList<Block> blocks;
    const double axis = OperationsCalendarTimedCanvas::kAxisWidth;
    if (weekMode()) {
        // paintBackground repeats this division for its column lines; the two must stay the same
        // or blocks drift away from them.
        const double column = std::max(0.0, width() - axis) / double(m_days.size());
        for (int index = 0; index < m_days.size(); ++index) {
            // The stack begins again at 3 for each day and grows by 25 per event, so a day's
            // events do not push down those of its neighbours.
            double top = 3;
            for (const OperationsCalendarEvent &event : m_allDayByDay.value(m_days.at(index))) {
                blocks.append(Block{
                    QRectF(axis + index * column + 2, top, column - 4, kCalendarAllDayBlockHeight),
                    event, false});
                top += kCalendarAllDayBlockHeight + 3;
            }
        }
    } else {
        double left = axis + 4;
        double top = 4;
        for (const OperationsCalendarEvent &event : m_allDayByDay.value(m_days.value(0))) {
            // Wraps when the next block would cross the right edge, except for the first block of
            // a row. On a canvas narrower than one block that exception keeps an empty row from
            // being left above it.
            if (left + kCalendarDayAllDayBlockWidth > width() && left > axis + 4) {
                left = axis + 4;
                top += kCalendarAllDayBlockHeight + 4;
            }
            blocks.append(
                Block{QRectF(left, top, kCalendarDayAllDayBlockWidth, kCalendarAllDayBlockHeight),
                      event, false});
            left += kCalendarDayAllDayBlockWidth + 4;
        }
        const int wanted = dayModeHeight(width());
        // Changing the height causes another resize and so another layout. The wanted height
        // depends on the width only, so the second pass finds it already set and the cycle ends.
        if (height() != wanted)
            setFixedHeight(wanted);
    }
    setBlocks(std::move(blocks));
}

void OperationsCalendarAllDayCanvas::paintBackground(QPainter &painter)
{
    painter.fillRect(rect(), Qt::white);
    QFont font = painter.font();
    font.setPointSizeF(10);
    painter.setFont(font);
    painter.setPen(OperationsCalendarColors::kSecondaryText);
    // The caption is centred in the axis area, beside the hour labels of the grid below.
    painter.drawText(QRectF(0, 0, OperationsCalendarTimedCanvas::kAxisWidth - 4, height()),
                     Qt::AlignCenter, QStringLiteral("All day"));
    // A single day needs no column lines.
    if (!weekMode())
        return;
    painter.setPen(QPen(OperationsCalendarColors::kLine, 1));
    const double axis = OperationsCalendarTimedCanvas::kAxisWidth;
    const double column = std::max(0.0, width() - axis) / double(m_days.size());
    for (int index = 0; index < m_days.size(); ++index)
        painter.drawLine(QPointF(axis + index * column, 0),
                         QPointF(axis + index * column, height()));
}

// ---- time grid ----

OperationsCalendarTimeGrid::OperationsCalendarTimeGrid(CompanyClock clock, QList<QDate> days,
                                                       QList<OperationsCalendarEvent> events,
                                                       QWidget *parent)
    : QFrame(parent)
{
    // More than one day makes a week. The same class serves both, with different rules for which
    // events are shown.
    const bool week = days.size() > 1;
    setObjectName(week ? QStringLiteral("calendarWeekGrid") : QStringLiteral("calendarDayGrid"));
    setAccessibleName(week ? QStringLiteral("Week") : QStringLiteral("Day"));
    // The rule is addressed by object name, so setObjectName has to run before this line.
    setStyleSheet(
        AppTheme::sheet(QStringLiteral("#%1 { background: white; border: 1px solid {borderBlue}; "
                                       "border-radius: 20px; }"))
            .arg(objectName()));
    QHash<QDate, QList<OperationsCalendarEvent>> timed;
    QHash<QDate, QList<OperationsCalendarEvent>> allDay;
    QList<OperationsCalendarEvent> shown;
    if (week) {
        // In a week an event appears under its listed day alone, and events listed outside the
        // given days are not picked up.
        const QHash<QDate, QList<OperationsCalendarEvent>> byDay
            = calendarEventsByDay(events, clock);
        for (const QDate &day : days) {
            for (const OperationsCalendarEvent &event : byDay.value(day)) {
                (event.allDay ? allDay : timed)[day].append(event);
                shown.append(event);
            }
        }
    } else {
        // A day shows everything under way on it, a holiday on each of its days.
        for (const OperationsCalendarEvent &event :
             OperationsCalendarPresentation::sortedByStart(events)) {
            // Checked against the company's day, so an event that began yesterday and is still
            // running is shown, though its listed day is another.
            if (!event.overlapsDay(days.front(), clock))
                continue;
            (event.allDay ? allDay : timed)[days.front()].append(event);
            shown.append(event);
        }
    }
    // Taken from the events shown and not from everything passed in, so an early start on some
    // other day does not add empty hours. One range then serves both the labels and the blocks.
    const OperationsCalendarHourRange hours
        = OperationsCalendarPresentation::visibleHourRange(shown, clock);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, AppSpacing::sm, 1, AppSpacing::sm);
    layout->setSpacing(0);

    // Today is the company's date and not that of the computer, which may be in another time zone.
    const QDate today = clock.nowLocal().date();
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("calendarDayHeaders"));
    auto *headerRow = new QHBoxLayout(header);
    // In a week the headings begin after the hour axis, so each stands over its lane; the equal
    // stretch given to the labels matches the equal lane widths below.
    headerRow->setContentsMargins(week ? OperationsCalendarTimedCanvas::kAxisWidth : 16, 0, 0, 0);
    headerRow->setSpacing(0);
    if (week)
        header->setFixedHeight(kCalendarWeekHeaderHeight);
    for (const QDate &day : days) {
        const bool isToday = day == today;
        // Stays untouched when today is not among the days.
        if (isToday)
            m_markedToday = day;
        auto *label = calendarText(
            OperationsCalendarPresentation::dayColumnLabel(day),
            QStringLiteral("color: %1; font-weight: 700; %2")
                .arg(calendarColorName(isToday ? OperationsCalendarColors::kAccentBlue
                                               : OperationsCalendarColors::kBodyText),
                     week ? QStringLiteral("font-size: 12px;")
                          : QStringLiteral("font-size: 18px;")));
        label->setObjectName(QStringLiteral("calendarDayHeader"));
        // Records on the label whether it is today's, apart from the colour that shows it.
        label->setProperty("today", isToday);
        label->setAlignment(week ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        headerRow->addWidget(label, 1);
    }
    layout->addWidget(header);
    layout->addWidget(calendarDivider());

    m_allDay = new OperationsCalendarAllDayCanvas(clock, days, allDay);
    // The grid passes on the signals of both canvases, so its owner connects to the grid and need
    // not know which row was used.
    connect(m_allDay, &OperationsCalendarEventCanvas::eventActivated, this,
            &OperationsCalendarTimeGrid::eventActivated);
    connect(m_allDay, &OperationsCalendarEventCanvas::flung, this,
            &OperationsCalendarTimeGrid::flung);
    layout->addWidget(m_allDay);
    layout->addWidget(calendarDivider());

    // A day with nothing on it gets a message in place of the hour grid, and the function ends
    // before m_timed is created. An empty week keeps its grid.
    if (!week && shown.isEmpty()) {
        auto *empty = calendarText(QStringLiteral("No events for this day."),
                                   AppTheme::sheet(QStringLiteral("color: {slate};")));
        empty->setObjectName(QStringLiteral("calendarDayEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        layout->addWidget(empty, 1);
        return;
    }
    m_timed = new OperationsCalendarTimedCanvas(clock, days, timed, hours);
    connect(m_timed, &OperationsCalendarEventCanvas::eventActivated, this,
            &OperationsCalendarTimeGrid::eventActivated);
    connect(m_timed, &OperationsCalendarEventCanvas::flung, this,
            &OperationsCalendarTimeGrid::flung);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("calendarTimeScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The canvas fills the viewport when there is room, and its minimum height brings up the
    // vertical scroll bar when there is not. The width follows the viewport, so sideways scrolling
    // is switched off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the canvas.
    scroll->setWidget(m_timed);
    layout->addWidget(scroll, 1);
}

OperationsCalendarTimeGrid::~OperationsCalendarTimeGrid() = default;

// ---- narrow week ----

OperationsCalendarWeekColumns::OperationsCalendarWeekColumns(CompanyClock clock, QList<QDate> days,
                                                             QList<OperationsCalendarEvent> events,
                                                             QWidget *parent)
    : OperationsCalendarEventCanvas(clock, parent)
    , m_days(std::move(days))
    , m_byDay(calendarEventsByDay(events, clock))
    , m_first(QList<int>(m_days.size(), 0))
{
    // The base class was given a copy of the clock, not a moved one, because the day map is built
    // from the same parameter after it. m_first holds one scroll offset per day, starting at that
    // day's first event.
    setObjectName(QStringLiteral("calendarWeekColumns"));
    setAccessibleName(QStringLiteral("Week"));
}

OperationsCalendarWeekColumns::~OperationsCalendarWeekColumns() = default;

// Comes to 240 by 82 pixels, tall enough for the header and one block.
QSize OperationsCalendarWeekColumns::minimumSizeHint() const
{
    // Seven columns of a few letters each; the height is the page's to give.
    return {7 * 32 + 16, kCalendarColumnHeaderHeight + 6 + kCalendarColumnBlockHeight + 16};
}

// A column begins at 38: 8 of margin, 24 of header and 6 of space. A canvas 366 wide and 400 high
// gives columns of (366 - 16) / 7 = 50 by 400 - 8 - 38 = 354.
QRectF OperationsCalendarWeekColumns::columnRect(int dayIndex) const
{
    const double column
        = std::max(0.0, width() - 16.0) / double(std::max<qsizetype>(1, m_days.size()));
    const double top = 8 + kCalendarColumnHeaderHeight + 6;
    return QRectF(8 + dayIndex * column, top, column, std::max(0.0, height() - 8 - top));
}

// The last block needs no gap after it, so one gap is added before dividing: a column of 354 holds
// 358 / 40 = 8 blocks. It reports at least one, so even a very short column shows an event.
int OperationsCalendarWeekColumns::fitting() const
{
    return std::max(1,
                    int(columnRect(0).height() + kCalendarColumnBlockGap)
                        / (kCalendarColumnBlockHeight + kCalendarColumnBlockGap));
}

void OperationsCalendarWeekColumns::layoutBlocks()
{
    QList<Block> blocks;
    const int rows = fitting();
    for (int index = 0; index < m_days.size(); ++index) {
        const QList<OperationsCalendarEvent> events = m_byDay.value(m_days.at(index));
        // A column scrolled further than its events reach comes back to show its last ones.
        const int first
            = std::clamp(m_first.value(index), 0, std::max(0, int(events.size()) - rows));
        // The corrected offset is stored, so the next wheel step counts from what is on screen.
        m_first[index] = first;
        const QRectF column = columnRect(index);
        // Only the visible events become blocks. The keyboard therefore walks through those, and
        // scrolling leaves its index on the same place while the event there changes.
        for (int shown = 0; shown < rows && first + shown < events.size(); ++shown)
            blocks.append(
                Block{QRectF(column.left() + 2,
                             column.top()
                                 + shown * (kCalendarColumnBlockHeight + kCalendarColumnBlockGap),
                             std::max(0.0, column.width() - 4), kCalendarColumnBlockHeight),
                      events.at(first + shown), false});
    }
    setBlocks(std::move(blocks));
}

// Scrolls the one column under the pointer; the other days keep their offsets.
void OperationsCalendarWeekColumns::wheelEvent(QWheelEvent *event)
{
    for (int index = 0; index < m_days.size(); ++index) {
        const QRectF column = columnRect(index);
        // The right edge is excluded, so a point on the line between two columns belongs to one of
        // them.
        if (event->position().x() < column.left() || event->position().x() >= column.right())
            continue;
        const int events = int(m_byDay.value(m_days.at(index)).size());
        // A column that shows everything leaves the wheel to the base class, so the page around it
        // can scroll.
        if (events <= fitting())
            break;
        // One wheel event moves by one event, however large its delta. A negative delta goes on to
        // later events.
        const int step = event->angleDelta().y() < 0 ? 1 : -1;
        const int first = std::clamp(m_first.value(index) + step, 0, events - fitting());
        if (first != m_first.value(index)) {
            m_first[index] = first;
            layoutBlocks();
            update();
        }
        // Accepted even at the end of the column, so the page does not start to scroll when the
        // column can go no further.
        event->accept();
        return;
    }
    OperationsCalendarEventCanvas::wheelEvent(event);
}

void OperationsCalendarWeekColumns::paintBackground(QPainter &painter)
{
    QPainterPath surface;
    // Half a pixel in, so the one-pixel outline falls on whole pixels and is not cut off at the
    // widget's edge.
    surface.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    painter.fillPath(surface, Qt::white);
    painter.setPen(QPen(OperationsCalendarColors::kLine, 1));
    painter.drawPath(surface);
    const QDate today = clock().nowLocal().date();
    for (int index = 0; index < m_days.size(); ++index) {
        const QRectF column = columnRect(index);
        // The first column needs no divider, as the surface's own outline stands there.
        if (index > 0)
            painter.drawLine(QPointF(column.left(), column.top()),
                             QPointF(column.left(), column.bottom()));
        // Scaled down until "Mon 14" fits its column on one line.
        const QString label = OperationsCalendarPresentation::dayColumnLabel(m_days.at(index));
        QFont font = painter.font();
        font.setBold(true);
        font.setPointSizeF(9);
        // Goes down from 9 points by halves and stops at 5, even if the label is still too wide
        // there.
        while (font.pointSizeF() > 5
               && QFontMetricsF(font).horizontalAdvance(label) > column.width() - 4)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        // The saved state holds the line pen, which the next column's divider is drawn with after
        // the heading has changed it.
        painter.save();
        painter.setFont(font);
        painter.setPen(m_days.at(index) == today ? OperationsCalendarColors::kAccentBlue
                                                 : OperationsCalendarColors::kBodyText);
        painter.drawText(QRectF(column.left(), 8, column.width(), kCalendarColumnHeaderHeight),
                         Qt::AlignCenter, label);
        painter.restore();
    }
}

// ---- narrow day ----

OperationsCalendarDayList::OperationsCalendarDayList(const CompanyClock &clock, const QDate &day,
                                                     const QList<OperationsCalendarEvent> &events,
                                                     QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("calendarDayList"));
    setAccessibleName(QStringLiteral("Day"));
    setStyleSheet(
        AppTheme::sheet(QStringLiteral("#calendarDayList { background: white; border: 1px solid "
                                       "{borderBlue}; border-radius: 20px; }")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppSpacing::md, AppSpacing::md, AppSpacing::md, AppSpacing::md);
    layout->setSpacing(6);
    // Written as year, month and day, for instance 2025-03-05.
    QLabel *date = calendarText(day.toString(Qt::ISODate),
                                AppTheme::sheet(QStringLiteral("color: {ink}; font-weight: 700;")));
    date->setObjectName(QStringLiteral("calendarDayListDate"));
    layout->addWidget(date);
    QList<OperationsCalendarEvent> shown;
    // Selects by overlap, like the single-day time grid, so an event running over several days is
    // listed on each of them.
    for (const OperationsCalendarEvent &event :
         OperationsCalendarPresentation::sortedByStart(events)) {
        if (event.overlapsDay(day, clock))
            shown.append(event);
    }
    if (shown.isEmpty()) {
        QLabel *empty
            = calendarText(QStringLiteral("No events for this day."),
                           AppTheme::sheet(QStringLiteral("color: {slate}; background: #F3F8FC; "
                                                          "border-radius: 12px; padding: 16px;")));
        empty->setObjectName(QStringLiteral("calendarDayEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        layout->addWidget(empty);
    }
    for (qsizetype index = 0; index < shown.size(); ++index) {
        if (index > 0)
            layout->addWidget(calendarDivider());
        auto *row = new OperationsCalendarAgendaRow(clock, shown.at(index));
        // The event is copied into the handler because the list it comes from is gone once the
        // constructor returns.
        connect(row, &QPushButton::clicked, this,
                [this, event = shown.at(index)] { Q_EMIT eventActivated(event); });
        layout->addWidget(row);
    }
    // Takes up the spare height, so a few rows stay together at the top.
    layout->addStretch(1);
    // Comes after the rows are added, because watch() reaches the children present when it is
    // called.
    auto *fling = new OperationsCalendarFlingWatcher(this);
    fling->watch(this);
    connect(fling, &OperationsCalendarFlingWatcher::flung, this, &OperationsCalendarDayList::flung);
}

OperationsCalendarDayList::~OperationsCalendarDayList() = default;

// ---- month ----

OperationsCalendarMonthCanvas::OperationsCalendarMonthCanvas(CompanyClock clock, QDate focus,
                                                             QList<OperationsCalendarEvent> events,
                                                             bool wide, QWidget *parent)
    : QWidget(parent)
    , m_clock(std::move(clock))
    , m_wide(wide)
    , m_layout(OperationsCalendarPresentation::monthLayout(focus))
    , m_byDay(calendarEventsByDay(events, m_clock))
{
    // The day map was built from m_clock and not from the parameter, which had been moved from by
    // then. That relies on m_clock being declared before m_byDay.
    setObjectName(QStringLiteral("calendarMonthGrid"));
    setAccessibleName(QStringLiteral("Month"));
    setFocusPolicy(Qt::StrongFocus);
    // A wide month may grow, and its rows share the extra height; a narrow one is pinned to the
    // sum of its rows. neededHeight reads the layout and the day map, so both must be ready.
    if (m_wide)
        setMinimumHeight(neededHeight());
    else
        setFixedHeight(neededHeight());
    // The keyboard starts on the focus day, which is always in the shown month.
    m_keyDay = focus.isValid() && focus.month() == m_layout.firstDay.month()
            && focus.year() == m_layout.firstDay.year()
        ? focus
        : m_layout.firstDay;
}

QString OperationsCalendarMonthCanvas::keyDayDescription() const
{
    if (!m_keyDay.isValid())
        return {};
    // Counts the day's events in full, including those the cell has no room to show.
    const int count = int(m_byDay.value(m_keyDay).size());
    return m_keyDay.toString(QStringLiteral("dddd d MMMM yyyy")) + QStringLiteral(": ")
        + (count == 1 ? QStringLiteral("1 event") : QStringLiteral("%1 events").arg(count));
}

void OperationsCalendarMonthCanvas::setKeyDay(const QDate &date)
{
    // Dates outside the shown month are refused, so the arrows stop at its edges: Down from 28
    // March would be 4 April and changes nothing.
    if (!date.isValid() || date.month() != m_layout.firstDay.month()
        || date.year() != m_layout.firstDay.year())
        return;
    m_keyDay = date;
    setAccessibleDescription(keyDayDescription());
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    update();
}

void OperationsCalendarMonthCanvas::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        setKeyDay(m_keyDay.addDays(-1));
        break;
    case Qt::Key_Right:
        setKeyDay(m_keyDay.addDays(1));
        break;
    case Qt::Key_Up:
        // Seven days back is the same weekday, one row up in the grid.
        setKeyDay(m_keyDay.addDays(-7));
        break;
    case Qt::Key_Down:
        setKeyDay(m_keyDay.addDays(7));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_keyDay.isValid()) {
            // The date is copied and the key accepted before the signal, so nothing of this canvas
            // is needed once a receiver has acted on it.
            const QDate chosen = m_keyDay;
            event->accept();
            Q_EMIT dayChosen(chosen);
            return;
        }
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Reached by the arrows too when the move was refused, so at the month's edge the key does not
    // pass to the parent.
    event->accept();
}

void OperationsCalendarMonthCanvas::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The constructor chooses the key day without describing it, so the description is supplied
    // when focus arrives.
    setAccessibleDescription(keyDayDescription());
    update();
}

// The thicker outline of the key day shows only with focus. The day is kept for when focus
// returns.
void OperationsCalendarMonthCanvas::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

OperationsCalendarMonthCanvas::~OperationsCalendarMonthCanvas() = default;

// The upper limit for a cell, 4 wide or 2 narrow. How many are really drawn depends on the cell's
// height as well.
int OperationsCalendarMonthCanvas::chipsShown() const
{
    return m_wide ? OperationsCalendarPresentation::kMonthChipsShown
                  : OperationsCalendarPresentation::kNarrowMonthChipsShown;
}

int OperationsCalendarMonthCanvas::neededHeight() const
{
    // A wide month squeezed into a short window lost its fourth chip; it scrolls instead.
    if (m_wide)
        return kCalendarMonthHeading + 16 + m_layout.rows * kWideRowHeight;
    // Narrow, the month takes the height its rows need and the page scrolls.
    int height = kCalendarMonthHeading + 16;
    // The 16 added above is the margin of 8 at top and bottom; cellAt adds up the same row
    // heights, so the last row ends at the lower margin.
    for (int row = 0; row < m_layout.rows; ++row)
        height += narrowRowHeight(row);
    return height;
}

namespace {

// The chips that fit in a cell (inset from its outline) of a day of the count of events: each
// 16 pixels below the day number, leaving a line for the count of what they leave out.
int monthChipsFitting(const QRectF &cell, int eventCount, int chipsShown)
{
    const int shown = std::min(eventCount, chipsShown);
    // In an inset cell 90 high, chips start at 22, 38, 54 and 70. Four events all fit, the last
    // ending at 84. With five, the count line moves the limit to 76, so three are drawn and the
    // cell says "+2".
    const double chipsBottom = cell.bottom() - (eventCount > shown ? 14 : 0);
    int drawn = 0;
    for (double y = cell.top() + 22; drawn < shown && y + 14 <= chipsBottom; y += 16)
        ++drawn;
    return drawn;
}

} // namespace

// Uses the same inset of 2 as paintEvent, so the answer matches what is painted. A date from
// another month has an empty cell and gives 0.
int OperationsCalendarMonthCanvas::chipsDrawnOn(const QDate &date) const
{
    const QRectF cell = cellRect(date);
    if (cell.isEmpty())
        return 0;
    return monthChipsFitting(cell.adjusted(2, 2, -2, -2), int(m_byDay.value(date).size()),
                             chipsShown());
}

// The fullest day sets the height for its whole row. Five events with a limit of 2 need 26 + 32 +
// 16 + 6 = 80 pixels, and a single event needs 48.
int OperationsCalendarMonthCanvas::narrowRowHeight(int row) const
{
    int height = kNarrowBlankHeight;
    for (int column = 0; column < 7; ++column) {
        const QDate date = m_layout.dateOfCell(row * 7 + column);
        // Blank cells ask for no height of their own; the starting value covers them.
        if (!date.isValid())
            continue;
        const int count = int(m_byDay.value(date).size());
        const int shown = std::min(count, chipsShown());
        // The day number, the chips, the count of the rest, and the cell's inset.
        height = std::max(height, 26 + shown * 16 + (count > shown ? 16 : 0) + 6);
    }
    return height;
}

// Index counts cells row by row from the top left, blanks included. Wide rows share the height
// equally, while narrow ones have differing heights, so the rows above have to be added up.
QRectF OperationsCalendarMonthCanvas::cellAt(int index) const
{
    const double heading = kCalendarMonthHeading;
    const double cellWidth = (width() - 16) / 7.0;
    const int row = index / 7;
    if (!m_wide) {
        double top = 8 + heading;
        for (int above = 0; above < row; ++above)
            top += narrowRowHeight(above);
        return QRectF(8 + (index % 7) * cellWidth, top, cellWidth, narrowRowHeight(row));
    }
    const double cellHeight = (height() - 16 - heading) / std::max(1, m_layout.rows);
    return QRectF(8 + (index % 7) * cellWidth, 8 + heading + row * cellHeight, cellWidth,
                  cellHeight);
}

// Finds the cell by reversing dateOfCell: with 5 leading blanks the 1st is cell 5, in the sixth
// column of the first row.
QRectF OperationsCalendarMonthCanvas::cellRect(const QDate &date) const
{
    if (date.year() != m_layout.firstDay.year() || date.month() != m_layout.firstDay.month())
        return {};
    return cellAt(m_layout.leadingBlanks + date.day() - 1);
}

QList<OperationsCalendarEvent> OperationsCalendarMonthCanvas::eventsOn(const QDate &date) const
{
    return m_byDay.value(date);
}

// Draws the surface and headings, then the dated cells in turn: highlight, outline, day number,
// chips and the count of the rest. It reads the same cellAt that mouseReleaseEvent tests, so a
// click lands on the day that is seen.
void OperationsCalendarMonthCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    surface.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    painter.fillPath(surface, Qt::white);
    painter.setPen(QPen(OperationsCalendarColors::kLine, 1));
    painter.drawPath(surface);

    // Both sets begin with Monday, as the leading blanks of the layout do.
    static const char *const wideHeadings[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *const narrowHeadings[] = {"M", "T", "W", "T", "F", "S", "S"};
    const char *const *headings = m_wide ? wideHeadings : narrowHeadings;
    QFont font = painter.font();
    font.setWeight(AppWeight::semiBold);
    painter.setFont(font);
    painter.setPen(OperationsCalendarColors::kSecondaryText);
    // The same width cellAt uses, which keeps each heading centred over its column.
    const double cellWidth = (width() - 16) / 7.0;
    for (int column = 0; column < 7; ++column)
        painter.drawText(QRectF(8 + column * cellWidth, 8, cellWidth, 20), Qt::AlignCenter,
                         QString::fromLatin1(headings[column]));

    const QDate today = m_clock.nowLocal().date();
    for (int index = 0; index < m_layout.rows * 7; ++index) {
        const QDate date = m_layout.dateOfCell(index);
        if (!date.isValid())
            continue;
        // The inset leaves 4 pixels between the outlines of neighbouring cells.
        const QRectF cell = cellAt(index).adjusted(2, 2, -2, -2);
        const bool isToday = date == today;
        QPainterPath outline;
        outline.addRoundedRect(cell, 8, 8);
        if (isToday)
            painter.fillPath(
                outline,
                OperationsCalendarColors::tinted(OperationsCalendarColors::kAccentBlue, 0.08));
        // Focus and today look different: the key day has an outline 2 wide, and today one of 1
        // with a light tint. A day that is both has the tint and the thick outline.
        const bool keyed = hasFocus() && date == m_keyDay;
        painter.setPen(QPen(isToday || keyed ? OperationsCalendarColors::kAccentBlue
                                             : OperationsCalendarColors::kLine,
                            keyed ? 2 : 1));
        // The chips of the previous cell leave their colour in the brush, which would otherwise
        // fill this outline.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);

        QFont dayFont = painter.font();
        dayFont.setBold(true);
        dayFont.setPointSizeF(10);
        painter.setFont(dayFont);
        painter.setPen(isToday ? OperationsCalendarColors::kAccentBlue
                               : OperationsCalendarColors::kBodyText);
        painter.drawText(QRectF(cell.left() + 6, cell.top() + 4, cell.width() - 12, 16),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::number(date.day()));

        const QList<OperationsCalendarEvent> events = m_byDay.value(date);
        QFont chipFont = painter.font();
        // The font was copied from the bold one of the day number, so its weight has to be set
        // anew.
        chipFont.setBold(false);
        chipFont.setWeight(AppWeight::medium);
        chipFont.setPointSizeF(9);
        painter.setFont(chipFont);
        const QFontMetricsF metrics(chipFont);
        double y = cell.top() + 22;
        // The limit by height is worked out once per cell, so the overflow count below starts from
        // what was really drawn.
        const int drawn = monthChipsFitting(cell, int(events.size()), chipsShown());
        for (int chip = 0; chip < drawn; ++chip) {
            const OperationsCalendarEvent &event = events.at(chip);
            painter.setPen(Qt::NoPen);
            // The dot has the full accent, while the text takes a colour only from a status that
            // needs attention. A job type's colour is thus seen in the dot and leaves the title
            // readable.
            painter.setBrush(OperationsCalendarColors::eventAccent(event));
            painter.drawEllipse(QRectF(cell.left() + 6, y + 4, 6, 6));
            painter.setPen(OperationsCalendarColors::statusAttention(event.status)
                               .value_or(OperationsCalendarColors::kBodyText));
            const QRectF textRect(cell.left() + 16, y, cell.width() - 22, 14);
            painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(event.title, Qt::ElideRight, textRect.width()));
            y += 16;
        }
        // Counted from the chips drawn, not from the limit. After the loop y is one line below the
        // last chip, where the count goes.
        const QString overflow
            = OperationsCalendarPresentation::monthOverflowLabel(int(events.size()), drawn);
        if (!overflow.isEmpty()) {
            painter.setPen(OperationsCalendarColors::kSecondaryText);
            painter.drawText(QRectF(cell.left() + 6, y, cell.width() - 12, 14),
                             Qt::AlignLeft | Qt::AlignVCenter, overflow);
        }
    }
}

// Tests whole cells without the painted inset, so the gaps between outlines choose a day too.
// Headings and blank cells do nothing. It returns straight after the signal, leaving the canvas
// alone from then on.
void OperationsCalendarMonthCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    for (int index = 0; index < m_layout.rows * 7; ++index) {
        const QDate date = m_layout.dateOfCell(index);
        if (date.isValid() && cellAt(index).contains(event->position())) {
            Q_EMIT dayChosen(date);
            return;
        }
    }
}

// ---- agenda ----

OperationsCalendarAgendaRow::OperationsCalendarAgendaRow(const CompanyClock &clock,
                                                         OperationsCalendarEvent event, bool dated,
                                                         QWidget *parent)
    : QPushButton(parent)
    , m_event(std::move(event))
{
    setObjectName(QStringLiteral("calendarAgendaRow"));
    // Carries the event's id on the widget, so a row can be matched to its event from outside.
    setProperty("eventId", m_event.id);
    setAccessibleName(m_event.title);
    setCursor(Qt::PointingHandCursor);
    // The app's buttons are tall and filled; a row is a plain line of the list.
    setStyleSheet(QStringLiteral("OperationsCalendarAgendaRow { background: transparent; border: "
                                 "none; min-height: 44px; padding: 0px; text-align: left; } "
                                 "OperationsCalendarAgendaRow:hover { background: #F3F8FC; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::md, AppSpacing::sm, AppSpacing::md, AppSpacing::sm);
    row->setSpacing(0);
    const QString timeText = OperationsCalendarPresentation::timeText(m_event, clock);
    // A dated row puts the day on a line above the time, and so gets a wider column.
    auto *time
        = calendarText(dated ? clock.formatDayLabel(m_event.start) + u'\n' + timeText : timeText,
                       AppTheme::sheet(QStringLiteral("color: {slate}; font-weight: 600;")));
    time->setObjectName(QStringLiteral("calendarAgendaRowTime"));
    time->setFixedWidth(dated ? 84 : 56);
    row->addWidget(time);
    auto *bar = new QFrame;
    bar->setFixedSize(3, 28);
    bar->setStyleSheet(QStringLiteral("background: %1; border: none; border-radius: 1px;")
                           .arg(calendarColorName(OperationsCalendarColors::eventAccent(m_event))));
    row->addWidget(bar);
    row->addSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    // One line each, ending in "…" where the row is short of room.
    QLabel *title = new ElidedLabel(m_event.title);
    title->setStyleSheet(AppTheme::sheet(QStringLiteral("color: {ink}; font-weight: 600;")));
    title->setObjectName(QStringLiteral("calendarAgendaRowTitle"));
    title->setMinimumWidth(40);
    // With the width ignored, a long title is shortened to the space there is instead of widening
    // the row; the same is done for the line below.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(title);
    QLabel *meta = new ElidedLabel(OperationsCalendarPresentation::metaLine(m_event));
    meta->setStyleSheet(AppTheme::sheet(QStringLiteral("color: {slate}; font-size: 12px;")));
    meta->setObjectName(QStringLiteral("calendarAgendaRowMeta"));
    meta->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(meta);
    row->addLayout(texts, 1);
    // The labels let the mouse through, so hover and clicks anywhere on the row reach the button
    // itself.
    for (QLabel *label : {time, title, meta})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setMinimumHeight(48);
}

OperationsCalendarAgendaRow::~OperationsCalendarAgendaRow() = default;

QSize OperationsCalendarAgendaRow::sizeHint() const
{
    // The row's content is its layout, not a button text.
    return layout()->sizeHint().expandedTo(QSize(0, 48));
}

// A fixed minimum, so that the width of the texts cannot keep a narrow page from shrinking.
QSize OperationsCalendarAgendaRow::minimumSizeHint() const
{
    return QSize(120, 48);
}

namespace {

// A titled white box of rows, or "Nothing scheduled.".
QWidget *calendarAgendaSection(const QString &title, const CompanyClock &clock,
                               const QList<OperationsCalendarEvent> &events,
                               OperationsCalendarAgendaList *list, bool dated = false)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("calendarAgendaSection"));
    // Keeps the heading on the section widget, so a section can be told from the others that share
    // its object name.
    section->setProperty("title", title);
    auto *layout = OfficeLayouts::column(section, 6);
    layout->addWidget(calendarText(title,
                                   AppTheme::sheet(QStringLiteral("color: {ink}; font-weight: 700; "
                                                                  "letter-spacing: 0.2px;"))));
    QFrame *box = operationsCalendarFrame(
        QStringLiteral("calendarAgendaBox"),
        AppTheme::sheet(QStringLiteral(
            "background: white; border: 1px solid {borderBlue}; border-radius: 8px;")));
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, AppSpacing::xs, 0, AppSpacing::xs);
    rows->setSpacing(0);
    if (events.isEmpty()) {
        auto *empty
            = calendarText(QStringLiteral("Nothing scheduled."),
                           AppTheme::sheet(QStringLiteral("color: {slate}; padding: 12px;")));
        empty->setObjectName(QStringLiteral("calendarNothingScheduled"));
        rows->addWidget(empty);
    }
    for (int index = 0; index < events.size(); ++index) {
        // Dividers stand between rows only, so the box has none against its border.
        if (index > 0) {
            auto *divider = calendarDivider();
            auto *indent = new QHBoxLayout;
            indent->setContentsMargins(72, 0, 0, 0);
            indent->addWidget(divider);
            rows->addLayout(indent);
        }
        auto *row = new OperationsCalendarAgendaRow(clock, events.at(index), dated);
        // The list is the context of the connection, which therefore ends with it. The handler
        // holds its own copy of the event and emits the list's signal directly.
        QObject::connect(row, &QPushButton::clicked, list,
                         [list, event = events.at(index)] { Q_EMIT list->eventActivated(event); });
        rows->addWidget(row);
    }
    layout->addWidget(box);
    return section;
}

} // namespace

OperationsCalendarAgendaList::OperationsCalendarAgendaList(
    const CompanyClock &clock, const QDate &focus, const QList<OperationsCalendarEvent> &events,
    QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("calendarAgenda"));
    // Events dated before the focus are left out by agendaSections, so they appear under none of
    // the three headings.
    const OperationsCalendarAgendaSections sections
        = OperationsCalendarPresentation::agendaSections(events, focus, clock);
    auto *layout = OfficeLayouts::column(this, 16);
    layout->addWidget(calendarAgendaSection(QStringLiteral("Today"), clock, sections.today, this));
    layout->addWidget(
        calendarAgendaSection(QStringLiteral("Tomorrow"), clock, sections.tomorrow, this));
    // Only this section spans several dates, so its rows also name the day.
    layout->addWidget(
        calendarAgendaSection(QStringLiteral("Upcoming"), clock, sections.upcoming, this, true));
    layout->addStretch(1);
    // Installed last, when the sections and their rows exist as children to be watched.
    auto *fling = new OperationsCalendarFlingWatcher(this);
    fling->watch(this);
    connect(fling, &OperationsCalendarFlingWatcher::flung, this,
            &OperationsCalendarAgendaList::flung);
}

OperationsCalendarAgendaList::~OperationsCalendarAgendaList() = default;

// ---- week agenda panel ----

OperationsCalendarWeekAgendaPanel::OperationsCalendarWeekAgendaPanel(QWidget *window)
    : QFrame(window)
    , m_animation(new QPropertyAnimation(this, "slide", this))
{
    // The panel is a direct child of the window and lies over its content. It is placed by hand,
    // not by a layout, and the animation drives its slide value.
    setObjectName(QStringLiteral("calendarWeekAgendaPanel"));
    setStyleSheet(AppTheme::sheet(
        QStringLiteral("#calendarWeekAgendaPanel { background: white; border: none; "
                       "border-left: 1px solid {borderBlue}; }")));
    m_animation->setDuration(kSlideMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    auto *layout = OfficeLayouts::column(this, 0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(AppSpacing::lg, AppSpacing::md, AppSpacing::sm, AppSpacing::md);
    header->addWidget(calendarText(QStringLiteral("Week agenda"),
                                   AppTheme::sheet(QStringLiteral("color: {ink}; font-weight: 700; "
                                                                  "font-size: 16px;"))),
                      1);
    // The word is the name of a glyph in the icon font, so the tooltip and accessible name supply
    // the readable text.
    auto *close = new QPushButton(QStringLiteral("close"));
    close->setObjectName(QStringLiteral("calendarAgendaCloseButton"));
    close->setToolTip(QStringLiteral("Close agenda"));
    close->setAccessibleName(QStringLiteral("Close agenda"));
    close->setFont(AppTheme::iconFont(20));
    close->setProperty("variant", QStringLiteral("text"));
    close->setStyleSheet(
        AppTheme::sheet(QStringLiteral("QPushButton { background: transparent; color: {slate}; "
                                       "border: none; min-height: 36px; min-width: 36px; }")));
    connect(close, &QPushButton::clicked, this, &OperationsCalendarWeekAgendaPanel::closeRequested);
    header->addWidget(close);
    layout->addLayout(header);
    layout->addWidget(calendarDivider());
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_list = new QWidget;
    m_rows = OfficeLayouts::column(m_list, 0);
    scroll->setWidget(m_list);
    layout->addWidget(scroll, 1);
    // The window's size decides where the panel stands, so its resize events are watched. The
    // window must exist, as it is used here without a check.
    window->installEventFilter(this);
    // Slide 0 puts the panel just beyond the window's right edge, out of sight until it is opened.
    setSlide(0);
    raise();
}

OperationsCalendarWeekAgendaPanel::~OperationsCalendarWeekAgendaPanel() = default;

void OperationsCalendarWeekAgendaPanel::setContent(const CompanyClock &clock,
                                                   const QList<OperationsCalendarEvent> &events)
{
    // takeAt hands over the layout item but leaves its widget alive, so both are disposed of here.
    // The widget goes through deleteLater because a row may be the sender of the click that led to
    // this call. The final stretch is an item without a widget.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const QList<OperationsCalendarEvent> sorted
        = OperationsCalendarPresentation::sortedByStart(events);
    if (sorted.isEmpty()) {
        auto *empty
            = calendarText(QStringLiteral("Nothing scheduled."),
                           AppTheme::sheet(QStringLiteral("color: {slate}; padding: 24px;")));
        empty->setObjectName(QStringLiteral("calendarNothingScheduled"));
        empty->setAlignment(Qt::AlignCenter);
        m_rows->addWidget(empty);
    }
    for (int index = 0; index < sorted.size(); ++index) {
        if (index > 0) {
            // Wrapped in a widget of its own, because the clearing loop above removes widgets; a
            // divider inside a bare nested layout would be left behind.
            auto *indent = new QWidget;
            auto *indentLayout = new QHBoxLayout(indent);
            indentLayout->setContentsMargins(72, 0, 0, 0);
            indentLayout->addWidget(calendarDivider());
            m_rows->addWidget(indent);
        }
        // The panel lists the whole week, so each row names its day.
        auto *row = new OperationsCalendarAgendaRow(clock, sorted.at(index), true);
        connect(row, &QPushButton::clicked, this,
                [this, event = sorted.at(index)] { Q_EMIT eventActivated(event); });
        m_rows->addWidget(row);
    }
    m_rows->addStretch(1);
}

// Starts from the present slide value, so reversing halfway continues from there without a jump.
void OperationsCalendarWeekAgendaPanel::setOpen(bool open)
{
    m_open = open;
    m_animation->stop();
    m_animation->setStartValue(m_slide);
    m_animation->setEndValue(open ? 1.0 : 0.0);
    m_animation->start();
}

// Runs for each step of the animation; 0 is fully hidden and 1 fully open.
void OperationsCalendarWeekAgendaPanel::setSlide(double slide)
{
    m_slide = slide;
    place();
}

void OperationsCalendarWeekAgendaPanel::place()
{
    const QWidget *window = parentWidget();
    if (window == nullptr)
        return;
    // The panel keeps its full width and moves, so its rows are not laid out again during the
    // slide. At 0.5 half of it is inside the window and the rest is cut off at the edge.
    const int x = window->width() - int(std::round(kWidth * m_slide));
    setGeometry(x, 0, kWidth, window->height());
}

bool OperationsCalendarWeekAgendaPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps the panel at the right edge and at full height. The event is passed on, so the window
    // still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

// ---- new event picker ----

OperationsCalendarNewEventPicker::OperationsCalendarNewEventPicker(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("calendarNewEventPicker"));
    setWindowTitle(QStringLiteral("New event"));
    setModal(true);
    setMaximumSize(520, 680);
    setStyleSheet(QStringLiteral("#calendarNewEventPicker { background: white; }"));
    struct Choice
    {
        const char *group;
        const char *key;
        const char *title;
        const char *description;
        const char *icon;
    };
    // A heading is made whenever the group differs from the row before, so entries of one group
    // must stand together. The key is what the dialog reports and what m_rows is indexed by, so it
    // must be unique.
    static const Choice choices[] = {
        {"People & rota", "shift", "Shift", "Assign a driver on the weekly rota", "schedule"},
        {"People & rota", "holiday", "Holiday", "Record leave in driver availability",
         "beach_access"},
        {"People & rota", "training", "Training", "Record a training absence", "school"},
        {"Maintenance", "pmi", "PMI", "Schedule a PMI check", "checklist"},
        {"Maintenance", "service", "Service", "Book a vehicle service", "build"},
        {"Maintenance", "mot", "MOT", "Schedule an MOT", "verified"},
        {"Maintenance", "inspection", "Inspection", "Schedule a safety inspection",
         "health_and_safety"},
        {"Driver jobs", "cleaning", "Cleaning job", "Allocate a vehicle clean to a driver",
         "cleaning_services"},
        {"Driver jobs", "run_out", "Run out", "Allocate a run out to a driver", "directions_bus"},
        {"Communications", "announcement", "Announcement", "Post a message to drivers", "campaign"},
    };
    auto *outer = OfficeLayouts::column(this);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);
    layout->addWidget(calendarText(QStringLiteral("New event"),
                                   AppTheme::sheet(QStringLiteral("color: {ink}; font-weight: 700; "
                                                                  "font-size: 18px;"))));
    layout->addWidget(calendarText(QStringLiteral("Choose what to add to the calendar."),
                                   AppTheme::sheet(QStringLiteral("color: {slate};"))));
    QString group;
    QVBoxLayout *box = nullptr;
    for (const Choice &choice : choices) {
        // The first entry comes through here because no group is set yet, which gives box a value
        // before the other branch uses it.
        if (group != QLatin1String(choice.group)) {
            group = QString::fromLatin1(choice.group);
            layout->addSpacing(18);
            layout->addWidget(
                calendarText(group,
                             AppTheme::sheet(QStringLiteral("color: {slate}; font-weight: "
                                                            "700; letter-spacing: 0.2px;"))));
            layout->addSpacing(6);
            QFrame *frame = operationsCalendarFrame(
                QStringLiteral("calendarNewEventGroup"),
                AppTheme::sheet(
                    QStringLiteral("background: #F3F8FC; border: 1px solid {borderBlue}; "
                                   "border-radius: 16px;")));
            box = new QVBoxLayout(frame);
            box->setContentsMargins(0, AppSpacing::xs, 0, AppSpacing::xs);
            box->setSpacing(0);
            layout->addWidget(frame);
        } else {
            auto *indent = new QHBoxLayout;
            indent->setContentsMargins(64, 0, AppSpacing::lg, 0);
            indent->addWidget(calendarDivider());
            box->addLayout(indent);
        }
        const QString key = QString::fromLatin1(choice.key);
        auto *row = new QPushButton;
        row->setObjectName(QStringLiteral("calendarNewEventChoice"));
        row->setProperty("key", key);
        row->setAccessibleName(QString::fromLatin1(choice.title));
        row->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; "
                                          "min-height: 56px; text-align: left; } "
                                          "QPushButton:hover { background: #E8F2F8; }"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(AppSpacing::md, 6, AppSpacing::md, 6);
        auto *tile = AppTheme::iconLabel(QString::fromLatin1(choice.icon), 22,
                                         OperationsCalendarColors::kAccentBlue);
        tile->setFixedSize(40, 40);
        tile->setAlignment(Qt::AlignCenter);
        tile->setStyleSheet(tile->styleSheet()
                            + QStringLiteral(" background: white; border-radius: 12px;"));
        line->addWidget(tile);
        line->addSpacing(AppSpacing::md);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(
            calendarText(QString::fromLatin1(choice.title),
                         AppTheme::sheet(QStringLiteral("color: {ink}; font-weight: 700;"))));
        texts->addWidget(calendarText(QString::fromLatin1(choice.description),
                                      AppTheme::sheet(QStringLiteral("color: {slate};"))));
        line->addLayout(texts, 1);
        line->addWidget(AppTheme::iconLabel(QStringLiteral("chevron_right"), 20, AppPalette::grey));
        // Runs after the row's labels have been added, since it reaches only those present. They
        // let clicks through to the button that covers the row.
        for (QLabel *label : row->findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The choice is stored before accept(), so whoever waits for the dialog to finish can read
        // it then.
        connect(row, &QPushButton::clicked, this, [this, key] {
            m_choice = key;
            accept();
        });
        box->addWidget(row);
        // The map finds a row by its key, while the list beside it keeps the order in which the
        // rows are shown.
        m_rows.insert(key, row);
        m_keys.append(key);
    }
    layout->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    resize(520, 680);
}

OperationsCalendarNewEventPicker::~OperationsCalendarNewEventPicker() = default;

QStringList OperationsCalendarNewEventPicker::keys() const
{
    return m_keys;
}

// ---- event detail sheet ----

OperationsCalendarEventDetailSheet::OperationsCalendarEventDetailSheet(
    const OperationsCalendarEvent &event, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("calendarEventDetailSheet"));
    setWindowTitle(event.title);
    setModal(true);
    setStyleSheet(QStringLiteral("#calendarEventDetailSheet { background: white; }"));
    // Set in the constructor, before the dialog is shown.
    platform::ui::setDialogPresentation(this, platform::ui::DialogPresentation::sheet);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, AppSpacing::lg, 20, 20);
    layout->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setSpacing(AppSpacing::sm);
    auto *square = new QFrame;
    square->setObjectName(QStringLiteral("calendarEventDetailAccent"));
    square->setFixedSize(12, 12);
    square->setStyleSheet(
        QStringLiteral("background: %1; border: none; border-radius: 3px;")
            .arg(calendarColorName(OperationsCalendarColors::eventAccent(event))));
    header->addWidget(square, 0, Qt::AlignVCenter);
    QLabel *title = calendarText(event.title,
                                 AppTheme::sheet(QStringLiteral("color: {ink}; font-weight: 600; "
                                                                "font-size: 20px;")));
    title->setObjectName(QStringLiteral("calendarEventDetailTitle"));
    // The full title wraps here, unlike in rows and blocks, where it is cut short.
    title->setWordWrap(true);
    header->addWidget(title, 1);
    layout->addLayout(header);
    layout->addSpacing(AppSpacing::sm);
    // Adds a label below the previous one, so the order of the calls is the order on screen.
    const auto line = [layout](const QString &text, const char *name) {
        QLabel *label = calendarText(text, AppTheme::sheet(QStringLiteral("color: {slate};")));
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        layout->addWidget(label);
    };
    line(OperationsCalendarColors::kindLabel(event.kind), "calendarEventDetailKind");
    // Missing and empty texts add no line, so the sheet has no blank gaps.
    if (event.subtitle && !event.subtitle->isEmpty())
        line(*event.subtitle, "calendarEventDetailSubtitle");
    if (event.status && !event.status->isEmpty())
        line(QStringLiteral("Status: ") + *event.status, "calendarEventDetailStatus");
    layout->addSpacing(AppSpacing::lg);
    m_button = new QPushButton(QStringLiteral("Open detail"));
    m_button->setObjectName(QStringLiteral("calendarEventOpenDetailButton"));
    m_button->setStyleSheet(
        AppTheme::sheet(QStringLiteral("QPushButton { background: {brandBlue}; color: white; "
                                       "border: none; border-radius: 18px; min-height: 40px; "
                                       "font-weight: 600; }")));
    // The flag is set before accept() and tells this button apart from closing the sheet in
    // another way.
    connect(m_button, &QPushButton::clicked, this, [this] {
        m_openDetail = true;
        accept();
    });
    layout->addWidget(m_button);
}

OperationsCalendarEventDetailSheet::~OperationsCalendarEventDetailSheet() = default;

// ---- category chips ----

OperationsCalendarFilterChips::OperationsCalendarFilterChips(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("calendarCategoryChips"));
    auto *outer = OfficeLayouts::column(this);
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("calendarCategoryChipStrip"));
    auto *row = OfficeLayouts::row(strip, 8);
    // "All" is the absence of a category, so it can share the list and the signal with the real
    // ones.
    QList<QPair<std::optional<OperationsCalendarCategory>, QString>> entries
        = {{std::nullopt, QStringLiteral("All")}};
    for (const auto &[category, label] : OperationsCalendarPresentation::categoryChoices())
        entries.append({category, label});
    for (const auto &[category, label] : entries) {
        auto *chip = new QPushButton(label);
        chip->setObjectName(QStringLiteral("calendarCategoryChip"));
        chip->setProperty("label", label);
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // A click reports the category and leaves the look of the chips as it is; the change shows
        // once setSelected is called.
        connect(chip, &QPushButton::clicked, this, [this, category] { Q_EMIT chosen(category); });
        row->addWidget(chip);
        m_chips.append({category, chip});
    }
    row->addStretch(1);
    // The pills run past a phone's edge.
    outer->addWidget(officeSidewaysStrip(strip, QStringLiteral("calendarCategoryChipsScroll")));
    setSelected(std::nullopt);
}

OperationsCalendarFilterChips::~OperationsCalendarFilterChips() = default;

void OperationsCalendarFilterChips::setSelected(std::optional<OperationsCalendarCategory> category)
{
    for (const auto &[value, chip] : std::as_const(m_chips)) {
        // Two empty optionals compare equal, so passing no category marks "All". The rest are
        // restyled in the same pass, which clears the former choice.
        const bool selected = value == category;
        chip->setProperty("selected", selected);
        chip->setStyleSheet(selected ? AppTheme::sheet(QStringLiteral(
                                "QPushButton { background: {brandBlue}; color: white; "
                                "font-weight: 700; border: none; border-radius: 16px; "
                                "min-height: 32px; padding: 0px 14px; }"))
                                     : AppTheme::sheet(QStringLiteral(
                                         "QPushButton { background: #F3F8FC; color: {slate}; "
                                         "border: none; border-radius: 16px; min-height: 32px; "
                                         "padding: 0px 14px; }")));
    }
}

// Passing no category finds the "All" chip; a category without a chip gives null.
QPushButton *
OperationsCalendarFilterChips::chipFor(std::optional<OperationsCalendarCategory> category) const
{
    for (const auto &[value, chip] : m_chips) {
        if (value == category)
            return chip;
    }
    return nullptr;
}

// ---- toolbar ----

OperationsCalendarToolbar::OperationsCalendarToolbar(QWidget *titleGroup, QWidget *filters,
                                                     QWidget *actions, QWidget *parent)
    : QFrame(parent)
    , m_title(titleGroup)
    , m_filters(filters)
    , m_actions(actions)
{
    setObjectName(QStringLiteral("calendarToolbar"));
    setStyleSheet(
        AppTheme::sheet(QStringLiteral("#calendarToolbar { background: white; border: 1px solid "
                                       "{borderBlue}; border-radius: 20px; }")));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(AppSpacing::lg, AppSpacing::md, AppSpacing::lg, AppSpacing::md);
    grid->setHorizontalSpacing(AppSpacing::sm);
    grid->setVerticalSpacing(AppSpacing::md);
    // The grid must be in place first, since arrange() takes it from layout(). The real width is
    // not known yet, so this is a starting form that the first resize corrects.
    arrange(false, false);
}

OperationsCalendarToolbar::~OperationsCalendarToolbar() = default;

int OperationsCalendarToolbar::actionsLineWidth() const
{
    // The actions side by side, whichever way they stand now.
    int width = 0;
    int shown = 0;
    for (QWidget *child : m_actions->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Asks whether the child would show if the actions were shown, so the sum is right before
        // the toolbar is on screen and leaves out hidden buttons.
        if (child->isVisibleTo(m_actions)) {
            width += child->sizeHint().width();
            ++shown;
        }
    }
    const int spacing = m_actions->layout() ? m_actions->layout()->spacing() : 0;
    // Three buttons of 100, 80 and 60 with a spacing of 8 make 240 + 16 = 256. With none shown the
    // result is 0.
    return width + std::max(0, shown - 1) * spacing;
}

void OperationsCalendarToolbar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const QMargins margins = layout()->contentsMargins();
    const int line = actionsLineWidth();
    // What the title and the actions need to share a line, with 12 between them. A title of 300,
    // actions of 256 and margins of 32 need 600, so at 590 the actions go below and at 600 they
    // stay.
    const int needed = m_title->sizeHint().width() + line + 12 + margins.left() + margins.right();
    arrange(width() >= OperationsCalendarPresentation::kToolbarOneRowWidth, width() < needed);
}

// The caller passes the width on offer. It is compared with the width of the actions side by side,
// which does not depend on how they stand now, so turning them does not change the next decision.
// Another kind of layout is left as it is.
void OperationsCalendarToolbar::fitActionsTo(int available)
{
    // Too narrow even for the actions' own line (a phone): they wrap, one above the other. The
    // toolbar cannot tell from its own width, which its widest line sets.
    const QMargins margins = layout()->contentsMargins();
    if (auto *actions = qobject_cast<QBoxLayout *>(m_actions->layout()))
        actions->setDirection(available - margins.left() - margins.right() < actionsLineWidth()
                                  ? QBoxLayout::TopToBottom
                                  : QBoxLayout::LeftToRight);
}

void OperationsCalendarToolbar::arrange(bool oneRow, bool actionsBelow)
{
    // Resizing calls this for every change of width, so an unchanged form is left alone.
    // m_arranged lets the constructor's first call through, when there is no earlier form to
    // compare with.
    if (m_arranged && oneRow == m_oneRow && actionsBelow == m_actionsBelow)
        return;
    m_arranged = true;
    m_oneRow = oneRow;
    // One row wins over the separate line for the actions.
    m_actionsBelow = actionsBelow && !oneRow;
    auto *grid = static_cast<QGridLayout *>(layout());
    // Taken out of their old cells before being added again. Removing a widget from a layout does
    // not delete it.
    for (QWidget *part : {m_title, m_filters, m_actions})
        grid->removeWidget(part);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 0);
    // The middle column takes the spare width. In one row that goes to the filters; in the
    // two-line form it pushes the title and the actions to opposite ends.
    grid->setColumnStretch(1, 1);
    if (oneRow) {
        grid->addWidget(m_title, 0, 0);
        grid->addWidget(m_filters, 0, 1);
        grid->addWidget(m_actions, 0, 2);
    } else if (m_actionsBelow) {
        // Too narrow for both ends of one line: the actions wrap onto a line of their own.
        grid->addWidget(m_title, 0, 0, 1, 3, Qt::AlignLeft);
        grid->addWidget(m_actions, 1, 0, 1, 3, Qt::AlignLeft);
        grid->addWidget(m_filters, 2, 0, 1, 3);
    } else {
        grid->addWidget(m_title, 0, 0, Qt::AlignLeft);
        grid->addWidget(m_actions, 0, 2, Qt::AlignRight);
        // The filters span the three columns, so they have the full width of the toolbar to
        // themselves.
        grid->addWidget(m_filters, 1, 0, 1, 3);
    }
}
