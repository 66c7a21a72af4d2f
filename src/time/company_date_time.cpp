/*
 * Works out the wall clock once, at construction, by shifting the instant by the zone's offset at
 * that moment.
 */
#include "time/company_date_time.h"

#include "platform/text/padding.h"

using platform::text::zeroPadded;

// m_wall is computed from m_offsetSeconds, so the offset must stay declared before it.
CompanyDateTime::CompanyDateTime(const platform::DateTime &instant, const QTimeZone &zone)
    : m_instant(instant.toUtc())
    , m_zone(zone)
    , m_offsetSeconds(platform::time::offsetAt(zone, instant.microsecondsSinceEpoch()))
    , m_wall(platform::DateTime::fromMicrosecondsSinceEpoch(
          instant.microsecondsSinceEpoch() + qint64(m_offsetSeconds) * 1'000'000, true))
{ }

QString CompanyDateTime::toIso8601String() const
{
    QString text = m_wall.toIso8601String();
    text.chop(1); // the wall clock's "Z"
    // The sign is written separately: -12600 seconds gives 210 minutes, hence "-03:30".
    const int offsetMinutes = qAbs(m_offsetSeconds) / 60;
    return text + (m_offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + zeroPadded(offsetMinutes / 60, 2) + QLatin1Char(':') + zeroPadded(offsetMinutes % 60, 2);
}
