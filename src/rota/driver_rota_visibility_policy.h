#pragma once

#include <QList>

#include "time/company_clock.h"
#include "time/company_date_time.h"

// How far ahead a driver may see the rota: every past day, today and the company's number of
// visibility days after it. Days below 1 count as the default 14, above 365 as 365.
class DriverRotaVisibilityPolicy
{
public:
    static constexpr int kDefaultDays = 14;
    static constexpr int kMaximumDays = 365;

    DriverRotaVisibilityPolicy() = delete;

    // What the company settings offer, in order; any other stored value is a custom one.
    static const QList<int> &presetValues();
    static bool isPresetValue(int days);
    static int clampedDays(int days);

    // Company-local midnight of the last visible day.
    static CompanyDateTime visibilityCutoffInclusive(const CompanyClock &clock, int days);
    // Company-local midnight of the first day that is not visible.
    static CompanyDateTime visibilityRangeEndExclusive(const CompanyClock &clock, int days);
    static bool isShiftDateWithinCutoff(const CompanyClock &clock, int days,
                                        CompanyClock::Instant shiftStart);
    // Drivers cannot page back before the current week.
    static CompanyDateTime earliestWeekMonday(const CompanyClock &clock);
    static bool weekContainsVisibleDay(const CompanyClock &clock, int days,
                                       CompanyClock::Instant weekStart);
    static bool canGoToNextWeek(const CompanyClock &clock, int days,
                                CompanyClock::Instant shownWeekMonday);
    static bool canGoToPreviousWeek(const CompanyClock &clock,
                                    CompanyClock::Instant shownWeekMonday);
};
