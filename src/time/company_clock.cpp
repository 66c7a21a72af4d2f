/*
 * Reads instants as a company's wall clock and turns wall-clock fields back into instants. The
 * zone names and the zones built from them are shared by the whole process behind one mutex, and
 * are loaded by start-up or by the first look-up. forTimezone picks a zone from them; the clock it
 * returns carries its own label and zone and needs the shared data no more. Day and week
 * arithmetic goes from instant to local fields, changes the fields and resolves them again, while
 * the format methods stop at the local fields.
 */
#include "time/company_clock.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include "platform/diagnostics/soft_assert.h"
#include "platform/errors/errors.h"
#include "platform/text/padding.h"
#include "platform/time/clock.h"

namespace {

const QString kFallbackZone = QStringLiteral("Europe/London");

// What the look-ups share. Everything beside the mutex is read and written only while it is held.
struct Database
{
    QMutex mutex;
    bool loaded = false;
    // Whether a load was tried: look-ups try once on their own (for contexts that skip start-up),
    // never again after a failure, so a broken database is not re-read on every paint.
    bool attempted = false;
    QSet<QByteArray> names;
    // Zones already built, by name. Only names found in the set above get in, so arbitrary input
    // cannot make it grow.
    QHash<QByteArray, QTimeZone> zones;
    std::function<QSet<QByteArray>()> source;
};

Database &database()
{
    // Built by the first caller; C++ guarantees this happens once even when several threads arrive
    // together, so the mutex exists before it is locked.
    static Database db;
    return db;
}

QString zoneInfoDir()
{
    const QByteArray dir = qgetenv("TZDIR");
    return dir.isEmpty() ? QStringLiteral("/usr/share/zoneinfo") : QString::fromLocal8Bit(dir);
}

// Every zone and link name of the database. QTimeZone alone cannot answer this: its list of
// available ids leaves out the links (US/Eastern, Europe/Kiev), and its constructor accepts
// things that are no zone names at all (POSIX rules, offsets such as UTC+05:00, paths).
QSet<QByteArray> readZoneNames()
{
    QSet<QByteArray> names;
    const QList<QByteArray> available = QTimeZone::availableTimeZoneIds();
    for (const QByteArray &id : available) {
        // Qt lists its own fixed-offset ids beside the database's.
        if (!id.startsWith("UTC+") && !id.startsWith("UTC-"))
            names.insert(id);
    }
    // This file supplies the link names. When it cannot be opened, the ids Qt listed still stand.
    QFile zi(zoneInfoDir() + QStringLiteral("/tzdata.zi"));
    if (zi.open(QIODevice::ReadOnly)) {
        while (!zi.atEnd()) {
            const QByteArray line = zi.readLine().trimmed();
            // "Z <name> ..." declares a zone, "L <target> <name>" a link to one.
            const QList<QByteArray> parts = line.simplified().split(' ');
            // "L America/New_York US/Eastern" splits into three parts and adds US/Eastern. Rule
            // and continuation lines start with neither letter and are skipped.
            if (parts.size() >= 2 && parts.at(0) == "Z")
                names.insert(parts.at(1));
            else if (parts.size() >= 3 && parts.at(0) == "L")
                names.insert(parts.at(2));
        }
    }
    return names;
}

// These ids never reach the database, so UTC works without one. "utc" passes, but "Etc/UTC" must
// be written exactly so.
bool isUtcId(const QString &id)
{
    return id.toUpper() == QLatin1String("UTC") || id == QLatin1String("Etc/UTC");
}

// Loads the database under the held lock; the message of the failure, or empty on success.
QString loadLocked(Database &db)
{
    // Set before reading, so that a failed load counts as tried too.
    db.attempted = true;
    QSet<QByteArray> names = db.source ? db.source() : readZoneNames();
    // Checked before anything is stored, so a failure leaves the names and zones untouched. The
    // fallback must be both listed and buildable, because forTimezone relies on it for unknown
    // ids.
    if (!names.contains(kFallbackZone.toUtf8()) || !QTimeZone(kFallbackZone.toUtf8()).isValid())
        return QStringLiteral("The time zone database could not be loaded from %1.")
            .arg(zoneInfoDir());
    db.names = std::move(names);
    // Zones cached under an earlier set of names must not outlive it.
    db.zones.clear();
    db.loaded = true;
    return {};
}

// The database's zone of that exact name, or an invalid zone (also when there is no database).
QTimeZone lookUp(const QString &id)
{
    Database &db = database();
    const QByteArray key = id.toUtf8();
    QMutexLocker lock(&db.mutex);
    if (!db.loaded && !db.attempted)
        loadLocked(db);
    // The name is tested before a QTimeZone is built, since the constructor would accept text such
    // as "UTC+05:00". After a failed load the set is empty and every id ends here.
    if (!db.names.contains(key))
        return {};
    auto it = db.zones.constFind(key);
    if (it == db.zones.constEnd())
        it = db.zones.insert(key, QTimeZone(key));
    // The copy is made while the lock is still held; afterwards another thread's insert could move
    // the entry.
    return *it;
}

const char *const kWeekdayShort[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char *const kWeekdayLong[]
    = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char *const kMonthShort[]
    = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString two(int value)
{
    return platform::text::zeroPadded(value, 2);
}

} // namespace

void CompanyClock::ensureInitialized()
{
    Database &db = database();
    QMutexLocker lock(&db.mutex);
    // Asks whether a load succeeded, not whether one was tried, so an earlier failed look-up does
    // not stop start-up from trying again.
    if (db.loaded)
        return;
    // loadLocked leaves locking to its caller: a QMutex is not recursive, and taking it twice on
    // one thread would deadlock.
    const QString failure = loadLocked(db);
    if (!failure.isEmpty())
        throw platform::StateError(failure);
}

void CompanyClock::resetForTests(std::function<QSet<QByteArray>()> zoneNames)
{
    Database &db = database();
    QMutexLocker lock(&db.mutex);
    // With both flags down the next look-up loads again, from the new source. Clocks built earlier
    // keep their zone.
    db.loaded = false;
    db.attempted = false;
    db.names.clear();
    db.zones.clear();
    db.source = std::move(zoneNames);
}

QString CompanyClock::normalizedZoneId(const QString &id)
{
    return id.trimmed();
}

bool CompanyClock::hasZone(const QString &id)
{
    return lookUp(normalizedZoneId(id)).isValid();
}

CompanyClock CompanyClock::forTimezone(const std::optional<QString> &id)
{
    const QString given = id ? normalizedZoneId(*id) : QString();
    // An id of blanks only is empty after trimming and counts as absent.
    const QString wanted = given.isEmpty() ? kFallbackZone : given;
    if (isUtcId(wanted))
        return {QStringLiteral("UTC"), QTimeZone::utc()};
    QTimeZone zone = lookUp(wanted);
    if (!zone.isValid())
        zone = lookUp(kFallbackZone);
    // The fallback zone is part of every database that loads, so this is a database that did
    // not: start-up reports that; here the clock keeps working on UTC.
    if (!PLIM_SOFT_ASSERT(zone.isValid()))
        return {QStringLiteral("UTC"), QTimeZone::utc()};
    // The label is taken from the zone, not from the id asked for, so an unknown id shows
    // Europe/London, the zone its times are really in.
    return {QString::fromUtf8(zone.id()), zone};
}

CompanyClock::CompanyClock(QString label, QTimeZone zone)
    : m_label(std::move(label))
    , m_zone(std::move(zone))
{ }

CompanyDateTime CompanyClock::fromLocalFields(int year, int month, int day, int hour, int minute,
                                              int second, int millisecond, int microsecond) const
{
    // The fields are first counted as if they were UTC, which lets out-of-range ones carry over,
    // and only then placed in the zone. For London, 1 July 2025 09:00 becomes the instant 08:00
    // UTC.
    const qint64 wall = platform::time::wallClockMicros(year, month, day, hour, minute, second,
                                                        millisecond, microsecond);
    const qint64 instant = platform::time::resolveWallClock(m_zone, wall);
    return {platform::DateTime::fromMicrosecondsSinceEpoch(instant, true), m_zone};
}

CompanyDateTime CompanyClock::nowLocal() const
{
    return toLocal(platform::Clock::nowUtc());
}

CompanyDateTime CompanyClock::toLocal(Instant value) const
{
    return {value.utc(), m_zone};
}

CompanyDateTime CompanyClock::startOfDay(Instant value) const
{
    const CompanyDateTime local = toLocal(value);
    // Midnight is resolved afresh instead of subtracting the hours shown: in London on 30 March
    // 2025, 12:00 is only 11 hours after midnight.
    return fromLocalFields(local.year(), local.month(), local.day());
}

CompanyDateTime CompanyClock::addCalendarDays(Instant value, int days) const
{
    const CompanyDateTime t = toLocal(value);
    // The day may leave its month: 30 March plus 3 is day 33, which carries to 2 April. In London,
    // 29 March 2025 09:00 plus 1 day is 09:00 again, 23 hours later.
    return fromLocalFields(t.year(), t.month(), t.day() + days, t.hour(), t.minute(), t.second(),
                           t.millisecond(), t.microsecond());
}

CompanyDateTime CompanyClock::mondayOfWeek(Instant value) const
{
    const CompanyDateTime start = startOfDay(value);
    // Weekdays run from 1 to 7, so Wednesday 5 March 2025 moves by 1 - 3 = -2 days to 3 March, a
    // Sunday by -6 and a Monday by 0.
    return addCalendarDays(start, 1 - start.weekday());
}

CompanyDateTime CompanyClock::combineLocal(const QDate &date, int hour, int minute) const
{
    return fromLocalFields(date.year(), date.month(), date.day(), hour, minute);
}

CompanyDateTime CompanyClock::combineLocal(const platform::DateTime &date, int hour,
                                           int minute) const
{
    // A UTC value of 1 July 23:30 gives 1 July here, although toLocal would put it on 2 July in
    // London.
    return fromLocalFields(date.year(), date.month(), date.day(), hour, minute);
}

CompanyDateTime CompanyClock::combineLocal(const CompanyDateTime &date, int hour, int minute) const
{
    return fromLocalFields(date.year(), date.month(), date.day(), hour, minute);
}

bool CompanyClock::isSameLocalDay(Instant a, Instant b) const
{
    // Both are read in this clock's zone: in a London summer, 22:30 and 23:30 UTC on one date fall
    // on different days.
    return toLocal(a).date() == toLocal(b).date();
}

bool CompanyClock::isToday(Instant value) const
{
    return isSameLocalDay(value, nowLocal());
}

QString CompanyClock::dateKey(Instant value) const
{
    const CompanyDateTime t = toLocal(value);
    return platform::time::dateKey(t.year(), t.month(), t.day());
}

QString CompanyClock::formatDate(Instant value) const
{
    const CompanyDateTime t = toLocal(value);
    return two(t.day()) + QLatin1Char('/') + two(t.month()) + QLatin1Char('/')
        + QString::number(t.year());
}

QString CompanyClock::formatTime(Instant value) const
{
    const CompanyDateTime t = toLocal(value);
    return two(t.hour()) + QLatin1Char(':') + two(t.minute());
}

QString CompanyClock::formatDateTime(Instant value) const
{
    return formatDate(value) + QLatin1Char(' ') + formatTime(value);
}

QString CompanyClock::formatDayLabel(Instant value) const
{
    const CompanyDateTime t = toLocal(value);
    // Weekday and month count from 1, the tables from 0. The names are fixed English, whatever the
    // device's locale.
    return QLatin1String(kWeekdayShort[t.weekday() - 1]) + QLatin1Char(' ')
        + QString::number(t.day()) + QLatin1Char(' ') + QLatin1String(kMonthShort[t.month() - 1]);
}

QString CompanyClock::formatWeekLabel(Instant value) const
{
    const CompanyDateTime t = toLocal(value);
    // Names the day it is given and does not move back to Monday; a caller that wants the week's
    // start passes mondayOfWeek.
    return QStringLiteral("Week of ") + QString::number(t.day()) + QLatin1Char(' ')
        + QLatin1String(kMonthShort[t.month() - 1]) + QLatin1Char(' ') + QString::number(t.year());
}

QString CompanyClock::weekdayLong(Instant value) const
{
    return QLatin1String(kWeekdayLong[toLocal(value).weekday() - 1]);
}
