#pragma once

#include <QLayout>
#include <QList>
#include <functional>

// Places its items in rows, wrapping when a row is full, with fixed gaps between items and rows.
// With Qt::AlignRight each row is pushed to the right edge.
class FlowLayout final : public QLayout
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlowLayout)

public:
    FlowLayout(QWidget *parent, int horizontalGap, int verticalGap,
               Qt::Alignment rowAlignment = Qt::AlignLeft);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_horizontalGap;
    int m_verticalGap;
    Qt::Alignment m_rowAlignment;
};

// Lays its items out in equal columns: the column count comes from the available width, every
// cell is as wide as (width - gaps) / columns and, when a cell height is given, that tall.
class ColumnGridLayout final : public QLayout
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColumnGridLayout)

public:
    using ColumnsForWidth = std::function<int(int width)>;

    ColumnGridLayout(QWidget *parent, ColumnsForWidth columns, int gap, int cellHeight = 0);
    ~ColumnGridLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

    int columnsFor(int width) const { return m_columns(width); }
    // Cells as high as this share of their width (a phone's tiles); 0: the fixed or own height.
    void setCellHeightPerWidth(double share) { m_heightPerWidth = share; }
    // Rows this far apart; below 0, as far as the columns.
    void setRowGap(int gap) { m_rowGap = gap; }
    int cellWidthFor(int width) const;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    ColumnsForWidth m_columns;
    int m_gap;
    int m_cellHeight;
    double m_heightPerWidth = 0;
    int m_rowGap = -1;
};
