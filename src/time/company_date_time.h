#pragma once

#include <QDate>
#include <QString>
#include <QTimeZone>
#include <compare>

#include "platform/time/date_time.h"

// An instant together with the company zone it is read in: its fields are the wall clock of
// that zone. Made by CompanyClock.
//
// Equality and ordering follow platform::DateTime's rule: two values are equal when they denote
// the same instant and are read in the same zone (by zone id); <=> orders by instant first and,
// for the same instant, by zone id, so that == and <=> always agree. To compare instants alone,
// use isAtSameMomentAs, isBefore and isAfter. An instant within a day of DateTime's range ends
// may have a wall clock outside it; building its value then throws ArgumentError (Range).
class CompanyDateTime
{
public:
    CompanyDateTime(const platform::DateTime &instant, const QTimeZone &zone);

    // The instant, in UTC.
    platform::DateTime instant() const { return m_instant; }
    const QTimeZone &zone() const { return m_zone; }
    int offsetFromUtcSeconds() const { return m_offsetSeconds; }
    qint64 microsecondsSinceEpoch() const { return m_instant.microsecondsSinceEpoch(); }

    int year() const { return m_wall.year(); }
    int month() const { return m_wall.month(); }
    int day() const { return m_wall.day(); }
    int hour() const { return m_wall.hour(); }
    int minute() const { return m_wall.minute(); }
    int second() const { return m_wall.second(); }
    int millisecond() const { return m_wall.millisecond(); }
    int microsecond() const { return m_wall.microsecond(); }
    int weekday() const { return m_wall.weekday(); } // 1 Monday .. 7 Sunday
    QDate date() const { return m_wall.date(); }

    bool isAtSameMomentAs(const CompanyDateTime &other) const
    {
        return m_instant == other.m_instant;
    }
    bool isBefore(const CompanyDateTime &other) const { return m_instant < other.m_instant; }
    bool isAfter(const CompanyDateTime &other) const { return m_instant > other.m_instant; }

    // Wall-clock time with its offset, "2025-03-30T08:00:00.000+01:00": for logs and tests.
    QString toIso8601String() const;

    bool operator==(const CompanyDateTime &other) const
    {
        return m_instant == other.m_instant && m_zone.id() == other.m_zone.id();
    }
    std::strong_ordering operator<=>(const CompanyDateTime &other) const
    {
        if (const std::strong_ordering byInstant = m_instant <=> other.m_instant; byInstant != 0)
            return byInstant;
        return m_zone.id().compare(other.m_zone.id()) <=> 0;
    }

private:
    platform::DateTime m_instant;
    QTimeZone m_zone;
    int m_offsetSeconds;
    // The wall-clock fields held as if they were a UTC value, so reading them needs no zone.
    platform::DateTime m_wall;
};
