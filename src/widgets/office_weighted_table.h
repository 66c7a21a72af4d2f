#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

class QFontMetrics;
class OfficeWeightedTableHeader;
class OfficeWeightedTableRow;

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
// fixed columns first, then the rest shared by weight, except that a column whose share would
// be less than it needs (when needs are given) keeps its need; the last weighted column takes
// what the rounding leaves so the widths always add up. Never below 0.
QList<int> columnWidths(const QList<OfficeTableColumn> &columns, int innerWidth,
                        const QList<int> &needed = {});
// The text wrapped at word boundaries to the width in the font and cut to at most maxLines
// lines, the last kept line ending in "…" when anything was cut. Explicit line breaks are kept.
QString cutToLines(const QString &text, const QFont &font, int width, int maxLines);
// The narrowest width at which the text shows whole in the font within maxLines lines.
int wholeTextWidth(const QString &text, const QFont &font, int maxLines);
// The narrowest row width (padding included) whose columns each get the width given for them:
// the sum of their needs, gaps and padding.
int minimumRowWidth(const QList<OfficeTableColumn> &columns, const QList<int> &needed);

// What a table's columns need: for each, the widest that its heading or any row's cell needs.
// The header and every row of one table share it, so each lays its columns at the same widths.
struct Needs
{
    QPointer<OfficeWeightedTableHeader> header;
    QList<QPointer<OfficeWeightedTableRow>> rows;
    QList<int> widths() const;
};
// Makes the header and rows one table: none is narrower than all the columns' needs together,
// and a column that needs more than its share by weight keeps its need in every one of them.
void shareNeeds(OfficeWeightedTableHeader *header, const QList<OfficeWeightedTableRow *> &rows);

} // namespace OfficeWeightedTable

// A cell's text: "—" when empty, wrapped to its line limit (one line by default, the activity
// column two). It asks for the width that shows it whole, so a narrow page scrolls to it; a cell
// set to cut with an ellipsis asks for none and is cut at whatever width it gets, the whole text
// then staying in the tooltip.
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
    // For a column whose long values end in "…" instead of widening the table.
    void setCutsWithEllipsis(bool cuts);
    bool cutsWithEllipsis() const { return m_cutsWithEllipsis; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void recut();

    QString m_fullText;
    int m_maxLines;
    bool m_cutsWithEllipsis = false;
    mutable QFont m_wholeFont;
    mutable int m_wholeWidth = -1;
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
    // What its own headings need, column by column.
    QList<int> ownNeeds() const;

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QList<int> needs() const;
    friend void OfficeWeightedTable::shareNeeds(OfficeWeightedTableHeader *,
                                                const QList<OfficeWeightedTableRow *> &);

    QList<OfficeTableColumn> m_columns;
    QList<QLabel *> m_headings;
    std::shared_ptr<const OfficeWeightedTable::Needs> m_needs;
};

// One row of a table: a widget per column placed at the header's widths, a tint behind it (none
// when invalid), a thin divider along its bottom (for every row but the last). Alone, it is
// never narrower than its cells need at the columns' ratio; in a table (shareNeeds), never
// narrower than the table's columns need together. It is as tall as its cells are at their
// columns' widths (a wrapping cell adds lines). A clickable row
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

    // What its own cells need, column by column.
    QList<int> ownNeeds() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void place();
    QList<int> needs() const;
    friend void OfficeWeightedTable::shareNeeds(OfficeWeightedTableHeader *,
                                                const QList<OfficeWeightedTableRow *> &);

    QList<OfficeTableColumn> m_columns;
    QList<QWidget *> m_cells;
    Options m_options;
    std::shared_ptr<const OfficeWeightedTable::Needs> m_needs;
};
