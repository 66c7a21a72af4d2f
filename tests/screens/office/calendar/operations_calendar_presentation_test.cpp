/*
 * Checks the calendar's period, heading, colour, hour grid, block, month and agenda rules against
 * worked examples, without creating a widget. Inputs are UTC instants written as ISO text, and a
 * CompanyClock built for a named zone turns them into the company's dates and clock times. Most
 * tests walk a table of cases and name the current row in a trace, so one wrong row is reported
 * while the others still run. The fixture sets a New York device zone around each test and resets
 * the clock afterwards, because that setting is shared by the whole process.
 */
#include "screens/office/calendar/operations_calendar_presentation.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include "platform/time/clock.h"
#include "screens/office/calendar/operations_calendar_colors.h"
#include "time/company_clock.h"

namespace operations_calendar_presentation_test {

using platform::DateTime;
using View = OperationsCalendarViewMode;
namespace P = OperationsCalendarPresentation;

// Unwraps the parsed value without checking it first, so the literal passed in must be well-formed
// ISO 8601.
DateTime utcAt(const char *iso)
{
    return DateTime::parseIso8601(QString::fromLatin1(iso)).value();
}

// The start text doubles as the id and part of the title, so two events built with the same start
// share both. A null end leaves the event's end unset, which the hour range and block tests rely
// on.
OperationsCalendarEvent calendarEvent(const char *start, const char *end = nullptr,
                                      bool allDay = false)
{
    OperationsCalendarEvent event;
    event.id = QString::fromLatin1(start);
    event.title = QStringLiteral("Event at ") + event.id;
    event.start = utcAt(start);
    if (end != nullptr)
        event.end = utcAt(end);
    event.allDay = allDay;
    return event;
}

// The device keeps a zone of its own, so a rule that read the device's zone instead of the
// company's would show here.
class CalendarPresentationTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::Clock::setDeviceTimeZone(QTimeZone("America/New_York")); }
    void TearDown() override { platform::Clock::reset(); }
};

// A week or month ends at a local midnight, whatever its length in hours, while a day lasts 24
// elapsed hours. London's week of 24 March 2025 therefore ends at 23:00 UTC on Sunday, which is
// Monday 00:00 in summer time, after 167 hours. The day of 30 March ends at 00:00 UTC, already
// 01:00 on the company's clock. Sydney's October starts at UTC+10 and ends at UTC+11, hence 14:00
// and 13:00.
TEST_F(CalendarPresentationTest, PeriodsStartAtCompanyMidnightAndEndAsEachViewCounts)
{
    const struct
    {
        const char *name;
        View view;
        // Any date inside the period will do: Sunday 9 March 2025 still belongs to the week that
        // began on Monday 3 March.
        QDate focus;
        const char *zone;
        const char *start;
        const char *end;
    } cases[] = {
        {"week in winter", View::week, QDate(2025, 3, 5), "Europe/London", "2025-03-03T00:00:00Z",
         "2025-03-10T00:00:00Z"},
        {"week into summer time ends at the next Monday", View::week, QDate(2025, 3, 26),
         "Europe/London", "2025-03-24T00:00:00Z", "2025-03-30T23:00:00Z"},
        {"week seen from Sunday", View::week, QDate(2025, 3, 9), "Europe/Paris",
         "2025-03-02T23:00:00Z", "2025-03-09T23:00:00Z"},
        {"day the clocks go forward ends at 01:00 next day", View::day, QDate(2025, 3, 30),
         "Europe/London", "2025-03-30T00:00:00Z", "2025-03-31T00:00:00Z"},
        {"day the clocks go back ends at 23:00 that day", View::day, QDate(2025, 10, 26),
         "Europe/London", "2025-10-25T23:00:00Z", "2025-10-26T23:00:00Z"},
        {"agenda spans 21 days", View::agenda, QDate(2025, 3, 5), "Europe/London",
         "2025-03-05T00:00:00Z", "2025-03-26T00:00:00Z"},
        {"month across a clock change", View::month, QDate(2025, 10, 17), "Australia/Sydney",
         "2025-09-30T14:00:00Z", "2025-10-31T13:00:00Z"},
        {"month west of UTC", View::month, QDate(2025, 2, 28), "America/Chicago",
         "2025-02-01T06:00:00Z", "2025-03-01T06:00:00Z"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const CompanyClock clock = CompanyClock::forTimezone(QString::fromLatin1(row.zone));
        const OperationsCalendarPeriod period = P::rangeForView(row.view, row.focus, clock);
        // Both sides go through the same formatter, so only the instant counts and a failure
        // prints readable times.
        EXPECT_EQ(period.start.toUtcIsoString(), utcAt(row.start).toUtcIsoString());
        EXPECT_EQ(period.end.toUtcIsoString(), utcAt(row.end).toUtcIsoString());
    }
}

// A week inside one month names the month once, and a week across two names both. The year is
// written once and comes from the Sunday: Wednesday 31 December 2025 lies in the week ending 4
// January 2026, so the heading says 2026.
TEST_F(CalendarPresentationTest, HeadingsNameThePeriodWithTheSundaysYearAcrossMonths)
{
    const struct
    {
        View view;
        QDate focus;
        const char *label;
    } cases[] = {
        {View::day, QDate(2025, 3, 5), "Wednesday 5 March 2025"},
        {View::agenda, QDate(2026, 12, 14), "Monday 14 December 2026"},
        {View::week, QDate(2025, 3, 5), "3–9 March 2025"},
        {View::week, QDate(2025, 5, 1), "28 April – 4 May 2025"},
        {View::week, QDate(2025, 12, 31), "29 December – 4 January 2026"},
        {View::month, QDate(2025, 3, 31), "March 2025"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        // The labels contain an en dash, which Latin-1 cannot hold, so they are read as UTF-8.
        EXPECT_EQ(P::periodLabel(row.view, row.focus), QString::fromUtf8(row.label));
    }
}

// A month step lands on the first of the month, so 31 January plus one gives 1 February and never
// has to look for a 31 February. A week step is seven calendar days and a clock change does not
// alter it. The agenda shows 21 days but moves by one.
TEST_F(CalendarPresentationTest, MovingByAPeriodStepsAsEachViewCounts)
{
    const struct
    {
        const char *name;
        View view;
        QDate focus;
        // Negative steps go back and positive ones go forward.
        int steps;
        QDate expected;
    } cases[] = {
        {"previous from January", View::month, QDate(2026, 1, 20), -1, QDate(2025, 12, 1)},
        {"next from 31 January", View::month, QDate(2026, 1, 31), 1, QDate(2026, 2, 1)},
        {"week across the clock change", View::week, QDate(2025, 3, 26), 1, QDate(2025, 4, 2)},
        {"agenda steps one day", View::agenda, QDate(2025, 3, 5), 1, QDate(2025, 3, 6)},
        {"agenda back one day", View::agenda, QDate(2025, 3, 1), -1, QDate(2025, 2, 28)},
        {"day back", View::day, QDate(2025, 1, 1), -1, QDate(2024, 12, 31)},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(P::shiftPeriod(row.view, row.focus, row.steps), row.expected);
    }
}

// The accent is settled in order: an urgent status, then a usable calendarColor in the metadata,
// then the kind's own colour. An "OverDue" shift with a violet job type is therefore red, while
// the same shift with status "scheduled" is violet. Status matching ignores case and takes "Due
// soon" like "due_soon". A job colour needs six hex digits, with or without the hash; five digits
// or a colour name fall through to the kind.
TEST_F(CalendarPresentationTest, AnUrgentStatusOutranksTheJobTypeWhichOutranksTheKind)
{
    const struct
    {
        const char *name;
        OperationsCalendarEventKind kind;
        const char *status;
        const char *colour;
        // Written as alpha, red, green, blue, so the leading FF means fully opaque.
        quint32 accent;
    } cases[] = {
        {"overdue in any case", OperationsCalendarEventKind::shift, "OverDue", "#7c3aed",
         0xFFDC2626},
        {"expired", OperationsCalendarEventKind::licenceExpiry, "expired", nullptr, 0xFFDC2626},
        {"critical defect", OperationsCalendarEventKind::repair, "critical_defect", nullptr,
         0xFFDC2626},
        {"due soon", OperationsCalendarEventKind::mot, "due_soon", nullptr, 0xFFF59E0B},
        {"due soon in words", OperationsCalendarEventKind::pmi, "Due soon", "#7c3aed", 0xFFF59E0B},
        {"job type colour", OperationsCalendarEventKind::shift, "scheduled", "#7c3aed", 0xFF7C3AED},
        {"upper case without hash", OperationsCalendarEventKind::shift, nullptr, "7C3AED",
         0xFF7C3AED},
        {"five digits fall back", OperationsCalendarEventKind::shift, nullptr, "#7c3ae",
         0xFF16A34A},
        {"colour name falls back", OperationsCalendarEventKind::shift, nullptr, "violet",
         0xFF16A34A},
        {"other kind", OperationsCalendarEventKind::other, "", nullptr, 0xFF6B7280},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        OperationsCalendarEvent event = calendarEvent("2025-03-05T09:00:00Z");
        event.kind = row.kind;
        // A null status or colour leaves the event as built, which keeps "not set" apart from the
        // empty status in the last row.
        if (row.status != nullptr)
            event.status = QString::fromLatin1(row.status);
        if (row.colour != nullptr)
            event.metadata.insert(QStringLiteral("calendarColor"), QString::fromLatin1(row.colour));
        EXPECT_EQ(OperationsCalendarColors::eventAccent(event).rgba(), row.accent);
    }
}

// The grid shows 6 to 20 and only ever widens. The start is rounded down to its hour and the end
// up, so 05:30 to 21:15 gives 5 to 22, while an end at exactly 21:00 adds nothing beyond 21. Only
// the clock face of the end is read: 18:00 to 01:30 the next day leaves the range at 6 to 20.
// London is an hour ahead of UTC on these dates.
TEST_F(CalendarPresentationTest, TheHourRangeWidensToTimedEventsClockFacesOnly)
{
    const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    const struct
    {
        const char *name;
        QList<OperationsCalendarEvent> events;
        OperationsCalendarHourRange expected;
    } cases[] = {
        {"nothing", {}, {6, 20}},
        {"all day only",
         {calendarEvent("2025-07-01T00:00:00Z", "2025-07-02T00:00:00Z", true)},
         {6, 20}},
        {"05:30 to 21:15",
         {calendarEvent("2025-07-01T04:30:00Z", "2025-07-01T20:15:00Z")},
         {5, 22}},
        {"19:30 without end", {calendarEvent("2025-07-01T18:30:00Z")}, {6, 21}},
        {"end on the hour",
         {calendarEvent("2025-07-01T08:00:00Z", "2025-07-01T20:00:00Z")},
         {6, 21}},
        {"ending after midnight",
         {calendarEvent("2025-07-01T17:00:00Z", "2025-07-02T00:30:00Z")},
         {6, 20}},
        {"from midnight to the last minute",
         {calendarEvent("2025-06-30T23:00:00Z", "2025-07-01T22:59:00Z")},
         {0, 24}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(P::visibleHourRange(row.events, clock), row.expected);
    }
}

// An hour is 42 high, counted from the first visible hour. An event at 09:00 on a grid from 6 has
// its top at 3 × 42 = 126. Heights stay between 22 and 504: ten minutes would be 7 and becomes 22,
// fourteen hours would be 588 and becomes 504. Paris is two hours ahead of UTC here.
TEST_F(CalendarPresentationTest, BlocksAreClampedInHeightAndStandSideBySideAtMostThirtySixWide)
{
    const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/Paris"));
    const QDate day(2025, 7, 1);
    const OperationsCalendarHourRange hours{6, 21};
    const struct
    {
        const char *name;
        OperationsCalendarEvent event;
        double top;
        double height;
    } heights[] = {
        {"ten minutes", calendarEvent("2025-07-01T07:00:00Z", "2025-07-01T07:10:00Z"), 126, 22},
        {"fourteen hours", calendarEvent("2025-07-01T04:00:00Z", "2025-07-01T18:00:00Z"), 0, 504},
        {"no end counts 45 minutes", calendarEvent("2025-07-01T17:30:00Z"), 567, 31.5},
        {"started the evening before",
         calendarEvent("2025-06-30T20:00:00Z", "2025-07-01T05:00:00Z"), 0, 42},
    };
    for (const auto &row : heights) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(P::blockTop(row.event, day, hours, clock), row.top);
        EXPECT_DOUBLE_EQ(P::blockHeight(row.event, day, hours, clock), row.height);
    }

    // Three blocks share a lane with a gap of 2 before, between and after them, so 100 leaves (100
    // - 8) / 3, about 30.67 each. A lane of 300 would give more than 97, and the cap of 36
    // applies.
    const struct
    {
        double laneWidth;
        double width;
        double lefts[3];
    } widths[] = {
        {300, 36, {2, 40, 78}},
        {100, 92.0 / 3, {2, 92.0 / 3 + 4, 2 * (92.0 / 3 + 2) + 2}},
    };
    for (const auto &row : widths) {
        SCOPED_TRACE(row.laneWidth);
        const double width = P::blockWidth(row.laneWidth, 3);
        EXPECT_NEAR(width, row.width, 1e-9);
        for (int lane = 0; lane < 3; ++lane)
            EXPECT_NEAR(P::blockLeft(lane, width), row.lefts[lane], 1e-9);
    }
    EXPECT_NEAR(P::blockLeft(1, P::blockWidth(100, 3)), 34.67, 0.005);
    // A lane without width gives 0, where subtracting the gaps would give a negative width.
    EXPECT_DOUBLE_EQ(P::blockWidth(0, 2), 0);
}

// Weeks start on Monday, and the rows are the blanks plus the days, divided by seven and rounded
// up. February 2027 starts on a Monday and has 28 days, so 4 rows; March 2026 starts on a Sunday,
// so 6 + 31 = 37 cells need 6 rows.
TEST_F(CalendarPresentationTest, MonthsTakeFourToSixRowsAndCellsHideWhatDoesNotFit)
{
    const struct
    {
        QDate focus;
        int blanks;
        int rows;
    } cases[] = {
        {QDate(2027, 2, 14), 0, 4},
        {QDate(2026, 3, 1), 6, 6},
        {QDate(2026, 12, 31), 1, 5},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.focus.toString(Qt::ISODate).toStdString());
        const OperationsCalendarMonthLayout layout = P::monthLayout(row.focus);
        EXPECT_EQ(layout.leadingBlanks, row.blanks);
        EXPECT_EQ(layout.rows, row.rows);
        // With no blanks this asks for cell -1, so a negative index must also give an invalid
        // date.
        EXPECT_FALSE(layout.dateOfCell(row.blanks - 1).isValid());
        EXPECT_EQ(layout.dateOfCell(row.blanks), layout.firstDay);
        EXPECT_FALSE(layout.dateOfCell(row.blanks + layout.daysInMonth).isValid());
    }
    // Four events fit in a cell unless the second argument says otherwise: 5 - 4 gives "+1" and 5
    // - 2 gives "+3". When all fit, the label is empty.
    EXPECT_EQ(P::monthOverflowLabel(5), QStringLiteral("+1"));
    EXPECT_EQ(P::monthOverflowLabel(5, 2), QStringLiteral("+3"));
    EXPECT_EQ(P::monthOverflowLabel(4), QString());
}

// Sections go by the company's date of the start alone. The holiday covers the Monday but began on
// the Sunday, so it appears in none of them.
TEST_F(CalendarPresentationTest, AgendaSectionsFollowTheCompanyDateOfEachStart)
{
    // Paris is an hour ahead in winter: 22:30 UTC on Tuesday is 23:30 there.
    const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/Paris"));
    const QDate monday(2025, 3, 3);
    OperationsCalendarEvent tuesdayLate = calendarEvent("2025-03-04T22:30:00Z");
    OperationsCalendarEvent wednesdayEarly = calendarEvent("2025-03-04T23:30:00Z");
    OperationsCalendarEvent expiry = calendarEvent("2025-03-05T00:00:00Z", nullptr, true);
    OperationsCalendarEvent today = calendarEvent("2025-03-03T08:00:00Z");
    OperationsCalendarEvent holiday
        = calendarEvent("2025-03-02T00:00:00Z", "2025-03-10T00:00:00Z", true);
    OperationsCalendarEvent later = calendarEvent("2025-03-20T09:00:00Z");

    // The events go in out of order, so the expected lists also show that upcoming is sorted by
    // start.
    const OperationsCalendarAgendaSections sections = P::agendaSections(
        {later, holiday, expiry, wednesdayEarly, today, tuesdayLate}, monday, clock);
    EXPECT_EQ(sections.today, QList<OperationsCalendarEvent>{today});
    EXPECT_EQ(sections.tomorrow, QList<OperationsCalendarEvent>{tuesdayLate});
    // The parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(sections.upcoming, (QList<OperationsCalendarEvent>{wednesdayEarly, expiry, later}));
}

// The same event is changed step by step, so each expectation depends on the assignments above it.
// Empty parts leave no separator behind, and an all-day event loses its time in the tooltip.
TEST_F(CalendarPresentationTest, RowTextsJoinWhatTheEventCarries)
{
    const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    OperationsCalendarEvent mot = calendarEvent("2025-07-01T08:05:00Z");
    mot.kind = OperationsCalendarEventKind::mot;
    mot.title = QStringLiteral("MOT");
    EXPECT_EQ(P::metaLine(mot), QStringLiteral("MOT"));
    mot.subtitle = QStringLiteral("Van 3");
    mot.status = QStringLiteral("due_soon");
    EXPECT_EQ(P::metaLine(mot), QStringLiteral("MOT · Van 3 · due_soon"));
    EXPECT_EQ(P::timeText(mot, clock), QStringLiteral("09:05"));
    EXPECT_EQ(P::blockTooltip(mot, clock), QStringLiteral("09:05  MOT"));
    mot.allDay = true;
    EXPECT_EQ(P::timeText(mot, clock), QStringLiteral("All day"));
    EXPECT_EQ(P::blockTooltip(mot, clock), QStringLiteral("MOT"));
    // The canvas grows with the height it is given but not in proportion: four times 1000 gives
    // 1600, not four times 728.
    EXPECT_EQ(P::canvasHeight(600), 520);
    EXPECT_EQ(P::canvasHeight(1000), 728);
    EXPECT_EQ(P::canvasHeight(4000), 1600);
}

} // namespace operations_calendar_presentation_test
