/*
 * Checks when an OperationsCalendarEvent counts as falling on a given day of the company's
 * calendar. A day is a window that opens at local midnight in the company's time zone and closes
 * 86,400 seconds later, even when the clocks change in between. Both tests build events with
 * eventAt and pass a date and a CompanyClock to overlapsDay: the first walks the edges of the
 * window, the second varies the form of the date and the zone.
 */
#include "rota/operations_calendar_event.h"

#include <gtest/gtest.h>

#include "time/company_clock.h"

using platform::DateTime;

namespace {

// Without an end this makes a point event, a single instant. The id and kind are the same
// throughout, so the times alone tell the cases apart.
OperationsCalendarEvent eventAt(const DateTime &start, std::optional<DateTime> end = std::nullopt)
{
    OperationsCalendarEvent event;
    event.id = QStringLiteral("shift:s1");
    event.kind = OperationsCalendarEventKind::shift;
    event.start = start;
    event.end = end;
    return event;
}

} // namespace

// Both edges are strict: an event must end after the window opens and start before it closes, and
// a point event serves as its own end. For 2 July the window opens at 23:00 UTC on 1 July, so an
// event from 20:00 to 23:00 misses it and one ending at 23:00:01 reaches it.
TEST(OperationsCalendarEvent, OverlapsTheCompanyDayFromLocalMidnightFor86400Seconds)
{
    const CompanyClock london = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    struct Case
    {
        const char *name;
        QDate day;
        OperationsCalendarEvent event;
        bool want;
    } cases[] = {
        // 1 July: local midnight is 23:00 UTC the day before.
        {"a point event exactly at local midnight", QDate(2025, 7, 1),
         eventAt(DateTime::utc(2025, 6, 30, 23)), false},
        {"a point event a second after local midnight", QDate(2025, 7, 1),
         eventAt(DateTime::utc(2025, 6, 30, 23, 0, 1)), true},
        {"a point event at UTC midnight is already inside the local day", QDate(2025, 7, 1),
         eventAt(DateTime::utc(2025, 7, 1, 0, 30)), true},
        {"an event ending exactly at local midnight misses the next day", QDate(2025, 7, 2),
         eventAt(DateTime::utc(2025, 7, 1, 20), DateTime::utc(2025, 7, 1, 23)), false},
        {"an event ending a second after local midnight reaches the next day", QDate(2025, 7, 2),
         eventAt(DateTime::utc(2025, 7, 1, 20), DateTime::utc(2025, 7, 1, 23, 0, 1)), true},
        {"an event starting when the day ends misses it", QDate(2025, 7, 1),
         eventAt(DateTime::utc(2025, 7, 1, 23), DateTime::utc(2025, 7, 2, 2)), false},
        {"an event spanning the whole day", QDate(2025, 7, 1),
         eventAt(DateTime::utc(2025, 6, 29), DateTime::utc(2025, 7, 3)), true},
        // 30 March 2025: the clocks go forward, the day is 23 local hours long, so the
        // 86,400-second window runs to 01:00 BST on 31 March.
        {"spring forward: 00:30 BST next day still counts", QDate(2025, 3, 30),
         eventAt(DateTime::utc(2025, 3, 30, 23, 30)), true},
        {"spring forward: 01:00 BST next day is the window's end", QDate(2025, 3, 30),
         eventAt(DateTime::utc(2025, 3, 31, 0)), false},
        // 26 October 2025: the clocks go back, the day is 25 local hours long, so the window
        // ends at 23:00 GMT the same calendar day.
        {"fall back: 22:59 GMT counts", QDate(2025, 10, 26),
         eventAt(DateTime::utc(2025, 10, 26, 22, 59)), true},
        {"fall back: 23:30 GMT is past the window", QDate(2025, 10, 26),
         eventAt(DateTime::utc(2025, 10, 26, 23, 30)), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.event.overlapsDay(c.day, london), c.want);
    }
}

TEST(OperationsCalendarEvent, ReadsTheDateByItsOwnFieldsWhateverItsForm)
{
    const CompanyClock london = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    const OperationsCalendarEvent lateEvening = eventAt(DateTime::utc(2025, 6, 30, 23, 30));
    // 23:30 UTC on 30 June is 00:30 BST on 1 July.
    EXPECT_TRUE(lateEvening.overlapsDay(QDate(2025, 7, 1), london));
    // A DateTime is read by its year, month and day as written, so midnight UTC on 1 July and a
    // company-local value on 1 July name the same day as the plain QDate.
    EXPECT_TRUE(lateEvening.overlapsDay(DateTime::utc(2025, 7, 1), london));
    EXPECT_TRUE(lateEvening.overlapsDay(london.toLocal(DateTime::utc(2025, 7, 1, 12)), london));
    EXPECT_FALSE(lateEvening.overlapsDay(DateTime::utc(2025, 6, 30), london));

    // Under a UTC clock the same instant changes day, because the window for 30 June then runs to
    // midnight UTC and 23:30 is still inside it.
    const CompanyClock utc = CompanyClock::forTimezone(QStringLiteral("UTC"));
    EXPECT_TRUE(lateEvening.overlapsDay(QDate(2025, 6, 30), utc));
    EXPECT_FALSE(lateEvening.overlapsDay(QDate(2025, 7, 1), utc));
}
