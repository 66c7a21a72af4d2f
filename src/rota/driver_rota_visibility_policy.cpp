/*
 * Turns a day count into the last visible midnight and tests shifts and weeks against it. Each
 * cutoff passes through clampedDays, so callers may hand over a stored count unchecked. The cutoff
 * is worked out from the clock's current time on every call, so answers move on at company
 * midnight.
 */
#include "rota/driver_rota_visibility_policy.h"

#include <algorithm>

namespace {

constexpr int kDaysPerWeek = 7;

} // namespace

const QList<int> &DriverRotaVisibilityPolicy::presetValues()
{
    static const QList<int> values{1, 3, 5, 7, 14, 21, 28, 42, 56, 84};
    return values;
}

bool DriverRotaVisibilityPolicy::isPresetValue(int days)
{
    // Not a validity check: 10 is no preset, yet clampedDays keeps it.
    return presetValues().contains(days);
}

int DriverRotaVisibilityPolicy::clampedDays(int days)
{
    if (days < 1)
        return kDefaultDays;
    return std::min(days, kMaximumDays);
}

CompanyDateTime DriverRotaVisibilityPolicy::visibilityCutoffInclusive(const CompanyClock &clock,
                                                                      int days)
{
    // Today is day zero: on a Monday, a count of 1 shows Tuesday too.
    const CompanyDateTime today = clock.startOfDay(clock.nowLocal());
    return clock.addCalendarDays(today, clampedDays(days));
}

CompanyDateTime DriverRotaVisibilityPolicy::visibilityRangeEndExclusive(const CompanyClock &clock,
                                                                        int days)
{
    return clock.addCalendarDays(visibilityCutoffInclusive(clock, days), 1);
}

bool DriverRotaVisibilityPolicy::isShiftDateWithinCutoff(const CompanyClock &clock, int days,
                                                         CompanyClock::Instant shiftStart)
{
    // Midnights are compared, so a shift starting at 23:00 on the last visible day still counts.
    return !clock.startOfDay(shiftStart).isAfter(visibilityCutoffInclusive(clock, days));
}

CompanyDateTime DriverRotaVisibilityPolicy::earliestWeekMonday(const CompanyClock &clock)
{
    return clock.mondayOfWeek(clock.nowLocal());
}

bool DriverRotaVisibilityPolicy::weekContainsVisibleDay(const CompanyClock &clock, int days,
                                                        CompanyClock::Instant weekStart)
{
    const CompanyDateTime cutoff = visibilityCutoffInclusive(clock, days);
    const CompanyDateTime first = clock.startOfDay(weekStart);
    for (int offset = 0; offset < kDaysPerWeek; ++offset) {
        if (!clock.addCalendarDays(first, offset).isAfter(cutoff))
            return true;
    }
    return false;
}

bool DriverRotaVisibilityPolicy::canGoToNextWeek(const CompanyClock &clock, int days,
                                                 CompanyClock::Instant shownWeekMonday)
{
    // With 14 days on a Wednesday, the cutoff is the Wednesday two weeks on, so paging forward
    // works twice, then stops.
    const CompanyDateTime next
        = clock.addCalendarDays(clock.startOfDay(shownWeekMonday), kDaysPerWeek);
    return weekContainsVisibleDay(clock, days, next);
}

bool DriverRotaVisibilityPolicy::canGoToPreviousWeek(const CompanyClock &clock,
                                                     CompanyClock::Instant shownWeekMonday)
{
    // Strictly after, so the current week's own Monday gives false and paging back ends there.
    return clock.startOfDay(shownWeekMonday).isAfter(earliestWeekMonday(clock));
}
