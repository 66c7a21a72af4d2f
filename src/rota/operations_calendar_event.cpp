/*
 * Tests whether a calendar event touches a given day. Each overload turns its date into a
 * company-local midnight through the clock, and overlapsWindow compares instants from there.
 */
#include "rota/operations_calendar_event.h"

#include "time/company_clock.h"

namespace {

bool overlapsWindow(const OperationsCalendarEvent &event, const CompanyDateTime &midnight)
{
    const platform::DateTime windowStart = midnight.instant();
    const platform::DateTime windowEnd = windowStart.addSeconds(86'400);
    const platform::DateTime effectiveEnd = event.end.value_or(event.start);
    // Both tests are strict: an event that ends exactly when the window starts, or starts exactly
    // when it ends, is outside.
    return event.start.isBefore(windowEnd) && effectiveEnd.isAfter(windowStart);
}

} // namespace

bool OperationsCalendarEvent::overlapsDay(const QDate &date, const CompanyClock &clock) const
{
    return overlapsWindow(*this, clock.combineLocal(date, 0, 0));
}

bool OperationsCalendarEvent::overlapsDay(const platform::DateTime &date,
                                          const CompanyClock &clock) const
{
    return overlapsWindow(*this, clock.combineLocal(date, 0, 0));
}

bool OperationsCalendarEvent::overlapsDay(const CompanyDateTime &date,
                                          const CompanyClock &clock) const
{
    return overlapsWindow(*this, clock.combineLocal(date, 0, 0));
}
