#pragma once

#include <QAbstractScrollArea>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "rota/office_rota_data.h"
#include "screens/office/rota/office_rota_drag.h"
#include "screens/office/rota/office_rota_shift_actions.h"
#include "time/company_clock.h"

// The rota week as a grid of drivers by days, painted rather than built from widgets so a week
// of hundreds of drivers costs only the rows in view. Its header row stays put while the driver
// rows scroll beneath it. A shift is dragged inside the grid alone (no drag-and-drop session),
// onto any cell that would change its driver or day.
class OfficeRotaGrid final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeRotaGrid)

public:
    explicit OfficeRotaGrid(QWidget *parent = nullptr);
    ~OfficeRotaGrid() override;

    // Lays the week out; today is the company-local day to tint, when the week holds it.
    void setWeek(std::shared_ptr<const OfficeRotaData> data, CompanyClock clock,
                 CompanyDateTime weekStart, QDate today);

    int dayColumnWidth() const { return m_columnWidth; }
    int contentHeight() const;
    // Where things are in the viewport, scrolled into view first; empty when absent.
    QRect cellRect(int row, int day);
    QRect chipRect(const QString &shiftId);
    QRect addButtonRect(int row, int day);
    QRect swapButtonRect(const QString &shiftId);
    // The buttons of a chip's action line: "Confirm", "Swap", "Cancel" on a live shift,
    // "Delete" on a cancelled one.
    enum class ChipButton { none, confirm, swap, cancel, remove };
    QRect actionButtonRect(const QString &shiftId, ChipButton button);
    OfficeRotaShiftActions *actions() const { return m_actions; }
    // The cell a drag hovers and would drop on.
    std::optional<QPair<int, int>> dropTarget() const { return m_dropTarget; }

    // The keyboard's place: a cell, or one of its shifts (chip >= 0). Arrows move it, Return
    // opens the shift or adds one to the cell, Insert adds, Delete cancels (or deletes a
    // cancelled shift) and Ctrl with an arrow moves the shift to the next cell.
    struct KeyFocus
    {
        int row = 0;
        int day = 0;
        int chip = -1;
    };
    KeyFocus keyFocus() const { return m_keyFocus; }
    // Puts the keyboard's place there, as far as the week has it (a reloaded week keeps it).
    void setKeyFocus(KeyFocus focus);
    // What the keyboard's place is, for assistive tools and the tooltip.
    QString keyFocusDescription() const;
    // The keyboard's place by what it stands on rather than by index: a reloaded week, whose
    // rows and chips may have moved, finds the same driver, day and shift again.
    struct KeyPlace
    {
        QString driverId;
        int day = 0;
        QString shiftId; // empty: the cell itself
    };
    KeyPlace keyPlace() const;
    // Finds the place in this week: the shift wherever it now is, else the driver's cell on
    // that day, else the nearest cell.
    void setKeyPlace(const KeyPlace &place);
    // How far the grid is scrolled sideways and down; a reloaded week is shown from there
    // again once it has been laid out, as far as it reaches.
    QPoint scrollPlace() const;
    void setScrollPlace(QPoint place);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // One chip's place and what its lines hold; texts are written when first painted.
    struct Chip
    {
        int shiftIndex = 0;
        int top = 0; // from the cell's top
        int height = 0;
        bool hasNotes = false;
        bool hasNonWorking = false;
        bool hasVehicle = false;
        bool confirmed = false;
        bool actionLine = false;
    };
    struct Cell
    {
        QList<Chip> chips;
        int height = 0;
    };
    struct Row
    {
        int top = 0; // from the first row's top
        int height = 0;
        std::array<Cell, 7> cells;
    };
    struct Hit
    {
        int row = -1;
        int day = -1;
        int chip = -1;
        bool addButton = false;
        ChipButton button = ChipButton::none;
    };

    void relayout();
    void updateScrollBars();
    QRect cellContentRect(int row, int day) const; // in content coordinates
    QRect chipContentRect(int row, int day, int chip) const;
    QRect addContentRect(int row, int day) const;
    QList<QPair<ChipButton, QRect>> buttonContentRects(int row, int day, int chip) const;
    QRect toViewport(const QRect &content) const;
    void ensureContentVisible(const QRect &content);
    std::optional<std::array<int, 3>> findChip(const QString &shiftId) const;
    Hit hitAt(const QPoint &viewportPos) const;
    int rowAt(int contentY) const;
    void paintChip(QPainter &painter, const Chip &chip, const QRect &rect, bool lifted);
    const QStringList &chipTexts(int shiftIndex);
    void clampKeyFocus();
    const Shift *keyFocusShift() const;

    std::shared_ptr<const OfficeRotaData> m_data;
    CompanyClock m_clock = CompanyClock::forTimezone();
    QList<CompanyDateTime> m_days;
    QStringList m_dayLabels;
    int m_todayColumn = -1;
    int m_columnWidth = 124;
    QList<Row> m_rows;
    QHash<QString, QString> m_registrations;
    QHash<int, QStringList> m_chipTexts;
    // A press on a chip, and the drag it may become.
    Hit m_pressed;
    OfficeRotaShiftDrag m_drag;
    std::optional<QPair<int, int>> m_dropTarget;
    KeyFocus m_keyFocus;
    std::optional<QPoint> m_pendingScroll;
    OfficeRotaShiftActions *m_actions = new OfficeRotaShiftActions(this);
};
