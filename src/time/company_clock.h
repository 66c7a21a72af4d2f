#pragma once

#include <QByteArray>
#include <QDate>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <optional>

#include "platform/time/date_time.h"
#include "time/company_date_time.h"

struct Company;

// The company's wall clock: every company day, rota week and shown date or time goes through
// one of these, never through the device's zone. Instants stay UTC everywhere else; the clock
// only interprets them. A cheap immutable value.
class CompanyClock
{
public:
    // Any time value, of which only the instant it denotes is used.
    class Instant
    {
    public:
        Instant(const platform::DateTime &value)
            : m_utc(value.toUtc())
        { }
        Instant(const CompanyDateTime &value)
            : m_utc(value.instant())
        { }
        const platform::DateTime &utc() const { return m_utc; }

    private:
        platform::DateTime m_utc;
    };

    // Loads the system time-zone database once per process. Start-up calls it and fails there:
    // it throws StateError when the database cannot be read, and the next call tries again.
    // Nothing else throws for want of the database: clocks are built in paint handlers and slots.
    static void ensureInitialized();
    // Whether the database holds a zone (or link) of exactly this name (after normalizedZoneId).
    // False, never a failure, when the database could not be loaded.
    static bool hasZone(const QString &id);
    // A zone id as stored or typed, in the one form every look-up uses: surrounding blanks
    // removed (a company saved as " Europe/Paris" keeps Paris time).
    static QString normalizedZoneId(const QString &id);

    // Absent, empty or unknown ids give Europe/London; "UTC" in any case and "Etc/UTC" give UTC.
    // Never throws: without a loaded database (start-up has already failed, or will) the clock
    // runs on UTC, and the broken invariant is soft-asserted.
    static CompanyClock forTimezone(const std::optional<QString> &id = std::nullopt);
    // The clock of the company's zone; no company gives Europe/London.
    static CompanyClock forCompany(const Company *company);
    static CompanyClock forCompany(const std::optional<Company> &company);

    // Shown to users to name the zone: "UTC" for the UTC ids, else the zone actually used.
    const QString &zoneLabel() const { return m_label; }
    const QTimeZone &zone() const { return m_zone; }

    CompanyDateTime nowLocal() const;
    CompanyDateTime toLocal(Instant value) const;
    CompanyDateTime startOfDay(Instant value) const;
    // The same wall-clock time that many calendar days later (not a multiple of 24 hours
    // across a daylight-saving change).
    CompanyDateTime addCalendarDays(Instant value, int days) const;
    CompanyDateTime mondayOfWeek(Instant value) const;
    // The date is read by its own fields (no zone conversion), at hour:minute:00.
    CompanyDateTime combineLocal(const QDate &date, int hour, int minute) const;
    CompanyDateTime combineLocal(const platform::DateTime &date, int hour, int minute) const;
    CompanyDateTime combineLocal(const CompanyDateTime &date, int hour, int minute) const;
    bool isSameLocalDay(Instant a, Instant b) const;
    bool isToday(Instant value) const;

    QString dateKey(Instant value) const; // 2025-03-05
    QString formatDate(Instant value) const; // 05/03/2025
    QString formatTime(Instant value) const; // 09:05
    QString formatDateTime(Instant value) const; // 05/03/2025 09:05
    QString formatDayLabel(Instant value) const; // Wed 5 Mar
    QString formatWeekLabel(Instant value) const; // Week of 5 Mar 2025
    QString weekdayLong(Instant value) const; // Wednesday

    // Tests only: forget the loaded database and read zone names from the given source from now
    // on (none: the system database again).
    static void resetForTests(std::function<QSet<QByteArray>()> zoneNames = {});

    bool operator==(const CompanyClock &other) const
    {
        return m_label == other.m_label && m_zone == other.m_zone;
    }

private:
    CompanyClock(QString label, QTimeZone zone);
    // Wall-clock fields (normalised by calendar arithmetic) resolved in the zone.
    CompanyDateTime fromLocalFields(int year, int month, int day, int hour = 0, int minute = 0,
                                    int second = 0, int millisecond = 0, int microsecond = 0) const;

    QString m_label;
    QTimeZone m_zone;
};
