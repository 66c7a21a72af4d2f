#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class ColumnGridLayout;

// Tiles of equal width laid in rows, as many to a row as the grid's own width asks: a strip of
// counts in one row on a wide page, two to a row on a phone. The page gives the rule; the grid
// lays the tiles again whenever its width changes.
class OfficeTileGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeTileGrid)

public:
    struct Options
    {
        // How many tiles stand in a row at the grid's width (at least one).
        std::function<int(int width)> columns;
        int spacing = 12;
        // Between rows; below 0, as between columns.
        int rowSpacing = -1;
        // A tile's height as a share of its width; 0: the tile's own height.
        double heightPerWidth = 0;
        // Every tile this high; 0: the tile's own height.
        int tileHeight = 0;
        // The narrowest the grid is laid; a page narrower scrolls sideways to it.
        int minimumWidth = 0;
    };

    OfficeTileGrid(const QList<QWidget *> &tiles, Options options, QWidget *parent = nullptr);
    ~OfficeTileGrid() override;

    // Tiles to a row at the grid's width now.
    int columns() const;

private:
    ColumnGridLayout *m_grid = nullptr;
};

class QBoxLayout;

// The parts of a detail page (a card beside a card, facts beside a history, three cards) that
// stand side by side in equal widths and equal heights. The desktop build always lays them side
// by side, never narrower than the width the page gives: in a narrower window the page scrolls
// sideways. On a phone, and in the phone build's frames below that width, they stand one above
// the other, the first on top. The split decides again whenever its width changes, so no page
// lays its own copy.
class OfficeSplit final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeSplit)

public:
    // Below this width of its own two cards side by side would cut their texts.
    static constexpr int defaultSideBySideWidth = 720;

    struct Options
    {
        int sideBySideFrom = defaultSideBySideWidth;
        int spacing = 12;
        // Between the parts one above the other; below 0, as side by side.
        int stackedSpacing = -1;
        // Side by side also without desktop chrome (a phone), when the width allows.
        bool sideBySideOnPhone = false;
        // Side by side the two take the height of the taller; off: each keeps its own, top
        // aligned.
        bool equalHeights = true;
    };

    // Whether the parts stand side by side at the width: always under desktop chrome on the
    // desktop build; elsewhere from sideBySideFrom, under desktop chrome or where the phone
    // allows it.
    static bool sideBySideAt(const QWidget *split, int width, const Options &options);

    OfficeSplit(const QList<QWidget *> &parts, Options options, QWidget *parent = nullptr);
    OfficeSplit(QWidget *first, QWidget *second, QWidget *parent = nullptr);
    ~OfficeSplit() override;

    bool sideBySide() const { return m_sideBySide; }
    // Takes the arrangement a width calls for before the split is laid out at it: a split
    // rebuilt in place asks for its stacked height until its first resize otherwise, and the
    // page under it jumps.
    void arrangeFor(int width) { arrange(width); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void arrange(int width);
    int stackedSpacing() const;

    QList<QWidget *> m_parts;
    Options m_options;
    QBoxLayout *m_layout = nullptr;
    bool m_sideBySide = false;
};

class QScrollArea;

// A row of chips wider than a phone (days, categories) in a box that scrolls it sideways, with a
// thin bar below that shows the row goes on; only as tall as the row. The row is the strip's
// layout; the box is named for the tests that measure what a page lets scroll.
QScrollArea *officeSidewaysStrip(QWidget *strip, const QString &name);
