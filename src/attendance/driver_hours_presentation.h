#pragma once

#include <QList>
#include <QString>
#include <utility>

#include "platform/time/date_time.h"
#include "rota/driver_hours_summary.h"
#include "rota/shift.h"
#include "time/company_clock.h"

// The three periods of the driver's hours page, in the order of its pills.
enum class DriverHoursPeriod { today, week, month };

// The texts and ranges of the driver's hours page. Every range is company-local.
class DriverHoursPresentation
{
public:
    DriverHoursPresentation() = delete;

    static QString periodLabel(DriverHoursPeriod period);
    // Start inclusive, end exclusive, around the clock's current time. The day and the week end
    // a fixed number of seconds after their start, so across a daylight-saving change they end
    // an hour off local midnight; the month ends on the 1st of the next month.
    static std::pair<platform::DateTime, platform::DateTime> periodRange(const CompanyClock &clock,
                                                                         DriverHoursPeriod period);
    // The same range around a given company-local time.
    static std::pair<platform::DateTime, platform::DateTime>
    periodRangeAt(const CompanyClock &clock, DriverHoursPeriod period, CompanyClock::Instant now);
    // The shifts whose scheduled start falls in the period's range, in the order given.
    static QList<Shift> shiftsForPeriod(const CompanyClock &clock, DriverHoursPeriod period,
                                        const QList<Shift> &shifts);
    static QList<Shift>
    shiftsInRange(const std::pair<platform::DateTime, platform::DateTime> &range,
                  const QList<Shift> &shifts);
    static QString periodHeadline(bool loading, DriverHoursPeriod period,
                                  const DriverHoursSummary &summary);
    static QString periodSubtitle(bool loading, const DriverHoursSummary &summary);
};
