#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// A range of whole device-local dates, first and last included.
struct DriverAvailabilityDateRange
{
    QDate start;
    QDate end;

    bool operator==(const DriverAvailabilityDateRange &) const = default;
};

// The selection on the date-range page: the first tap sets both ends and waits for the end, the
// second (on or after the start) ends it; dates outside the bounds cannot be chosen and the
// month navigation stops at them.
class DriverAvailabilityDateRangeSelection
{
public:
    DriverAvailabilityDateRangeSelection(DriverAvailabilityDateRange initial, QDate firstDate,
                                         QDate lastDate);

    const DriverAvailabilityDateRange &range() const { return m_range; }
    QDate visibleMonth() const { return m_visibleMonth; }
    bool awaitingEnd() const { return m_awaitingEnd; }
    QDate firstDate() const { return m_first; }
    QDate lastDate() const { return m_last; }

    bool isDisabled(const QDate &day) const;
    // Ignored for a disabled day.
    void select(const QDate &day);
    bool canGoPrevious() const;
    bool canGoNext() const;
    // By -1 or +1; nothing when the bound is reached.
    void shiftMonth(int by);

    QString headline() const;
    QString rangeText() const;
    QString hint() const;

    // The cells of a month's grid, Monday first, in whole weeks; none for a blank.
    static QList<std::optional<QDate>> monthGridDays(const QDate &month);

private:
    DriverAvailabilityDateRange m_range;
    QDate m_first;
    QDate m_last;
    QDate m_visibleMonth;
    bool m_awaitingEnd = false;
};
