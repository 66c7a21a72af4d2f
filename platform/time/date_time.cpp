#include "platform/time/date_time.h"

#include <QRegularExpression>

#include "platform/time/clock.h"

namespace platform {

namespace {
constexpr qint64 kMicrosPerSecond = 1'000'000;
constexpr qint64 kMicrosPerDay = 86'400 * kMicrosPerSecond;

constexpr qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

constexpr qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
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
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = yoe + era * 400;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const qint64 d = doy - (153 * mp + 2) / 5 + 1;
    const qint64 m = mp < 10 ? mp + 3 : mp - 9;
    return {m <= 2 ? y + 1 : y, static_cast<int>(m), static_cast<int>(d)};
}

QString pad(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}
} // namespace

namespace time {

qint64 daysFromCivil(qint64 year, qint64 month, qint64 day)
{
    year += floorDiv(month - 1, 12);
    month = floorMod(month - 1, 12) + 1;
    const qint64 y = month <= 2 ? year - 1 : year;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 mp = month > 2 ? month - 3 : month + 9;
    const qint64 doy = (153 * mp + 2) / 5;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + (day - 1);
}

qint64 wallClockMicros(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute,
                       qint64 second, qint64 millisecond, qint64 microsecond)
{
    return daysFromCivil(year, month, day) * kMicrosPerDay
        + ((hour * 60 + minute) * 60 + second) * kMicrosPerSecond + millisecond * 1000
        + microsecond;
}

int offsetAt(const QTimeZone &zone, qint64 micros)
{
    if (!zone.isValid())
        return 0;
    return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(floorDiv(micros, 1000), Qt::UTC));
}

qint64 resolveWallClock(const QTimeZone &zone, qint64 wallMicros)
{
    const qint64 o1 = offsetAt(zone, wallMicros) * kMicrosPerSecond;
    const qint64 o2 = offsetAt(zone, wallMicros - o1) * kMicrosPerSecond;
    const qint64 candidate = wallMicros - o2;
    if (o1 < o2 && offsetAt(zone, candidate) * kMicrosPerSecond != o2)
        return wallMicros - o1;
    return candidate;
}

} // namespace time

DateTime DateTime::fromMicrosecondsSinceEpoch(qint64 micros, bool utc)
{
    return {micros, utc};
}

DateTime DateTime::fromMillisecondsSinceEpoch(qint64 millis, bool utc)
{
    return {millis * 1000, utc};
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second,
                       int millisecond, int microsecond)
{
    return {time::wallClockMicros(year, month, day, hour, minute, second, millisecond, microsecond),
            true};
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second,
                         int millisecond, int microsecond)
{
    const qint64 wall
        = time::wallClockMicros(year, month, day, hour, minute, second, millisecond, microsecond);
    return {time::resolveWallClock(Clock::deviceTimeZone(), wall), false};
}

DateTime DateTime::fromQDateTime(const QDateTime &value)
{
    const bool utc = value.timeSpec() == Qt::UTC
        || (value.timeSpec() == Qt::TimeZone && value.timeZone() == QTimeZone::utc());
    return {value.toMSecsSinceEpoch() * 1000, utc};
}

std::optional<DateTime> DateTime::parseIso8601(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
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
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 24 || minute > 59 || second > 59)
        return std::nullopt;
    if (hour == 24 && (minute != 0 || second != 0))
        return std::nullopt;

    qint64 fractionMicros = 0;
    if (m.capturedLength(7)) {
        // Digits past the sixth are below our resolution and are dropped.
        const QString digits = m.captured(7).left(6).leftJustified(6, QLatin1Char('0'));
        fractionMicros = digits.toLongLong();
    }

    const qint64 wall
        = time::wallClockMicros(year, month, day, hour, minute, second, 0, 0) + fractionMicros;
    if (!m.capturedLength(8))
        return DateTime(time::resolveWallClock(Clock::deviceTimeZone(), wall), false);

    qint64 offsetMinutes = 0;
    if (m.capturedLength(9)) {
        const qint64 oh = num(10);
        const qint64 om = m.capturedLength(11) ? num(11) : 0;
        if (om > 59)
            return std::nullopt;
        offsetMinutes = (oh * 60 + om) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    return DateTime(wall - offsetMinutes * 60 * kMicrosPerSecond, true);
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

qint64 DateTime::secondsSince(const DateTime &other) const
{
    return (m_micros - other.m_micros) / kMicrosPerSecond;
}

int DateTime::offsetFromUtcSeconds() const
{
    return m_utc ? 0 : time::offsetAt(Clock::deviceTimeZone(), m_micros);
}

DateTime::Fields DateTime::fields() const
{
    const qint64 wall = m_micros + qint64(offsetFromUtcSeconds()) * kMicrosPerSecond;
    const qint64 days = floorDiv(wall, kMicrosPerDay);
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
    if (f.year >= 0 && f.year <= 9999)
        year = pad(f.year, 4);
    else
        year = (f.year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + pad(qAbs(f.year), 6);
    QString out = year + QLatin1Char('-') + pad(f.month, 2) + QLatin1Char('-') + pad(f.day, 2)
        + QLatin1Char('T') + pad(f.hour, 2) + QLatin1Char(':') + pad(f.minute, 2) + QLatin1Char(':')
        + pad(f.second, 2) + QLatin1Char('.') + pad(f.millisecond, 3);
    if (f.microsecond != 0)
        out += pad(f.microsecond, 3);
    if (m_utc)
        out += QLatin1Char('Z');
    return out;
}

QDateTime DateTime::toQDateTime() const
{
    if (m_utc)
        return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), Qt::UTC);
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), Clock::deviceTimeZone());
}

} // namespace platform
