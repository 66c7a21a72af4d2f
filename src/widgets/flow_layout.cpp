/*
 * Two layouts that derive their height from their width: one wraps items of their own size into
 * rows, the other fills equal columns. In both, a single arrange() does the sums for measuring and
 * for placing; heightForWidth() calls it with apply off and setGeometry() with apply on, so the
 * height asked for matches the rows drawn. Both own their layout items from addItem() until
 * takeAt() hands them out.
 */
#include "widgets/flow_layout.h"

#include <QWidget>
#include <algorithm>
#include <utility>

FlowLayout::FlowLayout(QWidget *parent, int horizontalGap, int verticalGap,
                       Qt::Alignment rowAlignment)
    : QLayout(parent)
    , m_horizontalGap(horizontalGap)
    , m_verticalGap(verticalGap)
    , m_rowAlignment(rowAlignment)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt() passes ownership to the caller, so each item taken must be deleted here. It returns
    // null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QSize FlowLayout::minimumSize() const
{
    // The widest and the tallest single item set the minimum, since rows can wrap down to one item
    // each.
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    // Rows first, so a right-aligned row can be shifted by its leftover width.
    QList<QList<QLayoutItem *>> rows(1);
    int rowWidth = 0;
    for (QLayoutItem *item : m_items) {
        const int width = item->sizeHint().width();
        // With a width of 200, a gap of 10 and items of 90, 90 and 50, the first two take 190 and
        // the third would need 250, so it starts a new row. An item wider than the whole rectangle
        // still gets a row, because an empty row accepts anything.
        if (!rows.last().isEmpty() && rowWidth + m_horizontalGap + width > rect.width()) {
            rows.append(QList<QLayoutItem *>());
            rowWidth = 0;
        }
        rowWidth += (rows.last().isEmpty() ? 0 : m_horizontalGap) + width;
        rows.last().append(item);
    }
    int y = rect.y();
    for (const auto &row : std::as_const(rows)) {
        if (row.isEmpty())
            continue;
        int width = 0;
        int height = 0;
        for (const QLayoutItem *item : row) {
            width += item->sizeHint().width();
            height = std::max(height, item->sizeHint().height());
        }
        width += m_horizontalGap * (static_cast<int>(row.size()) - 1);
        int x = rect.x();
        if (m_rowAlignment & Qt::AlignRight)
            x += std::max(0, rect.width() - width);
        for (QLayoutItem *item : row) {
            const QSize hint = item->sizeHint();
            // Items lower than their row are centred in its height.
            if (apply)
                item->setGeometry(QRect(QPoint(x, y + (height - hint.height()) / 2), hint));
            x += hint.width() + m_horizontalGap;
        }
        y += height + m_verticalGap;
    }
    // Every row added a gap after itself, so the last one is taken off again.
    return y == rect.y() ? 0 : y - rect.y() - m_verticalGap;
}

ColumnGridLayout::ColumnGridLayout(QWidget *parent, ColumnsForWidth columns, int gap,
                                   int cellHeight)
    : QLayout(parent)
    , m_columns(std::move(columns))
    , m_gap(gap)
    , m_cellHeight(cellHeight)
{
    setContentsMargins(0, 0, 0, 0);
}

ColumnGridLayout::~ColumnGridLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ColumnGridLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *ColumnGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QSize ColumnGridLayout::minimumSize() const
{
    // A minimum width of 0 lets the parent narrow freely. Before the first layout there is no
    // width to measure with, so 600 stands in.
    return QSize(0, heightForWidth(geometry().width() > 0 ? geometry().width() : 600));
}

QSize ColumnGridLayout::sizeHint() const
{
    const int width = geometry().width() > 0 ? geometry().width() : 600;
    return QSize(width, heightForWidth(width));
}

int ColumnGridLayout::cellWidthFor(int width) const
{
    const int columns = std::max(1, m_columns(width));
    // A width of 310 in 3 columns with a gap of 10 gives 290 / 3 = 96; the 2 pixels left over stay
    // free at the right.
    return std::max(0, (width - (columns - 1) * m_gap) / columns);
}

void ColumnGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int ColumnGridLayout::arrange(const QRect &rect, bool apply) const
{
    // At least one column, whatever the callback answers, as the index is divided by this below.
    const int columns = std::max(1, m_columns(rect.width()));
    const int cellWidth = cellWidthFor(rect.width());
    int y = rect.y();
    int rowHeight = 0;
    for (int index = 0; index < m_items.size(); ++index) {
        const int column = index % columns;
        if (column == 0 && index > 0) {
            y += rowHeight + (m_rowGap >= 0 ? m_rowGap : m_gap);
            rowHeight = 0;
        }
        QLayoutItem *item = m_items.at(index);
        // The first rule that applies wins: share of the width, fixed height, the item's own
        // height for this width, then its size hint.
        const int height = m_heightPerWidth > 0 ? int(cellWidth * m_heightPerWidth)
            : m_cellHeight > 0                  ? m_cellHeight
            : item->hasHeightForWidth()         ? item->heightForWidth(cellWidth)
                                                : item->sizeHint().height();
        if (apply)
            item->setGeometry(QRect(rect.x() + column * (cellWidth + m_gap), y, cellWidth, height));
        rowHeight = std::max(rowHeight, height);
    }
    return m_items.isEmpty() ? 0 : y + rowHeight - rect.y();
}
