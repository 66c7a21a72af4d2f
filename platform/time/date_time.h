#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>
#include <compare>
#include <optional>

namespace platform {

// An instant with microsecond resolution that also knows whether it is to be read in UTC or in
// the device's local zone ("the time zone the value carries"). Field accessors read the wall
// clock of that zone.
//
// Equality and ordering: two values are equal when they denote the same instant and are read in
// the same zone; <=> orders by instant first and, for the same instant, by zone, so that == and
// <=> always agree (CompanyDateTime follows the same rule). To compare instants alone, whatever
// the zones, use isAtSameMomentAs, isBefore and isAfter.
//
// Range: a value holds instants up to kMaxMicrosecondsFromEpoch either side of the epoch
// (100,000,000 days: -271821-04-20 to +275760-09-13). Every constructor and arithmetic step
// that would leave that range, or overflow on the way, throws ArgumentError of kind Range;
// parseIso8601 gives no value instead. Nothing saturates.
class DateTime
{
public:
    static constexpr qint64 kMaxMicrosecondsFromEpoch = 8'640'000'000'000'000'000;

    DateTime() = default; // the epoch, in UTC

    static DateTime fromMicrosecondsSinceEpoch(qint64 micros, bool utc = true);
    static DateTime fromMillisecondsSinceEpoch(qint64 millis, bool utc = true);
    // Wall-clock fields are normalised by calendar arithmetic (month 13 is January of the next
    // year, day 0 the last day of the previous month).
    static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                        int second = 0, int millisecond = 0, int microsecond = 0);
    static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                          int second = 0, int millisecond = 0, int microsecond = 0);
    // Keeps the instant; a QDateTime in UTC stays UTC, any other becomes device-local.
    static DateTime fromQDateTime(const QDateTime &value);

    // ISO-8601: date, optionally "T" or a blank and a time with any number of fraction digits,
    // optionally Z or an offset (±HH, ±HHMM, ±HH:MM). Without an offset the text is read as
    // device-local time and the value is local; with one the value is UTC. Strict: the whole
    // text must be the date-time (no trailing newline), the day must exist in its month
    // (2023-02-29 is refused, not moved), hours run 00..23 (no "24:00"), offsets stay within
    // ±18:00, and the instant must lie in the range above.
    static std::optional<DateTime> parseIso8601(const QString &text);

    static DateTime nowUtc();
    static DateTime nowLocal();

    qint64 microsecondsSinceEpoch() const noexcept { return m_micros; }
    qint64 millisecondsSinceEpoch() const noexcept;
    bool isUtc() const noexcept { return m_utc; }

    DateTime toUtc() const { return fromMicrosecondsSinceEpoch(m_micros, true); }
    DateTime toLocal() const { return fromMicrosecondsSinceEpoch(m_micros, false); }

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    int microsecond() const;
    int weekday() const; // 1 Monday .. 7 Sunday
    QDate date() const;
    // Offset from UTC, in seconds, of the zone the value carries at this instant.
    int offsetFromUtcSeconds() const;

    DateTime addMicroseconds(qint64 micros) const;
    DateTime addSeconds(qint64 seconds) const;
    DateTime addMinutes(qint64 minutes) const;
    DateTime addDays(qint64 days) const; // exact 24 h steps
    // Throws ArgumentError (Range) when the span does not fit a qint64 (ends far apart).
    qint64 microsecondsSince(const DateTime &other) const;
    qint64 secondsSince(const DateTime &other) const;

    bool isAtSameMomentAs(const DateTime &other) const { return m_micros == other.m_micros; }
    bool isBefore(const DateTime &other) const { return m_micros < other.m_micros; }
    bool isAfter(const DateTime &other) const { return m_micros > other.m_micros; }

    // "YYYY-MM-DDTHH:MM:SS.mmm", then three more digits when microseconds are present, then "Z"
    // for a UTC value.
    QString toIso8601String() const;
    // The same instant written in UTC: what every writer sends to the backend.
    QString toUtcIsoString() const { return toUtc().toIso8601String(); }

    QDateTime toQDateTime() const;

    // The instant, then the zone (a local value before a UTC one at the same instant).
    bool operator==(const DateTime &other) const = default;
    std::strong_ordering operator<=>(const DateTime &other) const = default;

private:
    // The microseconds must already be in range.
    DateTime(qint64 micros, bool utc)
        : m_micros(micros)
        , m_utc(utc)
    { }

    struct Fields
    {
        int year, month, day, hour, minute, second, millisecond, microsecond;
    };
    Fields fields() const;

    // The order of the members is the order of comparison.
    qint64 m_micros = 0;
    bool m_utc = true;
};

namespace time {

// Days since 1970-01-01 of a proleptic Gregorian date (fields may be out of range; they are
// normalised). Throws ArgumentError (Range) when the count overflows.
qint64 daysFromCivil(qint64 year, qint64 month, qint64 day);
// 28..31; the month must be 1..12.
int daysInMonth(qint64 year, int month);
// Microseconds since the epoch of wall-clock fields read as if they were UTC, normalised.
// Throws ArgumentError (Range) when the count overflows.
qint64 wallClockMicros(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute,
                       qint64 second, qint64 millisecond, qint64 microsecond);
// Resolves a wall-clock time (as produced by wallClockMicros) in a zone to an instant. Inside a
// spring-forward gap the time moves forward by the gap; a repeated hour resolves to its
// standard-time occurrence in zones at or east of UTC, to the daylight one west of it.
qint64 resolveWallClock(const QTimeZone &zone, qint64 wallMicros);
// Offset from UTC, in seconds, of the zone at the instant.
int offsetAt(const QTimeZone &zone, qint64 micros);

// The one writer of date keys, "YYYY-MM-DD": the year zero-padded to four digits (more digits
// when it has them, a minus sign in front before year 0), month and day to two. What the backend's
// date columns and the date parameters of server functions take.
QString dateKey(qint64 year, int month, int day);
QString dateKey(const QDate &date);

// The instant on the device's wall clock as "YYYY-MM-DD HH:MM:SS.mmm", with three further digits
// when it has microseconds: how pages print an exact moment for people (an invitation's expiry,
// a diagnostic's recording time).
QString deviceTimestampText(const DateTime &instant);
// The instant on the device's wall clock as people read a moment, "DD/MM/YYYY HH:MM" (22/12/2027
// 06:00): what a page shows of a time a person acts by, such as an invitation's expiry.
QString deviceDateTimeText(const DateTime &instant);
// A time of day as "HH:MM" (06:00): the seconds a locale's short form may add mean nothing on a
// page where times are chosen to the minute.
QString clockText(const QTime &time);

} // namespace time

} // namespace platform
