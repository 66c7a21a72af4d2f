#pragma once

#include <QDate>
#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QPushButton>
#include <QRectF>
#include <QWidget>
#include <optional>

#include "rota/operations_calendar_event.h"
#include "screens/office/calendar/operations_calendar_presentation.h"
#include "time/company_clock.h"

class QLabel;
class QPropertyAnimation;
class QVBoxLayout;

namespace platform {
class Timer;
}

// A frame of the calendar named for its style-sheet rules, which reach the frame alone and not
// the widgets in it.
QFrame *operationsCalendarFrame(const QString &name, const QString &rules);

// A horizontal fling, told from where and when a press began and ended: a quick swipe to the
// left means the next day, to the right the previous one; a slow drag means nothing.
struct OperationsCalendarFlingTracker
{
    void press(const QPointF &position, quint64 timestampMs);
    // +1 (next), -1 (previous) or none.
    std::optional<int> release(const QPointF &position, quint64 timestampMs);
    // Whether the press moved too far to count as a tap.
    bool moved(const QPointF &position) const;

    std::optional<QPointF> pressedAt;
    quint64 pressedTimestamp = 0;
};

// Watches the mouse on the widgets it is installed on and reports flings.
class OperationsCalendarFlingWatcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperationsCalendarFlingWatcher)

public:
    explicit OperationsCalendarFlingWatcher(QObject *parent = nullptr);
    ~OperationsCalendarFlingWatcher() override;

    // The widget and every widget below it now.
    void watch(QWidget *widget);

Q_SIGNALS:
    void flung(int days);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OperationsCalendarFlingTracker m_tracker;
};

// Painted event blocks with hit testing, delayed tooltips and flings; the grids and lanes
// below lay their blocks out and paint their own background.
class OperationsCalendarEventCanvas : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperationsCalendarEventCanvas)

public:
    struct Block
    {
        QRectF rect;
        OperationsCalendarEvent event;
        bool compact = false;
    };

    static constexpr int kTooltipDelayMs = 400;

    OperationsCalendarEventCanvas(CompanyClock clock, QWidget *parent = nullptr);
    ~OperationsCalendarEventCanvas() override;

    const QList<Block> &blocks() const { return m_blocks; }
    // The topmost block under the point.
    const Block *blockAt(const QPointF &point) const;
    // The tooltip shown now, empty when none.
    QString shownTooltip() const { return m_shownTooltip; }
    // The block the keyboard stands on (arrows step through the blocks day by day, Return
    // or Space opens it); none before the first arrow or when there are no blocks.
    std::optional<int> keyBlock() const { return m_keyBlock; }
    // The id of the event the keyboard stands on, empty when none.
    QString keyEventId() const;
    // Puts the keyboard on the event with that id once the blocks are laid out (a rebuilt grid
    // keeps the place of the one it replaces); an id no block has leaves the first block.
    void setKeyEvent(const QString &eventId);

Q_SIGNALS:
    void eventActivated(const OperationsCalendarEvent &event);
    void flung(int days);

protected:
    void setBlocks(QList<Block> blocks);
    virtual void layoutBlocks() = 0;
    virtual void paintBackground(QPainter &painter);
    const CompanyClock &clock() const { return m_clock; }

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showPendingTooltip();
    void setKeyBlock(std::optional<int> index);

    CompanyClock m_clock;
    QList<Block> m_blocks;
    OperationsCalendarFlingTracker m_fling;
    std::optional<int> m_pressedBlock;
    platform::Timer *m_tooltipTimer = nullptr;
    QPointF m_hoverPoint;
    QString m_shownTooltip;
    std::optional<int> m_keyBlock;
    QString m_pendingKeyEvent;
};

// The timed part of a day or week grid: the hour axis, one lane per day and the blocks of each
// day's timed events, side by side where they overlap.
class OperationsCalendarTimedCanvas final : public OperationsCalendarEventCanvas
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperationsCalendarTimedCanvas)

public:
    static constexpr int kAxisWidth = 52;

    OperationsCalendarTimedCanvas(CompanyClock clock, QList<QDate> days,
                                  QHash<QDate, QList<OperationsCalendarEvent>> timedByDay,
                                  OperationsCalendarHourRange hours, QWidget *parent = nullptr);
    ~OperationsCalendarTimedCanvas() override;

    const OperationsCalendarHourRange &hours() const { return m_hours; }
    QRectF laneRect(int dayIndex) const;

protected:
    void layoutBlocks() override;
    void paintBackground(QPainter &painter) override;

private:
    QList<QDate> m_days;
    QHash<QDate, QList<OperationsCalendarEvent>> m_timedByDay;
    OperationsCalendarHourRange m_hours;
};

// The all-day row: in a week a short stack per day, in a day a wrapping row of wide blocks.
class OperationsCalendarAllDayCanvas final : public OperationsCalendarEventCanvas
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperationsCalendarAllDayCanvas)

public:
    OperationsCalendarAllDayCanvas(CompanyClock clock, QList<QDate> days,
                                   QHash<QDate, QList<OperationsCalendarEvent>> allDayByDay,
                                   QWidget *parent = nullptr);
    ~OperationsCalendarAllDayCanvas() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void layoutBlocks() override;
    void paintBackground(QPainter &painter) override;

private:
    bool weekMode() const { return m_days.size() > 1; }
    int dayModeHeight(int width) const;

    QList<QDate> m_days;
    QHash<QDate, QList<OperationsCalendarEvent>> m_allDayByDay;
};

// The day and week time grids: day headers, the all-day row and the scrolling timed lanes.
class OperationsCalendarTimeGrid final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperationsCalendarTimeGrid)

public:
    // One day: the events overlapping it; a week: each event on the day it starts.
    OperationsCalendarTimeGrid(CompanyClock clock, QList<QDate> days,
                               QList<OperationsCalendarEvent> events, QWidget *parent = nullptr);
    ~OperationsCalendarTimeGrid() override;

    OperationsCalendarTimedCanvas *timedCanvas() const { return m_timed; }
    OperationsCalendarAllDayCanvas *allDayCanvas() const { return m_allDay; }
    // The day whose header is marked as today, if shown.
    std::optional<QDate> markedToday() const { return m_markedToday; }

Q_SIGNALS:
    void eventActivated(const OperationsCalendarEvent &event);
    void flung(int days);

private:
    OperationsCalendarTimedCanvas *m_timed = nullptr;
    OperationsCalendarAllDayCanvas *m_allDay = nullptr;
    std::optional<QDate> m_markedToday;
};

// The narrow week: seven columns, each under its day's header, listing that day's events as
// blocks one under another. A column whose blocks run past the bottom scrolls on its own (the
// wheel over it); the others stay where they are.
class OperationsCalendarWeekColumns final : public OperationsCalendarEventCanvas
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperationsCalendarWeekColumns)

public:
    OperationsCalendarWeekColumns(CompanyClock clock, QList<QDate> days,
                                  QList<OperationsCalendarEvent> events, QWidget *parent = nullptr);
    ~OperationsCalendarWeekColumns() override;

    QRectF columnRect(int dayIndex) const;
    // The first block a column shows (how far it is scrolled).
    int firstShown(int dayIndex) const { return m_first.value(dayIndex); }
    QSize minimumSizeHint() const override;

protected:
    void layoutBlocks() override;
    void paintBackground(QPainter &painter) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int fitting() const;

    QList<QDate> m_days;
    QHash<QDate, QList<OperationsCalendarEvent>> m_byDay;
    QList<int> m_first;
};

// The narrow day: its date over one row per event under way on it, or "No events for this
// day.".
class OperationsCalendarDayList final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperationsCalendarDayList)

public:
    OperationsCalendarDayList(const CompanyClock &clock, const QDate &day,
                              const QList<OperationsCalendarEvent> &events,
                              QWidget *parent = nullptr);
    ~OperationsCalendarDayList() override;

Q_SIGNALS:
    void eventActivated(const OperationsCalendarEvent &event);
    void flung(int days);
};

// The month as a Monday-first grid of day cells, each with its first events. Wide, the rows
// share the height and a cell lists four events; narrow, each row is as tall as its cells need,
// a cell lists two and the weekdays are single letters.
class OperationsCalendarMonthCanvas final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperationsCalendarMonthCanvas)

public:
    static constexpr int kNarrowBlankHeight = 76;
    // A wide row's least height: the day number, four chips and the count of the rest.
    static constexpr int kWideRowHeight = 104;

    OperationsCalendarMonthCanvas(CompanyClock clock, QDate focus,
                                  QList<OperationsCalendarEvent> events, bool wide = true,
                                  QWidget *parent = nullptr);
    bool isWide() const { return m_wide; }
    // The chips a cell shows at most.
    int chipsShown() const;
    // The chips the date's cell draws at its present size.
    int chipsDrawnOn(const QDate &date) const;
    // The height every row needs to show its chips.
    int neededHeight() const;
    ~OperationsCalendarMonthCanvas() override;

    const OperationsCalendarMonthLayout &layout() const { return m_layout; }
    QRectF cellRect(const QDate &date) const;
    // The events a cell lists, in start order.
    QList<OperationsCalendarEvent> eventsOn(const QDate &date) const;
    // The day the keyboard stands on: arrows move it by a day or a week within the month,
    // Return or Space opens it.
    QDate keyDay() const { return m_keyDay; }
    // Moves the keyboard to the date; a date outside the shown month is refused.
    void setKeyDay(const QDate &date);

Q_SIGNALS:
    void dayChosen(const QDate &date);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QRectF cellAt(int index) const;
    QString keyDayDescription() const;
    // The narrow rows' heights, each as its fullest cell asks.
    int narrowRowHeight(int row) const;

    CompanyClock m_clock;
    bool m_wide = true;
    OperationsCalendarMonthLayout m_layout;
    QHash<QDate, QList<OperationsCalendarEvent>> m_byDay;
    QDate m_keyDay;
};

// One line of the agenda and of the week agenda panel. A dated row, in a list of several days,
// shows its event's day above the time.
class OperationsCalendarAgendaRow final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperationsCalendarAgendaRow)

public:
    OperationsCalendarAgendaRow(const CompanyClock &clock, OperationsCalendarEvent event,
                                bool dated = false, QWidget *parent = nullptr);
    ~OperationsCalendarAgendaRow() override;

    const OperationsCalendarEvent &event() const { return m_event; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    OperationsCalendarEvent m_event;
};

// The agenda: "Today", "Tomorrow" and "Upcoming" from the focus day on.
class OperationsCalendarAgendaList final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperationsCalendarAgendaList)

public:
    OperationsCalendarAgendaList(const CompanyClock &clock, const QDate &focus,
                                 const QList<OperationsCalendarEvent> &events,
                                 QWidget *parent = nullptr);
    ~OperationsCalendarAgendaList() override;

Q_SIGNALS:
    void eventActivated(const OperationsCalendarEvent &event);
    void flung(int days);
};

// The week agenda beside the week grid: every loaded event of the week in time order. Slides
// in from the right edge of the window it is placed in.
class OperationsCalendarWeekAgendaPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperationsCalendarWeekAgendaPanel)
    Q_PROPERTY(double slide READ slide WRITE setSlide)

public:
    static constexpr int kWidth = 380;
    static constexpr int kSlideMs = 220;

    explicit OperationsCalendarWeekAgendaPanel(QWidget *window);
    ~OperationsCalendarWeekAgendaPanel() override;

    void setContent(const CompanyClock &clock, const QList<OperationsCalendarEvent> &events);
    // Slides in when open, out when not.
    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    // 1 when fully in, 0 when fully out.
    double slide() const { return m_slide; }
    void setSlide(double slide);

Q_SIGNALS:
    void closeRequested();
    void eventActivated(const OperationsCalendarEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    bool m_open = false;
    double m_slide = 0;
    QPropertyAnimation *m_animation = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QWidget *m_list = nullptr;
};

// One event summed up on a narrow layout, rising as a sheet: its colour and title, its kind, its
// subtitle and status when it has them, and "Open detail", which closes the sheet to open the
// record the event comes from.
class OperationsCalendarEventDetailSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperationsCalendarEventDetailSheet)

public:
    explicit OperationsCalendarEventDetailSheet(const OperationsCalendarEvent &event,
                                                QWidget *parent = nullptr);
    ~OperationsCalendarEventDetailSheet() override;

    // Whether the sheet was closed by "Open detail".
    bool openDetailChosen() const { return m_openDetail; }
    QPushButton *openDetailButton() const { return m_button; }

private:
    QPushButton *m_button = nullptr;
    bool m_openDetail = false;
};

// The category filter of a narrow calendar: "All" and one pill per category in a row that
// scrolls sideways, the chosen one filled.
class OperationsCalendarFilterChips final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperationsCalendarFilterChips)

public:
    explicit OperationsCalendarFilterChips(QWidget *parent = nullptr);
    ~OperationsCalendarFilterChips() override;

    void setSelected(std::optional<OperationsCalendarCategory> category);
    QPushButton *chipFor(std::optional<OperationsCalendarCategory> category) const;

Q_SIGNALS:
    void chosen(std::optional<OperationsCalendarCategory> category);

private:
    QList<QPair<std::optional<OperationsCalendarCategory>, QPushButton *>> m_chips;
};

// What "New Event" offers, grouped by area; closes with the chosen key.
class OperationsCalendarNewEventPicker final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperationsCalendarNewEventPicker)

public:
    explicit OperationsCalendarNewEventPicker(QWidget *parent = nullptr);
    ~OperationsCalendarNewEventPicker() override;

    std::optional<QString> choice() const { return m_choice; }
    QPushButton *rowFor(const QString &key) const { return m_rows.value(key); }
    QStringList keys() const;

private:
    std::optional<QString> m_choice;
    QHash<QString, QPushButton *> m_rows;
    QStringList m_keys;
};

// The toolbar card: one row from 1,100 pixels wide, the filters on a line of their own below.
class OperationsCalendarToolbar final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperationsCalendarToolbar)

public:
    OperationsCalendarToolbar(QWidget *titleGroup, QWidget *filters, QWidget *actions,
                              QWidget *parent = nullptr);
    ~OperationsCalendarToolbar() override;

    bool isOneRow() const { return m_oneRow; }
    // Stacks the actions when the room the page has cannot hold them on one line.
    void fitActionsTo(int available);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool oneRow, bool actionsBelow);
    int actionsLineWidth() const;

    QWidget *m_title;
    QWidget *m_filters;
    QWidget *m_actions;
    bool m_oneRow = false;
    bool m_actionsBelow = false;
    bool m_arranged = false;
};
