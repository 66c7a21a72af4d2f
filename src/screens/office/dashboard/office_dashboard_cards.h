#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>

#include "pages/office/office_dashboard_data.h"

class QGridLayout;

using OfficeDashboardDataPtr = std::shared_ptr<const OfficeDashboardData>;

// The colour each attention severity is drawn in.
QColor officeDashboardSeverityColor(OfficeDashboardAttentionSeverity severity);
// Draws the label's text in the colour whatever the application's style sheet says: a figure
// whose colour carries meaning (amber, red) must not fall back to the sheet's text colour, as a
// palette colour does once a style sheet is in force.
void officeDashboardColourText(QLabel *label, const QColor &color);
// The label of a listed maintenance type ("MOT", "PMI", ...).
QString officeDashboardMaintenanceLabel(MaintenanceScheduleType type);

// A dashboard heading, plain on the desktop board, light on the brand band.
class OfficeDashboardSectionTitle final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDashboardSectionTitle)

public:
    explicit OfficeDashboardSectionTitle(const QString &text, bool onBrand = false,
                                         QWidget *parent = nullptr);
    ~OfficeDashboardSectionTitle() override;
};

// One line of a board table's cell: cut with an ellipsis when its share of the row is too narrow,
// with the whole text as its tooltip. text() stays the whole text.
class OfficeDashboardCellLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDashboardCellLabel)

public:
    explicit OfficeDashboardCellLabel(const QString &text, QWidget *parent = nullptr);
    ~OfficeDashboardCellLabel() override;

    // The text as drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A row or tile that opens a route when clicked or activated from the keyboard; it holds
// whatever layout its maker gives it. Rows without a route are not tappable.
class OfficeDashboardTapRow final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDashboardTapRow)

public:
    explicit OfficeDashboardTapRow(QString route, QWidget *parent = nullptr);
    ~OfficeDashboardTapRow() override;

    QString route() const { return m_route; }
    // A coloured bar on the left edge (late and missed shift rows); none when invalid.
    void setMarker(const QColor &color);
    QColor marker() const { return m_marker; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_route;
    QColor m_marker;
};

// The headline counts of the desktop board: one row of cells when each gets at least 118
// pixels, else a grid whose column count follows the width. Its height is its layout's: the
// cells are re-arranged on each resize, and a height-for-width of the widget's own would be
// passed over by the layout that holds it (which asks the widget's layout instead).
class OfficeDashboardKpiStrip final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDashboardKpiStrip)

public:
    static constexpr int minCellWidth = 118;

    explicit OfficeDashboardKpiStrip(OfficeDashboardDataPtr data, QWidget *parent = nullptr);
    ~OfficeDashboardKpiStrip() override;

    int itemCount() const { return int(m_cells.size()); }
    // True while laid out as one row; else the grid's column count applies.
    bool isRow() const { return m_row; }
    int columnCount() const { return m_columns; }
    static int gridColumnsFor(int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);

    QWidget *m_card = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_cells;
    bool m_row = true;
    int m_columns = 0;
    int m_arrangedWidth = -1;
};

// The desktop operations board: date and refresh, the KPI strip, what needs attention, who is
// on now and later today, and the MOTs, services and PMIs coming up.
class OfficeDashboardDesktopContent final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDashboardDesktopContent)

public:
    OfficeDashboardDesktopContent(OfficeDashboardDataPtr data, std::function<void()> refresh,
                                  QWidget *parent = nullptr);
    ~OfficeDashboardDesktopContent() override;
};
