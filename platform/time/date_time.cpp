/*
 * Converts calendar fields, ISO text and QDateTime values to one count of microseconds since the
 * epoch and back, with integer calendar arithmetic. On the way in, wallClockMicros counts the
 * fields as if they were UTC, resolveWallClock takes off the zone's offset for local values, and
 * inRange checks the result before it is stored. On the way out, fields() adds the offset back and
 * splits the count for the accessors and text writers. A value keeps only the count and a UTC
 * flag, so local readings depend on the zone Clock reports at that moment.
 */
#include "platform/time/date_time.h"

#include <QRegularExpression>

#include "platform/errors/errors.h"
#include "platform/text/padding.h"
#include "platform/time/clock.h"

namespace platform {

namespace {
constexpr qint64 kMicrosPerSecond = 1'000'000;
constexpr qint64 kMicrosPerDay = 86'400 * kMicrosPerSecond;
constexpr qint64 kMaxMicros = DateTime::kMaxMicrosecondsFromEpoch;
constexpr int kMaxOffsetMinutes = 18 * 60;

[[noreturn]] void throwOutOfRange()
{
    throw ArgumentError(QStringLiteral("The date-time lies outside the range of 100,000,000 days "
                                       "either side of 1970-01-01."),
                        ArgumentError::Kind::Range);
}

// Checked steps: the compiler's overflow built-ins, so that a far year or a huge day count
// fails cleanly instead of wrapping (signed overflow is undefined behaviour).
qint64 add(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_add_overflow(a, b, &out))
        throwOutOfRange();
    return out;
}

qint64 sub(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_sub_overflow(a, b, &out))
        throwOutOfRange();
    return out;
}

qint64 mul(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_mul_overflow(a, b, &out))
        throwOutOfRange();
    return out;
}

qint64 inRange(qint64 micros)
{
    if (micros < -kMaxMicros || micros > kMaxMicros)
        throwOutOfRange();
    return micros;
}

constexpr qint64 floorDiv(qint64 a, qint64 b)
{
    // Division truncates towards zero, so one is taken off when the signs differ and a remainder
    // is left: floorDiv(-1, 1000) is -1, which puts an instant just before the epoch in the
    // previous millisecond.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

constexpr qint64 floorMod(qint64 a, qint64 b)
{
    const qint64 r = a % b;
    // A nonzero result takes the sign of the divisor: floorMod(-1, 12) is 11.
    return r != 0 && ((r < 0) != (b < 0)) ? r + b : r;
}

struct Civil
{
    qint64 year;
    int month;
    int day;
};

// Howard Hinnant's civil-from-days.
Civil civilFromDays(qint64 z)
{
    // Counting from 0000-03-01 puts the leap day at the end of the counted year. Day 0 becomes
    // 719468: era 4, day 135080 of that era, year 369 of it, day 306 of that year, hence
    // 1970-01-01.
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    // Leap days are taken out before dividing by 365. The last term matters only on the final day
    // of an era: for doe 146096 it gives 145999 / 365 = 399, where 146000 would start a year 400.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = yoe + era * 400;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const qint64 d = doy - (153 * mp + 2) / 5 + 1;
    const qint64 m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    return {m <= 2 ? y + 1 : y, static_cast<int>(m), static_cast<int>(d)};
}

using text::zeroPadded;

bool isLeapYear(qint64 year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}
} // namespace

namespace time {

qint64 daysFromCivil(qint64 year, qint64 month, qint64 day)
{
    // Months are carried into the year first: month 13 has index 12 and becomes January of the
    // next year, month 0 has index -1 and becomes December of the previous one.
    const qint64 monthIndex = sub(month, 1);
    year = add(year, floorDiv(monthIndex, 12));
    month = floorMod(monthIndex, 12) + 1;
    const qint64 y = month <= 2 ? sub(year, 1) : year;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 mp = month > 2 ? month - 3 : month + 9;
    // Days before the month in a year starting in March: 0 for March, 31 for April, 61 for May.
    const qint64 doy = (153 * mp + 2) / 5;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The day stays out of the era arithmetic and is added last, so any day number works: day 0
    // gives the day before the first of the month.
    return add(add(mul(era, 146097), doe - 719468), sub(day, 1));
}

int daysInMonth(qint64 year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table unchecked, so callers must make sure of 1..12 first.
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

qint64 wallClockMicros(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute,
                       qint64 second, qint64 millisecond, qint64 microsecond)
{
    const qint64 seconds = add(mul(add(mul(hour, 60), minute), 60), second);
    const qint64 timeOfDay
        = add(add(mul(seconds, kMicrosPerSecond), mul(millisecond, 1000)), microsecond);
    return add(mul(daysFromCivil(year, month, day), kMicrosPerDay), timeOfDay);
}

int offsetAt(const QTimeZone &zone, qint64 micros)
{
    // An invalid zone is read as UTC.
    if (!zone.isValid())
        return 0;
    return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(floorDiv(micros, 1000), Qt::UTC));
}

qint64 resolveWallClock(const QTimeZone &zone, qint64 wallMicros)
{
    // The offset is needed to find the instant, and the instant to find the offset, so the wall
    // time is first read as UTC and the guess then refined. With +1 h changing to +2 h at 01:00
    // UTC, the skipped 02:30 gives o1 = +2 h, o2 = +1 h and 01:30 UTC, which reads 03:30.
    const qint64 o1 = offsetAt(zone, wallMicros) * kMicrosPerSecond;
    const qint64 o2 = offsetAt(zone, wallMicros - o1) * kMicrosPerSecond;
    const qint64 candidate = wallMicros - o2;
    // West of UTC the same gap needs the first offset. With -5 h changing to -4 h at 07:00 UTC,
    // 02:30 gives o1 = -5 h and o2 = -4 h, but the candidate 06:30 UTC still has -5 h; using o1
    // gives 07:30 UTC, or 03:30, instead of moving back to 01:30.
    if (o1 < o2 && offsetAt(zone, candidate) * kMicrosPerSecond != o2)
        return wallMicros - o1;
    return candidate;
}

QString dateKey(qint64 year, int month, int day)
{
    return zeroPadded(year, 4) + QLatin1Char('-') + zeroPadded(month, 2) + QLatin1Char('-')
        + zeroPadded(day, 2);
}

QString dateKey(const QDate &date)
{
    return dateKey(date.year(), date.month(), date.day());
}

QString deviceTimestampText(const DateTime &instant)
{
    const DateTime local = instant.toLocal();
    QString text = dateKey(local.year(), local.month(), local.day()) + QLatin1Char(' ')
        + zeroPadded(local.hour(), 2) + QLatin1Char(':') + zeroPadded(local.minute(), 2)
        + QLatin1Char(':') + zeroPadded(local.second(), 2) + QLatin1Char('.')
        + zeroPadded(local.millisecond(), 3);
    if (local.microsecond() != 0)
        text += zeroPadded(local.microsecond(), 3);
    return text;
}

QString deviceDateTimeText(const DateTime &instant)
{
    const DateTime local = instant.toLocal();
    return zeroPadded(local.day(), 2) + QLatin1Char('/') + zeroPadded(local.month(), 2)
        + QLatin1Char('/') + zeroPadded(local.year(), 4) + QLatin1Char(' ')
        + zeroPadded(local.hour(), 2) + QLatin1Char(':') + zeroPadded(local.minute(), 2);
}

QString clockText(const QTime &time)
{
    return zeroPadded(time.hour(), 2) + QLatin1Char(':') + zeroPadded(time.minute(), 2);
}

} // namespace time

DateTime DateTime::fromMicrosecondsSinceEpoch(qint64 micros, bool utc)
{
    return {inRange(micros), utc};
}

DateTime DateTime::fromMillisecondsSinceEpoch(qint64 millis, bool utc)
{
    return {inRange(mul(millis, 1000)), utc};
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second,
                       int millisecond, int microsecond)
{
    return {inRange(time::wallClockMicros(year, month, day, hour, minute, second, millisecond,
                                          microsecond)),
            true};
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second,
                         int millisecond, int microsecond)
{
    // The wall clock is checked first: resolving it subtracts an offset of at most a day, which
    // cannot overflow from inside the range.
    const qint64 wall = inRange(
        time::wallClockMicros(year, month, day, hour, minute, second, millisecond, microsecond));
    // Checked again because the offset can push a wall time near the limit out of range.
    return {inRange(time::resolveWallClock(Clock::deviceTimeZone(), wall)), false};
}

DateTime DateTime::fromQDateTime(const QDateTime &value)
{
    // A QDateTime can be in UTC by its spec or by carrying the UTC time zone; both count.
    const bool utc = value.timeSpec() == Qt::UTC
        || (value.timeSpec() == Qt::TimeZone && value.timeZone() == QTimeZone::utc());
    return fromMillisecondsSinceEpoch(value.toMSecsSinceEpoch(), utc);
}

std::optional<DateTime> DateTime::parseIso8601(const QString &text)
{
    // \A and \z, not ^ and $: "$" also matches before a final newline.
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2}))"
                       R"((?:[ T]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?)"
                       R"(( ?[zZ]| ?([-+])([0-9]{2})(?::?([0-9]{2}))?)?)?\z)"));
    // The year group is greedy but gives digits back: in "20230115" six digits would leave no day,
    // so the match settles on 2023, 01 and 15.
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    const auto num = [&m](int group) { return m.captured(group).toLongLong(); };
    const qint64 year = num(1);
    const qint64 month = num(2);
    const qint64 day = num(3);
    const qint64 hour = m.capturedLength(4) ? num(4) : 0;
    const qint64 minute = m.capturedLength(5) ? num(5) : 0;
    const qint64 second = m.capturedLength(6) ? num(6) : 0;
    // The month is tested before daysInMonth is called, which relies on it.
    if (month < 1 || month > 12 || day < 1 || day > time::daysInMonth(year, int(month)))
        return std::nullopt;
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    qint64 fractionMicros = 0;
    if (m.capturedLength(7)) {
        // Digits past the sixth are below our resolution and are dropped.
        const QString digits = m.captured(7).left(6).leftJustified(6, QLatin1Char('0'));
        // Padding on the right scales the digits to microseconds: ".5" becomes 500000, not 5.
        fractionMicros = digits.toLongLong();
    }

    qint64 offsetMinutes = 0;
    // Group 9 is the sign of a numeric offset. "Z" fills only group 8 and leaves the offset at
    // zero.
    if (m.capturedLength(9)) {
        const qint64 oh = num(10);
        const qint64 om = m.capturedLength(11) ? num(11) : 0;
        if (om > 59 || oh * 60 + om > kMaxOffsetMinutes)
            return std::nullopt;
        offsetMinutes = (oh * 60 + om) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
    }

    // Six-digit years reach past the range: for a parser that is no value, not an error.
    try {
        const qint64 wall
            = time::wallClockMicros(year, month, day, hour, minute, second, 0, fractionMicros);
        // Group 8 is any zone mark. Without one the wall time must be in range before it is
        // resolved, since resolveWallClock subtracts offsets unchecked.
        if (!m.capturedLength(8))
            return DateTime(inRange(time::resolveWallClock(Clock::deviceTimeZone(), inRange(wall))),
                            false);
        // An offset ahead of UTC is taken off: 12:00+05:30 is 330 minutes ahead and gives 06:30
        // UTC. Only the resulting instant has to be in range, not the written wall time.
        return DateTime(inRange(sub(wall, offsetMinutes * 60 * kMicrosPerSecond)), true);
    } catch (const ArgumentError &) {
        return std::nullopt;
    }
}

DateTime DateTime::nowUtc()
{
    return Clock::nowUtc();
}

DateTime DateTime::nowLocal()
{
    return Clock::nowUtc().toLocal();
}

qint64 DateTime::millisecondsSinceEpoch() const noexcept
{
    return floorDiv(m_micros, 1000);
}

DateTime DateTime::addMicroseconds(qint64 micros) const
{
    return {inRange(add(m_micros, micros)), m_utc};
}

DateTime DateTime::addSeconds(qint64 seconds) const
{
    return addMicroseconds(mul(seconds, kMicrosPerSecond));
}

DateTime DateTime::addMinutes(qint64 minutes) const
{
    return addSeconds(mul(minutes, 60));
}

DateTime DateTime::addDays(qint64 days) const
{
    return addSeconds(mul(days, 86'400));
}

qint64 DateTime::microsecondsSince(const DateTime &other) const
{
    // Two values in range can lie up to 17.28e18 microseconds apart, beyond the 9.22e18 a qint64
    // holds, hence the checked subtraction.
    return sub(m_micros, other.m_micros);
}

qint64 DateTime::secondsSince(const DateTime &other) const
{
    // Truncates towards zero: a span of -1.5 s gives -1, whereas millisecondsSinceEpoch rounds
    // down.
    return microsecondsSince(other) / kMicrosPerSecond;
}

int DateTime::offsetFromUtcSeconds() const
{
    return m_utc ? 0 : time::offsetAt(Clock::deviceTimeZone(), m_micros);
}

DateTime::Fields DateTime::fields() const
{
    // The plain sum cannot overflow: the range ends at 8.64e18 and an offset adds far less than
    // the room left in a qint64.
    const qint64 wall = m_micros + qint64(offsetFromUtcSeconds()) * kMicrosPerSecond;
    const qint64 days = floorDiv(wall, kMicrosPerDay);
    // Rounding the day down keeps the rest between 0 and one day: -1 microsecond is day -1 with
    // 86,399,999,999 left, so 1969-12-31 23:59:59.999999.
    qint64 rest = wall - days * kMicrosPerDay;
    const Civil c = civilFromDays(days);
    Fields f{};
    f.year = static_cast<int>(c.year);
    f.month = c.month;
    f.day = c.day;
    f.hour = static_cast<int>(rest / (3600 * kMicrosPerSecond));
    rest %= 3600 * kMicrosPerSecond;
    f.minute = static_cast<int>(rest / (60 * kMicrosPerSecond));
    rest %= 60 * kMicrosPerSecond;
    f.second = static_cast<int>(rest / kMicrosPerSecond);
    rest %= kMicrosPerSecond;
    f.millisecond = static_cast<int>(rest / 1000);
    f.microsecond = static_cast<int>(rest % 1000);
    return f;
}

int DateTime::year() const
{
    return fields().year;
}
int DateTime::month() const
{
    return fields().month;
}
int DateTime::day() const
{
    return fields().day;
}
int DateTime::hour() const
{
    return fields().hour;
}
int DateTime::minute() const
{
    return fields().minute;
}
int DateTime::second() const
{
    return fields().second;
}
int DateTime::millisecond() const
{
    return fields().millisecond;
}
int DateTime::microsecond() const
{
    return fields().microsecond;
}

int DateTime::weekday() const
{
    const qint64 wall = m_micros + qint64(offsetFromUtcSeconds()) * kMicrosPerSecond;
    // Day 0 was a Thursday, so the shift by 3 gives 3 + 1 = 4; day -4 gives floorMod(-1, 7) + 1 =
    // 7, a Sunday.
    return static_cast<int>(floorMod(floorDiv(wall, kMicrosPerDay) + 3, 7)) + 1;
}

QDate DateTime::date() const
{
    const Fields f = fields();
    return {f.year, f.month, f.day};
}

QString DateTime::toIso8601String() const
{
    const Fields f = fields();
    QString year;
    // Years outside 0..9999 get a sign and six digits, a form parseIso8601 also reads: 12345
    // becomes "+012345" and -5 "-000005".
    if (f.year >= 0 && f.year <= 9999)
        year = zeroPadded(f.year, 4);
    else
        year = (f.year < 0 ? QStringLiteral("-") : QStringLiteral("+"))
            + zeroPadded(qAbs(f.year), 6);
    QString out = year + QLatin1Char('-') + zeroPadded(f.month, 2) + QLatin1Char('-')
        + zeroPadded(f.day, 2) + QLatin1Char('T') + zeroPadded(f.hour, 2) + QLatin1Char(':')
        + zeroPadded(f.minute, 2) + QLatin1Char(':') + zeroPadded(f.second, 2) + QLatin1Char('.')
        + zeroPadded(f.millisecond, 3);
    if (f.microsecond != 0)
        out += zeroPadded(f.microsecond, 3);
    // A local value carries no zone mark, so parsing the text resolves it again in the device
    // zone.
    if (m_utc)
        out += QLatin1Char('Z');
    return out;
}

QDateTime DateTime::toQDateTime() const
{
    // QDateTime holds milliseconds, so the microseconds below them are dropped, rounding down.
    if (m_utc)
        return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), Qt::UTC);
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), Clock::deviceTimeZone());
}

} // namespace platform
