#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include "platform/time/date_time.h"
#include "rota/operations_calendar_event.h"

class CompanyClock;

// The instants a view loads: from start (inclusive) to end (exclusive).
struct OperationsCalendarPeriod
{
    platform::DateTime start;
    platform::DateTime end;

    bool operator==(const OperationsCalendarPeriod &) const = default;
};

// The whole hours a time grid shows, first to end (exclusive).
struct OperationsCalendarHourRange
{
    int first = 6;
    int end = 20;

    int rows() const { return end - first; }
    bool operator==(const OperationsCalendarHourRange &) const = default;
};

// A month as a Monday-first grid.
struct OperationsCalendarMonthLayout
{
    QDate firstDay;
    int leadingBlanks = 0; // cells before the 1st: Monday 0 .. Sunday 6
    int daysInMonth = 0;
    int rows = 0;

    // The date of a cell (row × 7 + column), or an invalid date for a blank one.
    QDate dateOfCell(int index) const;
};

// The three lists of the agenda.
struct OperationsCalendarAgendaSections
{
    QList<OperationsCalendarEvent> today;
    QList<OperationsCalendarEvent> tomorrow;
    QList<OperationsCalendarEvent> upcoming;
};

// The rules of the operations calendar's periods, headings and geometry, kept apart from the
// widgets so that they are tested on their own. Dates are calendar dates; instants are read
// through the company clock.
namespace OperationsCalendarPresentation {

inline constexpr double kHourHeight = 42.0;
inline constexpr double kMinBlockHeight = 22.0;
inline constexpr double kMaxBlockHeight = 504.0;
inline constexpr double kMaxBlockWidth = 36.0;
inline constexpr double kBlockGap = 2.0;
inline constexpr int kToolbarOneRowWidth = 1100;
inline constexpr int kMonthChipsShown = 4;
inline constexpr int kNarrowMonthChipsShown = 2;
inline constexpr double kFlingSpeed = 200.0; // pixels per second

// The categories a filter offers, in order, with their labels ("Drivers" … "Notifications").
QList<QPair<OperationsCalendarCategory, QString>> categoryChoices();

// "Agenda", "Day", "Week", "Month".
QString viewLabel(OperationsCalendarViewMode view);

// Agenda and day run 21 and 1 elapsed days from the focus's company midnight; week and month
// end at a company midnight, so a clock change inside them moves nothing.
OperationsCalendarPeriod rangeForView(OperationsCalendarViewMode view, const QDate &focus,
                                      const CompanyClock &clock);
// "Wednesday 5 March 2025", "3–9 March 2025", "29 December – 4 January 2026", "March 2025".
QString periodLabel(OperationsCalendarViewMode view, const QDate &focus);
// Day and agenda move by days, week by weeks, month to the 1st of the month that many away.
QDate shiftPeriod(OperationsCalendarViewMode view, const QDate &focus, int steps);
QDate mondayOf(const QDate &day);
QList<QDate> weekOf(const QDate &focus);

// The hours that hold every timed event's start and end clock face, never less than 06–20.
OperationsCalendarHourRange visibleHourRange(const QList<OperationsCalendarEvent> &events,
                                             const CompanyClock &clock);
// A timed block in its day's lane, in pixels from the top of the first hour. Positions follow
// the wall clock, so blocks stay level with the hour labels on a clock-change day.
double blockTop(const OperationsCalendarEvent &event, const QDate &day,
                const OperationsCalendarHourRange &hours, const CompanyClock &clock);
double blockHeight(const OperationsCalendarEvent &event, const QDate &day,
                   const OperationsCalendarHourRange &hours, const CompanyClock &clock);
// The width of each block of a cluster of laneCount lanes in a lane laneWidth wide.
double blockWidth(double laneWidth, int laneCount);
double blockLeft(int laneIndex, double width);

OperationsCalendarMonthLayout monthLayout(const QDate &focus);
// "+3" for the events a cell leaves out, empty when all are shown.
QString monthOverflowLabel(int eventCount, int shown = kMonthChipsShown);

// Today is the focus date's events, tomorrow the next date's, upcoming every later one; events
// that started before the focus belong to none.
OperationsCalendarAgendaSections agendaSections(const QList<OperationsCalendarEvent> &events,
                                                const QDate &focus, const CompanyClock &clock);
// The date a view lists an event under: the company-local date of its start, or the carried
// date of an all-day event.
QDate eventDay(const OperationsCalendarEvent &event, const CompanyClock &clock);
QList<OperationsCalendarEvent> sortedByStart(QList<OperationsCalendarEvent> events);

// "All day" or the start as HH:MM, company time.
QString timeText(const OperationsCalendarEvent &event, const CompanyClock &clock);
// The kind label, subtitle and status joined by " · ".
QString metaLine(const OperationsCalendarEvent &event);
// The title for an all-day event; else its start, two spaces and the title.
QString blockTooltip(const OperationsCalendarEvent &event, const CompanyClock &clock);
// "Mon 14".
QString dayColumnLabel(const QDate &day);

// The height of the views' time canvas for a window height.
int canvasHeight(int windowHeight);
// The narrow layout's: a little over half the window, within 340 to 520 pixels.
int narrowCanvasHeight(int windowHeight);

} // namespace OperationsCalendarPresentation
