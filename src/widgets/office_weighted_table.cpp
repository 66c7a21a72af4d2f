/*
 * Lays out table headers and rows by hand, without a QLayout, so that their columns fall in the
 * same places. Each cell and heading reports the width it needs, Needs keeps the widest per
 * column, columnWidths turns needs and weights into pixels, and the widgets are set at those
 * widths on resize. Row heights follow from the same widths. A header or row works alone until
 * shareNeeds ties it to a table; alone, its columns go by weight only and its minimum width is
 * larger to make up for that. Needs are read from the live widgets each time, so a changed cell
 * counts at the next layout.
 */
#include "widgets/office_weighted_table.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>
#include <algorithm>

#include "platform/ui/plain_tool_tip.h"
#include "widgets/office_style.h"

namespace {

constexpr int kWeightedTableHeaderHeight = 40;
constexpr int kWeightedTableRowMinHeight = 52;
// Added above and below the tallest cell: one of 32 pixels still fits the 52 pixel minimum, one of
// 50 makes the row 70.
constexpr int kWeightedTableRowVerticalPadding = 10;

int weightedTableInnerWidth(int width)
{
    return std::max(0, width - 2 * OfficeWeightedTable::rowPadding);
}

// A widget's height at the width: what it needs there when it wraps, else its own hint.
int weightedTableCellHeight(const QWidget *widget, int width)
{
    if (widget->hasHeightForWidth()) {
        const int wanted = widget->heightForWidth(width);
        // A negative answer means the widget has no height for this width, and the hints below
        // decide.
        if (wanted >= 0)
            return std::max(wanted, widget->minimumSizeHint().height());
    }
    return std::max(widget->sizeHint().height(), widget->minimumSizeHint().height());
}

// The width a widget cannot go below without cutting what it shows.
int weightedTableCellNeed(const QWidget *widget)
{
    if (!widget)
        return 0;
    // An OfficeTableTextCell reports the width that shows its text whole, or 0 when it cuts with
    // an ellipsis, so a cutting cell never widens its column.
    return std::max({0, widget->minimumWidth(), widget->minimumSizeHint().width()});
}

// The narrowest row width that gives every column its need at the columns' own ratio: for a
// header or row that stands alone, whose columns are shared by weight only.
int weightedTableRatioMinimum(const QList<OfficeTableColumn> &columns, const QList<int> &needed)
{
    // Weights 2 and 1 with needs 100 and 80 ask for 150 and 240 pixels of shared width. The larger
    // wins, giving columns of 160 and 80; one gap and the padding bring the row to 284.
    int fixed = 0;
    int totalWeight = 0;
    for (const OfficeTableColumn &column : columns) {
        if (column.fixedWidth > 0)
            fixed += column.fixedWidth;
        else
            totalWeight += std::max(0, column.weight);
    }
    qint64 shared = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const int weight = std::max(0, columns[i].weight);
        // A column without weight gets no share at any width, so its need cannot be met by
        // widening the row; skipping it also avoids dividing by zero.
        if (columns[i].fixedWidth > 0 || weight == 0 || totalWeight == 0)
            continue;
        const qint64 need = std::max(0, needed.value(i));
        // Rounded up, since columnWidths rounds down: need 101 at weight 2 of 3 gives 152, whose
        // share is 101, while 151 would give only 100.
        shared = std::max(shared, (need * totalWeight + weight - 1) / weight);
    }
    const int gaps = OfficeWeightedTable::columnGap * std::max(0, int(columns.size()) - 1);
    // Summed in 64 bits and capped at the largest size Qt allows a widget.
    return int(std::min<qint64>(shared + fixed + gaps + 2 * OfficeWeightedTable::rowPadding,
                                QWIDGETSIZE_MAX));
}

// Lays the widgets side by side at the columns' widths, each centred vertically in the height.
void weightedTablePlace(const QList<OfficeTableColumn> &columns, const QList<QWidget *> &widgets,
                        int width, int height, const QList<int> &needed)
{
    // With an empty list of needs the columns are shared by weight alone.
    const QList<int> widths
        = OfficeWeightedTable::columnWidths(columns, weightedTableInnerWidth(width), needed);
    int x = OfficeWeightedTable::rowPadding;
    for (int i = 0; i < widgets.size() && i < widths.size(); ++i) {
        QWidget *widget = widgets[i];
        if (widget) {
            // Never taller than the row: a 30 pixel cell in a 70 pixel row starts at 20, and a
            // cell taller than the row is held to its height.
            const int wanted = std::min(height, weightedTableCellHeight(widget, widths[i]));
            widget->setGeometry(x, (height - wanted) / 2, widths[i], wanted);
        }
        // Moves on past a null widget too, so the columns after it keep their places.
        x += widths[i] + OfficeWeightedTable::columnGap;
    }
}

} // namespace

QString OfficeWeightedTable::cellText(const QString &text)
{
    // The trim is only for the test; text with blanks around it is returned as it came.
    return text.trimmed().isEmpty() ? emptyCellText : text;
}

QList<int> OfficeWeightedTable::columnWidths(const QList<OfficeTableColumn> &columns,
                                             int innerWidth, const QList<int> &needed)
{
    QList<int> widths(columns.size(), 0);
    if (columns.isEmpty())
        return widths;
    int rest = std::max(0, innerWidth - columnGap * int(columns.size() - 1));
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].fixedWidth > 0) {
            // Fixed columns are served from left to right out of what is left. With 88 pixels,
            // columns of 80 and 60 get 80 and 8.
            widths[i] = std::min(columns[i].fixedWidth, rest);
            rest -= widths[i];
        }
    }
    // A column whose share by weight is less than it needs keeps its need; the others share
    // what is left by weight, again and again until every share covers its column's need.
    QList<bool> pinned(columns.size(), false);
    // Pinning one column leaves less for the others, so the shares are worked out again. With 300
    // pixels, equal weights and needs of 180, 70 and 20, the first pass pins 180, the second finds
    // shares of 60 and pins 70, and the third leaves 50 for the last. Each pass pins at least one
    // column or returns, so the loop ends.
    for (;;) {
        int totalWeight = 0;
        int left = rest;
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i].fixedWidth > 0)
                continue;
            if (pinned[i])
                left -= std::max(0, needed.value(i));
            else
                totalWeight += std::max(0, columns[i].weight);
        }
        bool changed = false;
        for (int i = 0; i < columns.size() && totalWeight > 0; ++i) {
            if (columns[i].fixedWidth > 0 || pinned[i])
                continue;
            // Left and totalWeight stay as they were at the start of the pass, so its columns are
            // judged by the same measure. Multiplying in 64 bits keeps a large width times a
            // weight from overflowing.
            const qint64 share
                = qint64(std::max(0, left)) * std::max(0, columns[i].weight) / totalWeight;
            // A need beyond the end of the list reads as 0, so an empty list pins nothing.
            if (share < needed.value(i)) {
                pinned[i] = true;
                changed = true;
            }
        }
        if (!changed) {
            int lastWeighted = -1;
            for (int i = 0; i < columns.size(); ++i) {
                if (columns[i].fixedWidth > 0)
                    continue;
                if (pinned[i]) {
                    // A pinned column keeps its need even when the needs together pass the inner
                    // width; the row then runs over. The minimum width from minimumRowWidth is
                    // there to prevent that.
                    widths[i] = std::max(0, needed.value(i));
                } else {
                    lastWeighted = i;
                }
            }
            // With no weight left to share by, the unpinned columns stay at 0 and the division
            // below is not reached.
            if (lastWeighted < 0 || totalWeight <= 0)
                return widths;
            int given = 0;
            for (int i = 0; i < columns.size(); ++i) {
                if (columns[i].fixedWidth > 0 || pinned[i] || i == lastWeighted)
                    continue;
                widths[i]
                    = int(qint64(std::max(0, left)) * std::max(0, columns[i].weight) / totalWeight);
                given += widths[i];
            }
            // Takes the rounding remainder: 100 pixels over three equal columns become 33, 33 and
            // 34.
            widths[lastWeighted] = std::max(0, left - given);
            return widths;
        }
    }
}

QString OfficeWeightedTable::cutToLines(const QString &text, const QFont &font, int width,
                                        int maxLines)
{
    if (maxLines <= 0 || width <= 0)
        return {};
    const QFontMetrics metrics(font);
    QString prepared = text;
    // QTextLayout breaks at a line separator, not at a newline. Both are one character, so
    // positions in the text stay the same.
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // Laid out in the font the text is drawn in: in any other, a line that fits there can run
    // past the cell's edge here and lose its last letters without an ellipsis.
    QTextLayout layout(prepared, font);
    QTextOption option;
    // Breaks inside a word only when the word alone is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    bool cut = false;
    int lastStart = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line knows how much text it holds only once its width is set, so this comes before
        // textLength is read and before the next line is created.
        line.setLineWidth(width);
        // One line past the limit proves that text is left over; a text that fills exactly
        // maxLines lines ends the loop above and is not marked as cut.
        if (lines.size() == maxLines) {
            cut = true;
            break;
        }
        lastStart = line.textStart();
        QString piece = prepared.mid(line.textStart(), line.textLength());
        // Blanks and the separator at a line's end belong to that line; left in, the separator
        // would add a second break when the lines are joined.
        while (!piece.isEmpty() && (piece.back().isSpace() || piece.back() == QChar::LineSeparator))
            piece.chop(1);
        lines.append(piece);
    }
    layout.endLayout();
    if (cut && !lines.isEmpty()) {
        // The last kept line runs on with everything after it, elided to the width.
        QString rest = prepared.mid(lastStart);
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        QString elided = metrics.elidedText(rest, Qt::ElideRight, width);
        // elidedText adds nothing when the rest fits the width. "a", "b" and "c" on three lines,
        // cut to two, leave "b c" for the last one, which still has to end in an ellipsis because
        // wholeTextWidth knows a cut by it.
        if (!elided.endsWith(QChar(0x2026)))
            elided += QChar(0x2026);
        lines.back() = elided;
    }
    return lines.join(QLatin1Char('\n'));
}

int OfficeWeightedTable::wholeTextWidth(const QString &text, const QFont &font, int maxLines)
{
    const QFontMetrics metrics(font);
    int oneLine = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        oneLine = std::max(oneLine, metrics.horizontalAdvance(line));
    // A pixel over the advance: the layout rounds fractional widths.
    int high = oneLine + 1;
    const auto whole = [&](int width) {
        return !cutToLines(text, font, width, maxLines).endsWith(QChar(0x2026))
            || text.endsWith(QChar(0x2026));
    };
    // The ceiling ends the search for a text with more line breaks than maxLines, which no width
    // shows whole.
    while (!whole(high) && high < 100000)
        high *= 2;
    if (maxLines <= 1)
        return high;
    // Halves the range down to the smallest width that is still whole: high has passed the test,
    // and widths below low have failed it. Each step lays the text out again, about eight times
    // for 200 pixels, which is why the text cell keeps the result.
    int low = 1;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (whole(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return high;
}

int OfficeWeightedTable::minimumRowWidth(const QList<OfficeTableColumn> &columns,
                                         const QList<int> &needed)
{
    // Needs of 100 and 80 beside a fixed 60 make 32 + 24 + 240 = 296. At that width columnWidths
    // has 180 left after gaps and the fixed column, and with equal weights it gives back exactly
    // 100 and 80.
    qint64 width = 2 * rowPadding + columnGap * std::max(0, int(columns.size()) - 1);
    for (int i = 0; i < columns.size(); ++i)
        width += columns[i].fixedWidth > 0 ? columns[i].fixedWidth : std::max(0, needed.value(i));
    return int(std::min<qint64>(width, QWIDGETSIZE_MAX));
}

QList<int> OfficeWeightedTable::Needs::widths() const
{
    QList<int> widest;
    // Merges column by column and grows the list for a longer one: a heading list of 90 and 60
    // with a row of 70 and 120 gives 90 and 120.
    const auto take = [&widest](const QList<int> &own) {
        if (widest.size() < own.size())
            widest.resize(own.size(), 0);
        for (int i = 0; i < own.size(); ++i)
            widest[i] = std::max(widest[i], own[i]);
    };
    if (header)
        take(header->ownNeeds());
    for (const QPointer<OfficeWeightedTableRow> &row : rows) {
        // QPointer turns null when its row is deleted, so a removed row no longer holds a column
        // wide.
        if (row)
            take(row->ownNeeds());
    }
    return widest;
}

void OfficeWeightedTable::shareNeeds(OfficeWeightedTableHeader *header,
                                     const QList<OfficeWeightedTableRow *> &rows)
{
    // Header and rows keep this object alive together, while it only watches them, so there is no
    // ownership cycle. A row added later has to come in through a new call with the full list. The
    // header may be null, a row may not.
    auto needs = std::make_shared<Needs>();
    needs->header = header;
    for (OfficeWeightedTableRow *row : rows)
        needs->rows.append(row);
    if (header)
        header->m_needs = needs;
    for (OfficeWeightedTableRow *row : rows) {
        row->m_needs = needs;
        // The minimum width now depends on the whole table, so the layout around has to ask again.
        row->updateGeometry();
    }
    if (header)
        header->updateGeometry();
}

OfficeTableTextCell::OfficeTableTextCell(const QString &text, int maxLines, QWidget *parent)
    : QLabel(parent)
    , m_fullText(text)
    , m_maxLines(std::max(1, maxLines))
{
    // Held at the width that shows it whole, also inside a cell of several parts.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
    // cutToLines has already set the line breaks; wrapping by the label would break them a second
    // time.
    setWordWrap(false);
    OfficeFonts::apply(this, AppType::body, AppWeight::regular, AppPalette::ink);
    // Comes after the font is applied, since the cut is measured in font().
    recut();
}

OfficeTableTextCell::~OfficeTableTextCell() = default;

void OfficeTableTextCell::setFullText(const QString &text)
{
    m_fullText = text;
    // Drops the stored width, which belongs to the former text.
    m_wholeWidth = -1;
    recut();
    // Needed even when recut shows the same letters: a longer text cut at the same place still
    // asks for more width.
    updateGeometry();
}

QSize OfficeTableTextCell::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Counts the lines shown after the cut, so the height follows the last recut, while the width
    // is that of the full text on one line.
    const int lines = std::max<int>(1, int(text().count(QLatin1Char('\n'))) + 1);
    return {metrics.horizontalAdvance(OfficeWeightedTable::cellText(m_fullText)),
            metrics.lineSpacing() * lines};
}

void OfficeTableTextCell::setCutsWithEllipsis(bool cuts)
{
    if (m_cutsWithEllipsis == cuts)
        return;
    m_cutsWithEllipsis = cuts;
    setSizePolicy(cuts ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Preferred);
    updateGeometry();
}

QSize OfficeTableTextCell::minimumSizeHint() const
{
    // Asking for no width leaves the column to its weight, though its heading or another row's
    // cell may still widen it.
    if (m_cutsWithEllipsis)
        return {0, sizeHint().height()};
    // Layouts ask often; the text is laid out again only when it or the font changed.
    if (m_wholeWidth < 0 || m_wholeFont != font()) {
        m_wholeFont = font();
        m_wholeWidth = OfficeWeightedTable::wholeTextWidth(
            OfficeWeightedTable::cellText(m_fullText), m_wholeFont, m_maxLines);
    }
    return {m_wholeWidth, sizeHint().height()};
}

void OfficeTableTextCell::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    recut();
}

void OfficeTableTextCell::recut()
{
    const QString shown = OfficeWeightedTable::cellText(m_fullText);
    const int width = this->width() > 0 ? this->width() : sizeHint().width();
    const QString cutText
        = OfficeWeightedTable::cutToLines(shown, font(), std::max(1, width), m_maxLines);
    // Without this test each resize would ask for a new layout even when the lines stay as they
    // were.
    if (cutText != text()) {
        setText(cutText);
        updateGeometry();
    }
    // Wrapping puts in line breaks, so a text wrapped but shown whole differs from the original
    // too and gets the tooltip.
    setToolTip(cutText == shown ? QString() : platform::ui::plainToolTip(shown));
    // Screen readers get the whole text, not the cut one.
    setAccessibleName(shown);
}

OfficeWeightedTableHeader::OfficeWeightedTableHeader(QList<OfficeTableColumn> columns,
                                                     QWidget *parent)
    : QFrame(parent)
    , m_columns(std::move(columns))
{
    setObjectName(QStringLiteral("tableHeader"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(
        QStringLiteral("#tableHeader { background: %1; border-bottom: 1px solid %2; }")
            .arg(AppPalette::css(AppPalette::workspace), AppPalette::css(AppPalette::borderBlue)));
    setFixedHeight(kWeightedTableHeaderHeight);
    for (const OfficeTableColumn &column : std::as_const(m_columns)) {
        auto *heading = new QLabel(column.title, this);
        OfficeFonts::apply(heading, AppType::caption, AppWeight::semiBold, AppPalette::slate);
        heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_headings.append(heading);
    }
}

OfficeWeightedTableHeader::~OfficeWeightedTableHeader() = default;

// Fixed columns are listed too, to keep the positions in step, but their needs are ignored when
// widths are worked out.
QList<int> OfficeWeightedTableHeader::ownNeeds() const
{
    QList<int> needed;
    for (const QLabel *heading : m_headings)
        needed.append(heading->sizeHint().width());
    return needed;
}

QList<int> OfficeWeightedTableHeader::needs() const
{
    return m_needs ? m_needs->widths() : QList<int>();
}

QSize OfficeWeightedTableHeader::minimumSizeHint() const
{
    // Alone, the columns are placed by weight only, so the row must be wide enough for the ratio
    // to cover each need. In a table, columns can be pinned at their needs, and the plain sum is
    // enough.
    const int width = m_needs ? OfficeWeightedTable::minimumRowWidth(m_columns, needs())
                              : weightedTableRatioMinimum(m_columns, ownNeeds());
    return {width, kWeightedTableHeaderHeight};
}

void OfficeWeightedTableHeader::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    place();
}

void OfficeWeightedTableHeader::place()
{
    QList<QWidget *> widgets;
    for (QLabel *heading : std::as_const(m_headings))
        widgets.append(heading);
    // Goes through the same placing as the rows; header and rows line up when they have the same
    // width, columns and shared needs.
    weightedTablePlace(m_columns, widgets, width(), height(), needs());
}

OfficeWeightedTableRow::OfficeWeightedTableRow(QList<OfficeTableColumn> columns,
                                               QList<QWidget *> cells, Options options,
                                               QWidget *parent)
    : QAbstractButton(parent)
    , m_columns(std::move(columns))
    , m_options(options)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(m_options.clickable ? Qt::StrongFocus : Qt::NoFocus);
    if (m_options.clickable)
        setCursor(Qt::PointingHandCursor);
    // Leaves exactly one non-null cell per column, which the other methods rely on. The cells
    // become children of the row and are deleted with it.
    for (int i = 0; i < m_columns.size(); ++i) {
        QWidget *cell = cells.value(i);
        if (!cell)
            cell = new OfficeTableTextCell(QString());
        cell->setParent(this);
        m_cells.append(cell);
    }
    // Cells beyond the columns have nowhere to go.
    for (int i = int(m_columns.size()); i < cells.size(); ++i)
        delete cells[i];
}

OfficeWeightedTableRow::~OfficeWeightedTableRow() = default;

void OfficeWeightedTableRow::setDivider(bool shown)
{
    m_options.divider = shown;
    // The divider is drawn inside the row's height, so a repaint is enough and no new layout is
    // needed.
    update();
}

QSize OfficeWeightedTableRow::sizeHint() const
{
    int width = 2 * OfficeWeightedTable::rowPadding;
    // Weighted columns count a nominal 40 pixels, so two of them give 32 + 2 * 52 = 136, raised
    // below to the minimum width if that is larger.
    for (const OfficeTableColumn &column : m_columns)
        width += (column.fixedWidth > 0 ? column.fixedWidth : 40) + OfficeWeightedTable::columnGap;
    width = std::max(width, minimumSizeHint().width());
    return {width, heightForWidth(this->width() > 0 ? this->width() : width)};
}

QList<int> OfficeWeightedTableRow::ownNeeds() const
{
    QList<int> needed;
    for (QWidget *cell : m_cells)
        needed.append(weightedTableCellNeed(cell));
    return needed;
}

QList<int> OfficeWeightedTableRow::needs() const
{
    return m_needs ? m_needs->widths() : QList<int>();
}

QSize OfficeWeightedTableRow::minimumSizeHint() const
{
    const int width = m_needs ? OfficeWeightedTable::minimumRowWidth(m_columns, needs())
                              : weightedTableRatioMinimum(m_columns, ownNeeds());
    // Measured at the present width when that is larger: a row 500 wide with a minimum of 300 does
    // not ask for the extra lines its cells would take at 300.
    return {width, heightForWidth(std::max(width, this->width()))};
}

bool OfficeWeightedTableRow::hasHeightForWidth() const
{
    // Text cells answer no, as their word wrap is off and their own line breaks show in their size
    // hint; this is for cells such as wrapping labels.
    return std::any_of(m_cells.begin(), m_cells.end(),
                       [](const QWidget *cell) { return cell->hasHeightForWidth(); });
}

int OfficeWeightedTableRow::heightForWidth(int width) const
{
    // The same widths that place() gives the cells, so the height is measured for what is really
    // laid out.
    const QList<int> widths
        = OfficeWeightedTable::columnWidths(m_columns, weightedTableInnerWidth(width), needs());
    int height = kWeightedTableRowMinHeight;
    for (int i = 0; i < m_cells.size() && i < widths.size(); ++i)
        height = std::max(height,
                          weightedTableCellHeight(m_cells[i], widths[i])
                              + 2 * kWeightedTableRowVerticalPadding);
    return height;
}

void OfficeWeightedTableRow::paintEvent(QPaintEvent *)
{
    // Painted from the bottom up: tint, the faint press shade over it, the focus bar at the left
    // edge, then the divider across its foot. The cells are child widgets and appear on top.
    QPainter painter(this);
    if (m_options.tint.isValid())
        painter.fillRect(rect(), m_options.tint);
    if (m_options.clickable && isDown())
        painter.fillRect(rect(), AppPalette::withOpacity(AppPalette::brandBlue, 0.06));
    if (m_options.clickable && hasFocus())
        painter.fillRect(QRect(0, 0, 3, height()), AppPalette::brandBlue);
    if (m_options.divider)
        painter.fillRect(QRect(0, height() - 1, width(), 1), AppPalette::borderBlue);
}

void OfficeWeightedTableRow::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // A wrapping cell takes more or fewer lines at the new width: the table makes room for them.
    if (hasHeightForWidth() && event->oldSize().width() != width()
        && heightForWidth(width()) != height())
        updateGeometry();
    // The row has no layout to move its cells, so they are set here at each resize.
    place();
}

void OfficeWeightedTableRow::keyPressEvent(QKeyEvent *event)
{
    // Space is left to QAbstractButton, which handles it itself; click() makes these keys emit the
    // same signals as the mouse.
    if (m_options.clickable && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void OfficeWeightedTableRow::mousePressEvent(QMouseEvent *event)
{
    // A plain row is no control: a press on it is not a click.
    if (!m_options.clickable) {
        // Ignoring it passes the press on to the parent, and as the row never goes down, the
        // release does not count as a click either.
        event->ignore();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void OfficeWeightedTableRow::place()
{
    weightedTablePlace(m_columns, m_cells, width(), height(), needs());
}
