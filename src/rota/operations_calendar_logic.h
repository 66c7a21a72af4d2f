#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "platform/time/date_time.h"
#include "rota/operations_calendar_event.h"

class CompanyClock;

// What the office calendar shows; every part is optional, none means no restriction.
struct OperationsCalendarFilter
{
    std::optional<OperationsCalendarCategory> category{};
    std::optional<QString> status{}; // an empty text restricts nothing
    std::optional<OperationsCalendarEventKind> kind{};
    std::optional<platform::DateTime> rangeStart{};
    std::optional<platform::DateTime> rangeEnd{};

    // Category, status and kind kept; the range replaced.
    OperationsCalendarFilter withRange(const platform::DateTime &start,
                                       const platform::DateTime &end) const;

    bool operator==(const OperationsCalendarFilter &) const = default;
};

// The events of one calendar date, earliest first. The date is the UTC midnight of its year,
// month and day.
struct OperationsCalendarDay
{
    platform::DateTime date;
    QList<OperationsCalendarEvent> events;

    bool operator==(const OperationsCalendarDay &) const = default;
};

// Where a timed event sits in its column: the column is split into laneCount lanes.
struct CalendarLanePlacement
{
    OperationsCalendarEvent event;
    int laneIndex = 0;
    int laneCount = 1;

    bool operator==(const CalendarLanePlacement &) const = default;
};

// The office calendar's filtering and layout rules.
class OperationsCalendarLogic
{
public:
    OperationsCalendarLogic() = delete;

    // How long an event without a usable end is drawn.
    static constexpr int kDefaultEventMinutes = 45;

    // The events the filter lets through, earliest first. An event passes a range when it ends
    // (or, without an end, starts) no earlier than the range start and starts no later than
    // the range end.
    static QList<OperationsCalendarEvent> filterEvents(QList<OperationsCalendarEvent> events,
                                                       const OperationsCalendarFilter &filter);

    // The dates in the order first met (views that need date order sort them). A timed event
    // is listed under the company-local date of its start. An all-day event carries its date
    // as a UTC midnight and is listed under that date, so it keeps its own day in zones west
    // of UTC too.
    static QList<OperationsCalendarDay> groupByDay(const QList<OperationsCalendarEvent> &events,
                                                   const CompanyClock &clock);

    // Overlapping events side by side: each overlap cluster gets as many lanes as it needs at
    // once, every event the lowest lane free at its start. Events that only touch do not
    // overlap. Ordered by start, then effective end, then id.
    static QList<CalendarLanePlacement>
    lanePlacements(const QList<OperationsCalendarEvent> &events);

    // The end when it is after the start, else the start plus the default length.
    static platform::DateTime effectiveEnd(const OperationsCalendarEvent &event);

    // The driver's initials when the event names a driver, else its title.
    static QString compactGridLabel(const OperationsCalendarEvent &event);
    // First letters of the first and last words, upper-cased; one word gives one letter and a
    // blank name "?".
    static QString driverInitials(const QString &name);
};
