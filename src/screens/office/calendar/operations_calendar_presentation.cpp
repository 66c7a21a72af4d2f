/*
 * Holds the date, label and pixel arithmetic behind the calendar views, as functions that keep no
 * state. Dates go in as QDate; CompanyClock turns them into instants for loading, and turns event
 * instants back into local clock faces for placing. A time grid first takes its hours from
 * visibleHourRange, then passes that same range to blockTop and blockHeight, so hour labels and
 * blocks share one origin. Grouping by day is left to OperationsCalendarLogic, and the agenda
 * sections and eventDay both build on it.
 */
#include "screens/office/calendar/operations_calendar_presentation.h"

#include <algorithm>
#include <cmath>

#include "rota/operations_calendar_logic.h"
#include "screens/office/calendar/operations_calendar_colors.h"
#include "time/company_clock.h"

namespace {

// Monday comes first because QDate::dayOfWeek() runs from 1 for Monday to 7 for Sunday; callers
// subtract 1.
const char *const kCalendarWeekdayNames[]
    = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char *const kCalendarMonthNames[]
    = {"January", "February", "March",     "April",   "May",      "June",
       "July",    "August",   "September", "October", "November", "December"};

// Needs a valid date: QDate::month() is 0 for an invalid one, which would index before the table.
QString calendarMonthName(const QDate &date)
{
    return QString::fromLatin1(kCalendarMonthNames[date.month() - 1]);
}

QString calendarWeekdayName(const QDate &date)
{
    return QString::fromLatin1(kCalendarWeekdayNames[date.dayOfWeek() - 1]);
}

// The instant at which the company's local day begins, so the offset from UTC is the one in force
// on that date.
platform::DateTime calendarMidnight(const QDate &day, const CompanyClock &clock)
{
    return clock.combineLocal(day, 0, 0).instant();
}

// Wall-clock minutes of the instant counted from 00:00 of the day; before the day gives below
// zero, after it past a day's minutes.
int calendarWallMinutes(const platform::DateTime &instant, const QDate &day,
                        const CompanyClock &clock)
{
    // The day difference comes from local dates and not from elapsed time, so 03:00 is 180 minutes
    // even on a day whose clocks changed. 23:30 on the day before gives -1440 + 1410 = -30, and
    // 01:00 on the day after gives 1440 + 60 = 1500.
    const CompanyDateTime local = clock.toLocal(instant);
    const qint64 days = day.daysTo(local.date());
    return int(days * 24 * 60) + local.hour() * 60 + local.minute();
}

// An event without an end is drawn with the default length. The hour range and the block height
// both use this end, so the grid makes room for what is drawn.
platform::DateTime calendarDrawnEnd(const OperationsCalendarEvent &event)
{
    return event.end.value_or(
        event.start.addMinutes(OperationsCalendarLogic::kDefaultEventMinutes));
}

} // namespace

// March 2025 starts on a Saturday, so it has 5 leading blanks: cell 4 gives day 0 and is blank,
// cell 5 is the 1st, cell 35 the 31st and cell 36 is blank again.
QDate OperationsCalendarMonthLayout::dateOfCell(int index) const
{
    const int day = index - leadingBlanks + 1;
    if (day < 1 || day > daysInMonth)
        return {};
    return QDate(firstDay.year(), firstDay.month(), day);
}

QList<QPair<OperationsCalendarCategory, QString>> OperationsCalendarPresentation::categoryChoices()
{
    return {
        {OperationsCalendarCategory::drivers, QStringLiteral("Drivers")},
        {OperationsCalendarCategory::fleet, QStringLiteral("Fleet")},
        {OperationsCalendarCategory::maintenance, QStringLiteral("Maintenance")},
        {OperationsCalendarCategory::compliance, QStringLiteral("Compliance")},
        {OperationsCalendarCategory::jobs, QStringLiteral("Jobs")},
        {OperationsCalendarCategory::attendance, QStringLiteral("Attendance")},
        {OperationsCalendarCategory::notifications, QStringLiteral("Notifications")},
    };
}

QString OperationsCalendarPresentation::viewLabel(OperationsCalendarViewMode view)
{
    switch (view) {
    case OperationsCalendarViewMode::agenda:
        return QStringLiteral("Agenda");
    case OperationsCalendarViewMode::day:
        return QStringLiteral("Day");
    case OperationsCalendarViewMode::week:
        return QStringLiteral("Week");
    // Month leaves the switch so that the function ends in a return for values outside the listed
    // ones too.
    case OperationsCalendarViewMode::month:
        break;
    }
    return QStringLiteral("Month");
}

OperationsCalendarPeriod
OperationsCalendarPresentation::rangeForView(OperationsCalendarViewMode view, const QDate &focus,
                                             const CompanyClock &clock)
{
    switch (view) {
    case OperationsCalendarViewMode::agenda: {
        const platform::DateTime start = calendarMidnight(focus, clock);
        // A fixed number of elapsed seconds: with a clock change inside the 21 days, the end is an
        // hour off local midnight.
        return {start, start.addSeconds(21 * 24 * 3600)};
    }
    case OperationsCalendarViewMode::day: {
        const platform::DateTime start = calendarMidnight(focus, clock);
        return {start, start.addSeconds(24 * 3600)};
    }
    case OperationsCalendarViewMode::week: {
        const platform::DateTime start = calendarMidnight(mondayOf(focus), clock);
        // Calendar days, not 7 × 24 hours, keep the end on a local midnight in a week with a clock
        // change.
        return {start, clock.addCalendarDays(start, 7).instant()};
    }
    case OperationsCalendarViewMode::month:
        break;
    }
    // The end is the midnight of the next month's 1st; addMonths carries December into January of
    // the next year.
    const QDate first(focus.year(), focus.month(), 1);
    return {calendarMidnight(first, clock), calendarMidnight(first.addMonths(1), clock)};
}

QString OperationsCalendarPresentation::periodLabel(OperationsCalendarViewMode view,
                                                    const QDate &focus)
{
    switch (view) {
    case OperationsCalendarViewMode::agenda:
    case OperationsCalendarViewMode::day:
        return QStringLiteral("%1 %2 %3 %4")
            .arg(calendarWeekdayName(focus))
            .arg(focus.day())
            .arg(calendarMonthName(focus))
            .arg(focus.year());
    case OperationsCalendarViewMode::week: {
        const QDate monday = mondayOf(focus);
        const QDate sunday = monday.addDays(6);
        // Monday and Sunday are six days apart, so comparing the month alone is enough. When the
        // months differ only Sunday's year is written, as in "29 December – 4 January 2026".
        if (monday.month() == sunday.month())
            return QStringLiteral("%1–%2 %3 %4")
                .arg(monday.day())
                .arg(sunday.day())
                .arg(calendarMonthName(monday))
                .arg(monday.year());
        return QStringLiteral("%1 %2 – %3 %4 %5")
            .arg(monday.day())
            .arg(calendarMonthName(monday))
            .arg(sunday.day())
            .arg(calendarMonthName(sunday))
            .arg(sunday.year());
    }
    case OperationsCalendarViewMode::month:
        break;
    }
    return QStringLiteral("%1 %2").arg(calendarMonthName(focus)).arg(focus.year());
}

QDate OperationsCalendarPresentation::shiftPeriod(OperationsCalendarViewMode view,
                                                  const QDate &focus, int steps)
{
    switch (view) {
    case OperationsCalendarViewMode::agenda:
    case OperationsCalendarViewMode::day:
        return focus.addDays(steps);
    case OperationsCalendarViewMode::week:
        // Widened before multiplying, so a large step count cannot overflow int.
        return focus.addDays(7 * qint64(steps));
    case OperationsCalendarViewMode::month:
        break;
    }
    // Counting from the 1st avoids the clamping addMonths does at short months: 31 January plus
    // one step is 1 February.
    return QDate(focus.year(), focus.month(), 1).addMonths(steps);
}

// Wednesday is day 3, so 2 days are taken off; Monday stays as it is and Sunday goes back 6.
QDate OperationsCalendarPresentation::mondayOf(const QDate &day)
{
    return day.addDays(-(day.dayOfWeek() - 1));
}

QList<QDate> OperationsCalendarPresentation::weekOf(const QDate &focus)
{
    QList<QDate> days;
    const QDate monday = mondayOf(focus);
    for (int i = 0; i < 7; ++i)
        days.append(monday.addDays(i));
    return days;
}

OperationsCalendarHourRange
OperationsCalendarPresentation::visibleHourRange(const QList<OperationsCalendarEvent> &events,
                                                 const CompanyClock &clock)
{
    // Starts at the default 6 to 20, which the loop can widen but not narrow.
    OperationsCalendarHourRange range;
    for (const OperationsCalendarEvent &event : events) {
        if (event.allDay)
            continue;
        const CompanyDateTime start = clock.toLocal(event.start);
        const CompanyDateTime end = clock.toLocal(calendarDrawnEnd(event));
        // A part hour rounds up so that its row is shown: an end at 20:15 needs the range to reach
        // 21, one at 20:00 does not.
        const int endHour = end.hour() + (end.minute() > 0 ? 1 : 0);
        range.first = std::min(range.first, start.hour());
        range.end = std::max(range.end, endHour);
    }
    range.first = std::max(range.first, 0);
    range.end = std::min(range.end, 24);
    if (range.end <= range.first)
        range.end = range.first + 1;
    return range;
}

double OperationsCalendarPresentation::blockTop(const OperationsCalendarEvent &event,
                                                const QDate &day,
                                                const OperationsCalendarHourRange &hours,
                                                const CompanyClock &clock)
{
    // With a first hour of 6, a start at 08:30 is 510 - 360 = 150 minutes down, or 150 × 42 / 60 =
    // 105 pixels. A start before the first hour sits at the top edge.
    const int minutes = calendarWallMinutes(event.start, day, clock) - hours.first * 60;
    const double top = std::max(minutes, 0) * kHourHeight / 60.0;
    return std::clamp(top, 0.0, hours.rows() * kHourHeight);
}

double OperationsCalendarPresentation::blockHeight(const OperationsCalendarEvent &event,
                                                   const QDate &day,
                                                   const OperationsCalendarHourRange &hours,
                                                   const CompanyClock &clock)
{
    const int top = hours.first * 60;
    // A grid that runs to 24 measures down to 23:59. An event from 22:00 to 02:00 the next day
    // then covers 1439 - 1320 = 119 minutes, about 83 pixels.
    const int bottom = hours.end >= 24 ? 23 * 60 + 59 : hours.end * 60;
    const int from = std::clamp(calendarWallMinutes(event.start, day, clock), top, bottom);
    const int to
        = std::clamp(calendarWallMinutes(calendarDrawnEnd(event), day, clock), top, bottom);
    const double height = (to - from) * kHourHeight / 60.0;
    // A quarter of an hour would be 10.5 pixels and is raised to 22 to stay readable; the upper
    // limit equals twelve hours.
    return std::clamp(height, kMinBlockHeight, kMaxBlockHeight);
}

double OperationsCalendarPresentation::blockWidth(double laneWidth, int laneCount)
{
    // Clamped to zero first, because std::clamp below needs its upper bound to be no less than its
    // lower one.
    const double lane = std::max(laneWidth, 0.0);
    const double usable = std::clamp(lane - 4.0, 0.0, lane);
    const int lanes = std::max(laneCount, 1);
    // The gaps between lanes come off before the rest is shared. A lane of 100 with 4 blocks gives
    // (96 - 6) / 4 = 22.5 each; a lane of 200 with 3 gives 64, which the next line cuts to 36.
    const double share = std::clamp((usable - (lanes - 1) * kBlockGap) / lanes, 0.0, usable);
    return std::min(share, kMaxBlockWidth);
}

// Blocks 36 wide start at 2, 40 and 78. The width must be the one blockWidth gave for the same
// cluster, or blocks overlap.
double OperationsCalendarPresentation::blockLeft(int laneIndex, double width)
{
    return laneIndex * (width + kBlockGap) + kBlockGap;
}

OperationsCalendarMonthLayout OperationsCalendarPresentation::monthLayout(const QDate &focus)
{
    OperationsCalendarMonthLayout layout;
    layout.firstDay = QDate(focus.year(), focus.month(), 1);
    layout.leadingBlanks = layout.firstDay.dayOfWeek() - 1;
    layout.daysInMonth = layout.firstDay.daysInMonth();
    // Adding 6 rounds up to whole weeks: 5 blanks and 31 days make 42 / 7 = 6 rows, while 28 days
    // from a Monday make 34 / 7 = 4.
    layout.rows = (layout.leadingBlanks + layout.daysInMonth + 6) / 7;
    return layout;
}

QString OperationsCalendarPresentation::monthOverflowLabel(int eventCount, int shown)
{
    return eventCount > shown ? QStringLiteral("+%1").arg(eventCount - shown) : QString();
}

QDate OperationsCalendarPresentation::eventDay(const OperationsCalendarEvent &event,
                                               const CompanyClock &clock)
{
    // Grouping a list of one event reuses the rule the grouped views follow, so the date here
    // matches theirs. front() relies on one event giving one group.
    return OperationsCalendarLogic::groupByDay({event}, clock).front().date.date();
}

QList<OperationsCalendarEvent>
OperationsCalendarPresentation::sortedByStart(QList<OperationsCalendarEvent> events)
{
    // Stable, so events that start at the same instant keep the order they came in.
    std::stable_sort(events.begin(), events.end(),
                     [](const OperationsCalendarEvent &a, const OperationsCalendarEvent &b) {
                         return a.start.isBefore(b.start);
                     });
    return events;
}

OperationsCalendarAgendaSections
OperationsCalendarPresentation::agendaSections(const QList<OperationsCalendarEvent> &events,
                                               const QDate &focus, const CompanyClock &clock)
{
    OperationsCalendarAgendaSections sections;
    const QDate tomorrow = focus.addDays(1);
    // Assigning today and tomorrow relies on one group per date. A date before the focus matches
    // no branch and is dropped.
    for (const OperationsCalendarDay &day :
         OperationsCalendarLogic::groupByDay(sortedByStart(events), clock)) {
        const QDate date = day.date.date();
        if (date == focus)
            sections.today = day.events;
        else if (date == tomorrow)
            sections.tomorrow = day.events;
        else if (date > tomorrow)
            sections.upcoming.append(day.events);
    }
    // The list is joined from several days' groups, so it is sorted again to run by start across
    // them.
    sections.upcoming = sortedByStart(sections.upcoming);
    return sections;
}

QString OperationsCalendarPresentation::timeText(const OperationsCalendarEvent &event,
                                                 const CompanyClock &clock)
{
    return event.allDay ? QStringLiteral("All day") : clock.formatTime(event.start);
}

QString OperationsCalendarPresentation::metaLine(const OperationsCalendarEvent &event)
{
    QStringList parts{OperationsCalendarColors::kindLabel(event.kind)};
    // Absent and empty texts are both skipped, so no separator is left without a text beside it.
    if (event.subtitle && !event.subtitle->isEmpty())
        parts.append(*event.subtitle);
    if (event.status && !event.status->isEmpty())
        parts.append(*event.status);
    return parts.join(QStringLiteral(" · "));
}

QString OperationsCalendarPresentation::blockTooltip(const OperationsCalendarEvent &event,
                                                     const CompanyClock &clock)
{
    if (event.allDay)
        return event.title;
    return clock.formatTime(event.start) + QStringLiteral("  ") + event.title;
}

QString OperationsCalendarPresentation::dayColumnLabel(const QDate &day)
{
    return QString::fromLatin1(kCalendarWeekdayNames[day.dayOfWeek() - 1]).left(3)
        + QLatin1Char(' ') + QString::number(day.day());
}

int OperationsCalendarPresentation::canvasHeight(int windowHeight)
{
    // A window 900 high gives 628; one of 700 would give 428 and is raised to 520.
    return std::clamp(windowHeight - 272, 520, 1600);
}

int OperationsCalendarPresentation::narrowCanvasHeight(int windowHeight)
{
    // A window 800 high gives 416; 600 gives 312, raised to 340.
    return std::clamp(int(std::lround(windowHeight * 0.52)), 340, 520);
}
