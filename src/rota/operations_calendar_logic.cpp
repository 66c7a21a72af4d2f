/*
 * Filters, groups and lays out calendar events, working on copies and keeping no state. Filtering,
 * grouping by day and lane placement each do their own ordering, so none of them needs another to
 * have run first. Lane placement takes each event's length from effectiveEnd, and the grid label
 * falls back from the driver's initials to the title.
 */
#include "rota/operations_calendar_logic.h"

#include <QStringList>
#include <algorithm>

#include "time/company_clock.h"

namespace {

platform::DateTime utcMidnight(int year, int month, int day)
{
    return platform::DateTime::utc(year, month, day);
}

// Gives timed and all-day events the same kind of key, so both can land in one group. A timed
// event at 23:30 UTC on 4 March, in a zone one hour ahead, is filed under 5 March; an all-day
// event at 00:00 UTC on 4 March stays on 4 March.
platform::DateTime dayOf(const OperationsCalendarEvent &event, const CompanyClock &clock)
{
    if (event.allDay) {
        const platform::DateTime carried = event.start.toUtc();
        return utcMidnight(carried.year(), carried.month(), carried.day());
    }
    const CompanyDateTime local = clock.toLocal(event.start);
    return utcMidnight(local.year(), local.month(), local.day());
}

// One user-perceived letter at most: a surrogate pair stays whole.
QString firstCharacter(const QString &word)
{
    // QString counts UTF-16 units, so left(1) alone would cut such a letter in half.
    if (word.size() >= 2 && word.at(0).isHighSurrogate() && word.at(1).isLowSurrogate())
        return word.left(2);
    return word.left(1);
}

// Looks at the start alone, so the stable sorts that use it keep equal starts in input order.
bool startsEarlier(const OperationsCalendarEvent &a, const OperationsCalendarEvent &b)
{
    return a.start.isBefore(b.start);
}

} // namespace

OperationsCalendarFilter OperationsCalendarFilter::withRange(const platform::DateTime &start,
                                                             const platform::DateTime &end) const
{
    OperationsCalendarFilter copy = *this;
    copy.rangeStart = start;
    copy.rangeEnd = end;
    return copy;
}

QList<OperationsCalendarEvent>
OperationsCalendarLogic::filterEvents(QList<OperationsCalendarEvent> events,
                                      const OperationsCalendarFilter &filter)
{
    // Returns true for an event to drop. Each criterion that is set can reject an event by itself.
    const auto rejected = [&filter](const OperationsCalendarEvent &event) {
        if (filter.category && event.category != *filter.category)
            return true;
        // An event without a status is unequal to any status asked for, so a status filter drops
        // it.
        if (filter.status && !filter.status->isEmpty() && event.status != filter.status)
            return true;
        if (filter.kind && event.kind != *filter.kind)
            return true;
        // Both range ends are inclusive: an event ending exactly at rangeStart or starting exactly
        // at rangeEnd is kept.
        if (filter.rangeStart && event.end.value_or(event.start).isBefore(*filter.rangeStart))
            return true;
        if (filter.rangeEnd && event.start.isAfter(*filter.rangeEnd))
            return true;
        return false;
    };
    events.erase(std::remove_if(events.begin(), events.end(), rejected), events.end());
    std::stable_sort(events.begin(), events.end(), startsEarlier);
    return events;
}

QList<OperationsCalendarDay>
OperationsCalendarLogic::groupByDay(const QList<OperationsCalendarEvent> &events,
                                    const CompanyClock &clock)
{
    QList<OperationsCalendarDay> days;
    for (const OperationsCalendarEvent &event : events) {
        const platform::DateTime date = dayOf(event, clock);
        auto day = std::find_if(days.begin(), days.end(), [&date](const OperationsCalendarDay &d) {
            return d.date.isAtSameMomentAs(date);
        });
        if (day == days.end()) {
            days.append(OperationsCalendarDay{date, {}});
            // Appending may move the list's storage, which makes the old iterator invalid, so it
            // is taken afresh.
            day = days.end() - 1;
        }
        day->events.append(event);
    }
    for (OperationsCalendarDay &day : days)
        std::stable_sort(day.events.begin(), day.events.end(), startsEarlier);
    return days;
}

platform::DateTime OperationsCalendarLogic::effectiveEnd(const OperationsCalendarEvent &event)
{
    // An end equal to or before the start counts as missing: 10:00 to 10:00 is drawn as 10:00 to
    // 10:45.
    if (event.end && event.end->isAfter(event.start))
        return *event.end;
    return event.start.addMinutes(kDefaultEventMinutes);
}

// Sweeps the sorted events cluster by cluster. With A 9:00-10:00, B 9:30-11:00 and C 10:00-10:30,
// A takes lane 0, B lane 1 and C lane 0 again, and all three get a lane count of 2. An event D at
// 11:00 opens a new cluster with a count of its own.
QList<CalendarLanePlacement>
OperationsCalendarLogic::lanePlacements(const QList<OperationsCalendarEvent> &events)
{
    struct Timed
    {
        OperationsCalendarEvent event;
        platform::DateTime end;
    };
    QList<Timed> sorted;
    sorted.reserve(events.size());
    for (const OperationsCalendarEvent &event : events)
        sorted.append(Timed{event, effectiveEnd(event)});
    // std::sort is not stable, so the id settles ties; without it, equal events could swap lanes
    // when the input order changes.
    std::sort(sorted.begin(), sorted.end(), [](const Timed &a, const Timed &b) {
        if (!a.event.start.isAtSameMomentAs(b.event.start))
            return a.event.start.isBefore(b.event.start);
        if (!a.end.isAtSameMomentAs(b.end))
            return a.end.isBefore(b.end);
        return a.event.id < b.event.id;
    });

    QList<CalendarLanePlacement> placements;
    placements.reserve(sorted.size());
    qsizetype clusterBegin = 0;
    while (clusterBegin < sorted.size()) {
        // The latest end so far, not the last event's end: a long event holds the cluster open
        // after shorter ones have finished.
        platform::DateTime runningEnd = sorted.at(clusterBegin).end;
        qsizetype clusterEnd = clusterBegin + 1;
        while (clusterEnd < sorted.size()
               && sorted.at(clusterEnd).event.start.isBefore(runningEnd)) {
            if (sorted.at(clusterEnd).end.isAfter(runningEnd))
                runningEnd = sorted.at(clusterEnd).end;
            ++clusterEnd;
        }

        QList<platform::DateTime> laneEnds;
        const qsizetype firstPlacement = placements.size();
        for (qsizetype i = clusterBegin; i < clusterEnd; ++i) {
            const Timed &timed = sorted.at(i);
            const auto freeLane = std::find_if(laneEnds.begin(), laneEnds.end(),
                                               [&timed](const platform::DateTime &laneEnd) {
                                                   // A lane that ends exactly at this start counts as
                                                   // free.
                                                   return !laneEnd.isAfter(timed.event.start);
                                               });
            int lane = 0;
            if (freeLane == laneEnds.end()) {
                lane = static_cast<int>(laneEnds.size());
                laneEnds.append(timed.end);
            } else {
                lane = static_cast<int>(freeLane - laneEnds.begin());
                *freeLane = timed.end;
            }
            // The count of 1 is provisional, since the cluster's lane total is known only after
            // its last event is placed.
            placements.append(CalendarLanePlacement{timed.event, lane, 1});
        }
        const int laneCount = static_cast<int>(laneEnds.size());
        for (qsizetype i = firstPlacement; i < placements.size(); ++i)
            placements[i].laneCount = laneCount;
        clusterBegin = clusterEnd;
    }
    return placements;
}

QString OperationsCalendarLogic::compactGridLabel(const OperationsCalendarEvent &event)
{
    // A blank name goes to the title here and so does not reach the "?" of driverInitials.
    if (event.driverName && !event.driverName->trimmed().isEmpty())
        return driverInitials(*event.driverName);
    return event.title;
}

QString OperationsCalendarLogic::driverInitials(const QString &name)
{
    // simplified() also folds inner runs of white space, so splitting on a single blank is enough.
    // "amy jane adams" gives "AA".
    const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("?");
    if (words.size() == 1)
        return firstCharacter(words.first()).toUpper();
    return (firstCharacter(words.first()) + firstCharacter(words.last())).toUpper();
}
