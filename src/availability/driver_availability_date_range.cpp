/*
 * Holds a tapped date range and the month on view, and turns them into texts and grid cells. Taps
 * go through select(), where m_awaitingEnd decides whether a day starts or ends the range; the
 * text methods read that state afresh on each call. Counting and formatting go to
 * DriverAvailabilityPresentation, with dates passed as local midnights.
 */
#include "availability/driver_availability_date_range.h"

#include "availability/driver_availability_presentation.h"
#include "platform/time/date_time.h"

namespace {

QDate firstOfMonth(const QDate &date)
{
    return QDate(date.year(), date.month(), 1);
}

platform::DateTime localMidnight(const QDate &date)
{
    return platform::DateTime::local(date.year(), date.month(), date.day());
}

} // namespace

DriverAvailabilityDateRangeSelection::DriverAvailabilityDateRangeSelection(
    DriverAvailabilityDateRange initial, QDate firstDate, QDate lastDate)
    : m_range(initial)
    , m_first(firstDate)
    , m_last(lastDate)
{
    if (m_range.end < m_range.start)
        m_range.end = m_range.start;
    m_visibleMonth = firstOfMonth(m_range.start);
}

bool DriverAvailabilityDateRangeSelection::isDisabled(const QDate &day) const
{
    return day < m_first || day > m_last;
}

void DriverAvailabilityDateRangeSelection::select(const QDate &day)
{
    if (isDisabled(day))
        return;
    // A day before the start fails this test and begins a new range, so the end never precedes the
    // start.
    if (m_awaitingEnd && !(day < m_range.start)) {
        m_range.end = day;
        m_awaitingEnd = false;
        return;
    }
    m_range = {day, day};
    m_awaitingEnd = true;
}

bool DriverAvailabilityDateRangeSelection::canGoPrevious() const
{
    // The day before the visible month's first is the previous month's last, so one selectable day
    // there is enough.
    return !(m_visibleMonth.addDays(-1) < m_first);
}

bool DriverAvailabilityDateRangeSelection::canGoNext() const
{
    return !(m_visibleMonth.addMonths(1) > m_last);
}

void DriverAvailabilityDateRangeSelection::shiftMonth(int by)
{
    if ((by < 0 && !canGoPrevious()) || (by > 0 && !canGoNext()))
        return;
    m_visibleMonth = m_visibleMonth.addMonths(by < 0 ? -1 : 1);
}

QString DriverAvailabilityDateRangeSelection::headline() const
{
    const int days = DriverAvailabilityPresentation::inclusiveDayCount(localMidnight(m_range.start),
                                                                       localMidnight(m_range.end));
    return days == 1 ? QStringLiteral("1 day selected")
                     : QString::number(days) + QStringLiteral(" days selected");
}

QString DriverAvailabilityDateRangeSelection::rangeText() const
{
    return DriverAvailabilityPresentation::formatDateRange(localMidnight(m_range.start),
                                                           localMidnight(m_range.end));
}

QString DriverAvailabilityDateRangeSelection::hint() const
{
    if (m_awaitingEnd && m_range.start == m_range.end)
        return QStringLiteral("Tap an end date, or save for a single day.");
    return QStringLiteral("Tap a start date, then an end date.");
}

QList<std::optional<QDate>> DriverAvailabilityDateRangeSelection::monthGridDays(const QDate &month)
{
    const QDate first = firstOfMonth(month);
    // Qt numbers Monday 1 to Sunday 7, so a month starting on Wednesday gets 2 leading blanks.
    const int leading = first.dayOfWeek() - 1;
    const int days = first.daysInMonth();
    // Rounds up to whole weeks: 2 blanks and 31 days give 39 / 7 * 7 = 35 cells.
    const int cells = (leading + days + 6) / 7 * 7;
    QList<std::optional<QDate>> grid;
    for (int i = 0; i < cells; ++i) {
        const int day = i + 1 - leading;
        grid.append(day >= 1 && day <= days ? std::optional<QDate>(first.addDays(day - 1))
                                            : std::nullopt);
    }
    return grid;
}
