/*
 * Checks the pure functions that arrange calendar events for display: placing overlapping events
 * side by side in lanes, grouping them by company date, shortening labels and filtering. Each test
 * feeds in events out of order or with awkward values and compares the whole ordered result, so
 * sorting is tested along with the main rule. The helpers at the top build events in July 2025 and
 * reduce lane placements to plain values that can be compared and printed.
 */
#include "rota/operations_calendar_logic.h"

#include <gtest/gtest.h>

#include "time/company_clock.h"

namespace operations_calendar_logic_test {

using platform::DateTime;

namespace {

// The day comes last so that most calls need just a time on 1 July: at(9, 30) is 09:30 UTC that
// day, and at(0, 0, 2) is the midnight that ends it.
DateTime at(int hour, int minute = 0, int day = 1)
{
    return DateTime::utc(2025, 7, day, hour, minute);
}

OperationsCalendarEvent event(const char *id, const DateTime &start,
                              std::optional<DateTime> end = std::nullopt)
{
    OperationsCalendarEvent e;
    e.id = QString::fromLatin1(id);
    e.title = QStringLiteral("Event ") + e.id;
    e.start = start;
    e.end = end;
    return e;
}

struct Placed
{
    std::string id;
    int lane;
    int lanes;

    bool operator==(const Placed &) const = default;
};

// GoogleTest finds this through the type's namespace and uses it to print a mismatch in readable
// form instead of raw bytes.
std::ostream &operator<<(std::ostream &out, const Placed &placed)
{
    return out << placed.id << " lane " << placed.lane << " of " << placed.lanes;
}

// The order returned by lanePlacements is kept, so the expected lists below pin down the sort
// order as well as the lane numbers.
std::vector<Placed> placed(const QList<OperationsCalendarEvent> &events)
{
    std::vector<Placed> result;
    for (const CalendarLanePlacement &placement : OperationsCalendarLogic::lanePlacements(events))
        result.push_back(
            Placed{placement.event.id.toStdString(), placement.laneIndex, placement.laneCount});
    return result;
}

} // namespace

// Events are taken by start, then end, then id, and each goes into the lowest lane that is free. A
// cluster lasts while events keep overlapping, and its members share one lane count. In the last
// case b (9 to 10) takes lane 0 and a (9 to 13) lane 1; c at 11 reuses lane 0, and d at 14 starts
// a new cluster of one lane because a ended at 13.
TEST(OperationsCalendarLayout, OverlappingEventsShareLanesAndTouchingOnesDoNot)
{
    struct Case
    {
        const char *name;
        QList<OperationsCalendarEvent> events;
        std::vector<Placed> want;
    } cases[] = {
        {"no events", {}, {}},
        {"events that touch are two clusters of one lane",
         {event("b", at(10), at(11)), event("a", at(9), at(10))},
         {{"a", 0, 1}, {"b", 0, 1}}},
        {"a lane is reused once it has ended",
         {event("c", at(10), at(10, 30)), event("b", at(9, 30), at(10)), event("a", at(9), at(11))},
         {{"a", 0, 2}, {"b", 1, 2}, {"c", 1, 2}}},
        {"events without an end last 45 minutes and overlap",
         {event("a", at(9)), event("b", at(9, 40))},
         {{"a", 0, 2}, {"b", 1, 2}}},
        {"events without an end 45 minutes apart only touch",
         {event("a", at(9)), event("b", at(9, 45))},
         {{"a", 0, 1}, {"b", 0, 1}}},
        {"an end not after the start counts as no end",
         {event("a", at(9), at(9)), event("b", at(9, 30), at(8)), event("c", at(10, 15))},
         {{"a", 0, 2}, {"b", 1, 2}, {"c", 0, 1}}},
        {"equal starts go by end, then by id",
         {event("z", at(9), at(12)), event("y", at(9), at(10)), event("x", at(9), at(10))},
         {{"x", 0, 3}, {"y", 1, 3}, {"z", 2, 3}}},
        {"a long event chains later ones into its cluster",
         {event("a", at(9), at(13)), event("b", at(9), at(10)), event("c", at(11), at(12)),
          event("d", at(14), at(15))},
         {{"b", 0, 2}, {"a", 1, 2}, {"c", 0, 2}, {"d", 0, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placed(c.events), c.want);
    }
}

// Days come out in the order the input first mentions them, not by date: "late" is first in the
// list, so 2 July precedes 1 July. Within a day the events are sorted by start.
TEST(OperationsCalendarLayout, GroupsByCompanyDateInFirstMetOrderEarliestFirstWithinADay)
{
    const CompanyClock london = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    // 23:30Z on 30 June is 00:30 on 1 July in London.
    const QList<OperationsCalendarEvent> events{
        event("late", at(15, 0, 2)),
        event("night", DateTime::utc(2025, 6, 30, 23, 30)),
        event("early", at(6, 0, 2)),
        event("morning", at(8)),
    };
    const QList<OperationsCalendarDay> days = OperationsCalendarLogic::groupByDay(events, london);
    ASSERT_EQ(days.size(), 2);
    // A day is represented as midnight UTC carrying the company's calendar date; it is not the
    // instant at which that day begins in London.
    EXPECT_EQ(days[0].date, DateTime::utc(2025, 7, 2));
    ASSERT_EQ(days[0].events.size(), 2);
    EXPECT_EQ(days[0].events[0].id, "early");
    EXPECT_EQ(days[0].events[1].id, "late");
    EXPECT_EQ(days[1].date, DateTime::utc(2025, 7, 1));
    ASSERT_EQ(days[1].events.size(), 2);
    EXPECT_EQ(days[1].events[0].id, "night");
    EXPECT_EQ(days[1].events[1].id, "morning");
}

TEST(OperationsCalendarLayout, AnAllDayEventStaysOnItsOwnDateWestOfUtc)
{
    const CompanyClock newYork = CompanyClock::forTimezone(QStringLiteral("America/New_York"));
    // Midnight UTC on 1 July is 20:00 on 30 June in New York. An all-day event must therefore be
    // grouped by its own date fields, as converting it to company time would move it back a day.
    OperationsCalendarEvent expiry = event("expiry", DateTime::utc(2025, 7, 1));
    expiry.allDay = true;
    // 02:00Z on 1 July is still 30 June in New York.
    const OperationsCalendarEvent timed = event("timed", DateTime::utc(2025, 7, 1, 2));

    const QList<OperationsCalendarDay> days
        = OperationsCalendarLogic::groupByDay({expiry, timed}, newYork);
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].date, DateTime::utc(2025, 7, 1));
    EXPECT_EQ(days[0].events.first().id, "expiry");
    EXPECT_EQ(days[1].date, DateTime::utc(2025, 6, 30));
    EXPECT_EQ(days[1].events.first().id, "timed");
}

TEST(OperationsCalendarLayout, InitialsTakeTheFirstAndLastWordsOfTheName)
{
    // Any run of whitespace separates words, and middle words are skipped. A single word gives one
    // letter and a blank name gives a question mark, so the label is not empty.
    const std::pair<const char *, const char *> cases[] = {
        {"  mary   ann\tsmith  ", "MS"}, {"cher", "C"}, {"   ", "?"}, {"", "?"},
        {"Ólafur Arnalds", "ÓA"},
    };
    for (const auto &[name, want] : cases)
        EXPECT_EQ(OperationsCalendarLogic::driverInitials(QString::fromUtf8(name)),
                  QString::fromUtf8(want))
            << name;
}

// A driver name made of spaces is treated like an absent one, so both fall back to the title.
TEST(OperationsCalendarLayout, CompactLabelIsTheDriversInitialsElseTheTitle)
{
    OperationsCalendarEvent shift = event("shift:1", at(9));
    shift.title = QStringLiteral("Amy Driver shift");
    shift.driverName = QStringLiteral(" amy driver ");
    EXPECT_EQ(OperationsCalendarLogic::compactGridLabel(shift), "AD");
    shift.driverName = QStringLiteral("   ");
    EXPECT_EQ(OperationsCalendarLogic::compactGridLabel(shift), "Amy Driver shift");
    shift.driverName.reset();
    EXPECT_EQ(OperationsCalendarLogic::compactGridLabel(shift), "Amy Driver shift");
}

TEST(OperationsCalendarFilter, KeepsEventsMatchingEveryGivenPartEarliestFirst)
{
    OperationsCalendarEvent shift = event("shift", at(12), at(14));
    shift.category = OperationsCalendarCategory::drivers;
    shift.kind = OperationsCalendarEventKind::shift;
    shift.status = QStringLiteral("scheduled");
    OperationsCalendarEvent mot = event("mot", at(0));
    mot.category = OperationsCalendarCategory::maintenance;
    mot.kind = OperationsCalendarEventKind::mot;
    mot.status = QStringLiteral("due_soon");
    // Day 0 means 30 June. This event starts before the range but ends at 02:00 inside it, so it
    // is kept, while "before" ends at 23:59 on 30 June and is dropped.
    OperationsCalendarEvent overnight = event("overnight", at(22, 0, 0), at(2));
    overnight.category = OperationsCalendarCategory::drivers;
    overnight.kind = OperationsCalendarEventKind::shift;
    overnight.status = QStringLiteral("cancelled");
    OperationsCalendarEvent before = event("before", at(20, 0, 0), at(23, 59, 0));
    before.category = OperationsCalendarCategory::fleet;
    OperationsCalendarEvent atEnd = event("atEnd", at(0, 0, 2));
    atEnd.category = OperationsCalendarCategory::fleet;
    const QList<OperationsCalendarEvent> all{shift, mot, overnight, before, atEnd};

    const OperationsCalendarFilter day = OperationsCalendarFilter{}.withRange(at(0), at(0, 0, 2));
    struct Case
    {
        const char *name;
        // The rows fill this by position: category, status, kind, range start, range end. A part
        // left out or set to nullopt does not restrict, and neither does an empty status.
        OperationsCalendarFilter filter;
        QStringList want;
    } cases[] = {
        {"no filter, sorted by start", {}, {"before", "overnight", "mot", "shift", "atEnd"}},
        {"a day range keeps what ends in it and what starts at its end",
         day,
         {"overnight", "mot", "shift", "atEnd"}},
        {"a category", {OperationsCalendarCategory::drivers}, {"overnight", "shift"}},
        {"a status", {std::nullopt, QStringLiteral("cancelled")}, {"overnight"}},
        {"an empty status restricts nothing",
         {OperationsCalendarCategory::maintenance, QString()},
         {"mot"}},
        {"a kind", {std::nullopt, std::nullopt, OperationsCalendarEventKind::mot}, {"mot"}},
        {"parts combine", {OperationsCalendarCategory::drivers, QStringLiteral("due_soon")}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList ids;
        for (const OperationsCalendarEvent &e :
             OperationsCalendarLogic::filterEvents(all, c.filter))
            ids.append(e.id);
        EXPECT_EQ(ids, c.want);
    }
}

// withRange returns a new filter: both ends of the range are replaced, while category, status and
// kind carry over.
TEST(OperationsCalendarFilter, ARangeCopyKeepsTheOtherParts)
{
    const OperationsCalendarFilter filter{OperationsCalendarCategory::jobs, QStringLiteral("open"),
                                          OperationsCalendarEventKind::job, at(1), at(2)};
    const OperationsCalendarFilter moved = filter.withRange(at(3), at(4));
    EXPECT_EQ(moved.category, filter.category);
    EXPECT_EQ(moved.status, filter.status);
    EXPECT_EQ(moved.kind, filter.kind);
    EXPECT_EQ(moved.rangeStart, at(3));
    EXPECT_EQ(moved.rangeEnd, at(4));
}

} // namespace operations_calendar_logic_test
