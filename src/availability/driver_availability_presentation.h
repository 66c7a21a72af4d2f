#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "availability/availability_type.h"
#include "availability/driver_availability_request.h"
#include "availability/driver_holiday_allowance.h"
#include "platform/time/date_time.h"

// The driver's request list filters, in the order the selector shows them.
enum class DriverAvailabilityFilter { upcoming, pending, approved, rejected, history };

// The rules and texts of drivers' availability requests. They work in the device's zone, not the
// company's: "today", the picked dates and the dates in texts are device-local calendar dates.
// An all-day period is carried as 00:00:00 and 23:59:59 UTC of the picked dates, and is shown
// by those UTC dates, so that a one-day request never reads as two days east of UTC.
class DriverAvailabilityPresentation
{
public:
    DriverAvailabilityPresentation() = delete;

    // Calendar days from the start's date to the end's, both included, each date read in its
    // value's own zone.
    static int inclusiveDayCount(const platform::DateTime &start, const platform::DateTime &end);
    // All-day: the inclusive days; part-day: whole minutes over eight-hour days, two decimals.
    static double requestDayCount(bool allDay, const platform::DateTime &start,
                                  const platform::DateTime &end);
    // A whole number without decimals, otherwise one decimal (halves away from zero) without a
    // trailing ".0": 0.25 reads 0.3, 2.96 reads 3.
    static QString formatDayCount(double days);
    static QString dayLabel(double days);

    // DD/MM/YYYY in the device's zone.
    static QString formatDate(const platform::DateTime &value);
    static bool isSameDay(const platform::DateTime &a, const platform::DateTime &b);
    static QString formatDateRange(const platform::DateTime &start, const platform::DateTime &end);
    static QString dateRange(const DriverAvailabilityRequest &request);
    static QString monthYear(const platform::DateTime &month);
    static QString statusLabel(AvailabilityRequestStatus status);
    static QString requestMeta(const DriverAvailabilityRequest &request);

    // The calendar date of an all-day period's end points, or the device-local date otherwise.
    static QDate shownDate(const platform::DateTime &value, bool allDay);

    static platform::DateTime allDayStart(const platform::DateTime &date);
    static platform::DateTime allDayEnd(const platform::DateTime &date);
    static platform::DateTime combineLocal(const platform::DateTime &date, int hour, int minute);
    static platform::DateTime utcDateOnly(const platform::DateTime &value);
    static int calendarDaysUntil(const platform::DateTime &from, const platform::DateTime &to);
    // Local midnight of the value's device-local date.
    static platform::DateTime localDate(const platform::DateTime &value);

    static platform::DateTime earliestSelectableDate(int minimumNoticeDays,
                                                     const platform::DateTime &now,
                                                     const std::optional<AvailabilityType> &type);
    static std::optional<QString> noticeHint(int minimumNoticeDays,
                                             const std::optional<AvailabilityType> &type);
    static std::optional<QString> noticeValidation(int minimumNoticeDays,
                                                   const platform::DateTime &now,
                                                   const platform::DateTime &start,
                                                   const std::optional<AvailabilityType> &type);

    static bool hasAllowance(const DriverHolidayAllowance &allowance);
    static QString holidayYearLabel(const DriverHolidayAllowance &allowance);
    static QString holidayBalanceHeadline(const DriverHolidayAllowance &allowance);
    static QString holidayBalanceSubtitle(const DriverHolidayAllowance &allowance);
    static std::optional<QString> holidayRequestImpact(const DriverHolidayAllowance &allowance,
                                                       double requestDays);
    // Whether the impact line warns: the request takes the balance below zero.
    static bool holidayRequestOverdraws(const DriverHolidayAllowance &allowance,
                                        double requestDays);

    static QString filterLabel(DriverAvailabilityFilter filter);
    static QString emptyText(DriverAvailabilityFilter filter);
    static QString overviewHeadline(DriverAvailabilityFilter filter, bool loading, int count);
    static QString overviewSubtitle(DriverAvailabilityFilter filter, bool loading, bool empty);
};
