#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QString>

class QFontMetrics;

// One column of an office table: its heading and its share of the row's width, or a fixed width
// in pixels (the actions column, say) when fixedWidth is above 0.
struct OfficeTableColumn
{
    QString title;
    int weight = 1;
    int fixedWidth = 0;
};

// The rules every office table shares, so a header and its rows (and a model/view table laid
// out to match) put their columns in the same places.
namespace OfficeWeightedTable {

// What an empty cell shows.
inline const QString emptyCellText = QStringLiteral("\u2014");
// The gap between two columns and the padding at either end of a row, in pixels.
inline constexpr int columnGap = 12;
inline constexpr int rowPadding = 16;

// The text, or "—" when it is empty or only blanks.
QString cellText(const QString &text);
// The pixel width of each column within a row of the given inner width (padding taken off):
// fixed columns first, then the rest shared by weight; the last weighted column takes what the
// rounding leaves so the widths always add up. Never below 0.
QList<int> columnWidths(const QList<OfficeTableColumn> &columns, int innerWidth);
// The text wrapped at word boundaries to the width in the font and cut to at most maxLines
// lines, the last kept line ending in "…" when anything was cut. Explicit line breaks are kept.
QString cutToLines(const QString &text, const QFont &font, int width, int maxLines);

} // namespace OfficeWeightedTable

// A cell's text: "—" when empty, wrapped and cut to its line limit at whatever width the cell
// gets (one line by default, the activity column two). The whole text stays in the tooltip
// when it was cut.
class OfficeTableTextCell final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeTableTextCell)

public:
    explicit OfficeTableTextCell(const QString &text, int maxLines = 1, QWidget *parent = nullptr);
    ~OfficeTableTextCell() override;

    // The text as given, before "—" and the cut.
    const QString &fullText() const { return m_fullText; }
    void setFullText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void recut();

    QString m_fullText;
    int m_maxLines;
};

// The grey heading band of a table: one bold heading per column, at the column's width.
class OfficeWeightedTableHeader final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeWeightedTableHeader)

public:
    explicit OfficeWeightedTableHeader(QList<OfficeTableColumn> columns, QWidget *parent = nullptr);
    ~OfficeWeightedTableHeader() override;

    const QList<OfficeTableColumn> &columns() const { return m_columns; }
    QList<QLabel *> headingLabels() const { return m_headings; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QList<OfficeTableColumn> m_columns;
    QList<QLabel *> m_headings;
};

// One row of a table: a widget per column placed at the header's widths, a tint behind it (none
// when invalid), a thin divider along its bottom (for every row but the last). A clickable row
// is a control as a whole (click, Return, Space); controls inside it keep their own clicks.
class OfficeWeightedTableRow final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeWeightedTableRow)

public:
    struct Options
    {
        QColor tint{};
        bool divider = true;
        bool clickable = false;
    };

    // The row takes the cells; a missing cell (fewer cells than columns, or a null one) shows "—".
    OfficeWeightedTableRow(QList<OfficeTableColumn> columns, QList<QWidget *> cells,
                           Options options, QWidget *parent = nullptr);
    ~OfficeWeightedTableRow() override;

    QWidget *cell(int column) const { return m_cells.value(column); }
    QColor tint() const { return m_options.tint; }
    bool hasDivider() const { return m_options.divider; }
    void setDivider(bool shown);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void place();

    QList<OfficeTableColumn> m_columns;
    QList<QWidget *> m_cells;
    Options m_options;
};
