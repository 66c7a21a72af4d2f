/*
 * Turns a flat list of timeline items into dated groups for display, and picks what a tap on an
 * item opens. The days function sorts before it groups, so each group takes over the newest-first
 * order of the sorted list.
 */
#include "rota/operational_timeline_presentation.h"

#include <algorithm>

// The list is taken by value, so sorting it leaves the caller's order alone.
QList<TimelineDay> OperationalTimelinePresentation::days(QList<TimelineItem> items)
{
    // A stable sort keeps items of the same instant in the order they came in.
    std::stable_sort(items.begin(), items.end(), [](const TimelineItem &a, const TimelineItem &b) {
        return a.occurredAt.isAfter(b.occurredAt);
    });
    QList<TimelineDay> grouped;
    for (const TimelineItem &item : std::as_const(items)) {
        const QDate date = item.occurredAt.date();
        // Sorted by instant, a day seen before can come back when values mix UTC and local.
        auto existing = std::find_if(grouped.begin(), grouped.end(),
                                     [&](const TimelineDay &day) { return day.date == date; });
        if (existing == grouped.end()) {
            grouped.append(TimelineDay{date, {item}});
        } else {
            existing->items.append(item);
        }
    }
    // Groups were added in order of instants, which can differ from date order when zones are
    // mixed, so they are sorted again by date.
    std::stable_sort(grouped.begin(), grouped.end(),
                     [](const TimelineDay &a, const TimelineDay &b) { return a.date > b.date; });
    return grouped;
}

QString OperationalTimelinePresentation::dayHeading(const QDate &date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString OperationalTimelinePresentation::subtitle(const TimelineItem &item)
{
    QString text = QStringLiteral("%1:%2")
                       .arg(item.occurredAt.hour(), 2, 10, QLatin1Char('0'))
                       .arg(item.occurredAt.minute(), 2, 10, QLatin1Char('0'));
    if (item.detail && !item.detail->isEmpty())
        text += QStringLiteral(" · ") + *item.detail;
    return text;
}

std::optional<TimelineTap>
OperationalTimelinePresentation::resolveTap(const TimelineItem &item,
                                            const TimelineTapTargets &targets)
{
    // The array order is the precedence. Each id refers into item, so no text is copied before a
    // match.
    const struct
    {
        const std::optional<QString> &id;
        bool offered;
        TimelineTapTarget target;
    } order[] = {
        {item.checkId, targets.check, TimelineTapTarget::check},
        {item.defectId, targets.defect, TimelineTapTarget::defect},
        {item.shiftId, targets.shift, TimelineTapTarget::shift},
        {item.vehicleId, targets.vehicle, TimelineTapTarget::vehicle},
        {item.driverId, targets.driver, TimelineTapTarget::driver},
    };
    for (const auto &candidate : order) {
        // An item with a check and a vehicle, on a host that opens only vehicles, gives the
        // vehicle. An id that is present but empty counts as carried.
        if (candidate.id && candidate.offered)
            return TimelineTap{candidate.target, *candidate.id};
    }
    return std::nullopt;
}
