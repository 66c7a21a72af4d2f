/*
 * Turns a driver's profile data into the short texts, counts and yes/no answers a profile view can
 * show. The week labels format totals already held in the overview struct, while the other
 * functions work only from their arguments and keep no state between calls. Dates pass through the
 * company clock before being split into day, month and year, so they follow the company's
 * calendar. Where there is nothing to show, a function returns either no value or a placeholder
 * text, so callers must handle both.
 */
#include "pages/driver/driver_profile_presentation.h"

#include <QRegularExpression>
#include <QStringList>
#include <cstdlib>

#include "attendance/shift_time_increment.h"
#include "checks/submitted_check_kind.h"

namespace {

// Only a count of exactly 1 takes the singular; zero takes the plural, as in "0 Shifts".
QString profileCountLabel(int count, const char *singular, const char *plural)
{
    if (count == 1)
        return QStringLiteral("1 ") + QString::fromUtf8(singular);
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(plural));
}

} // namespace

QString DriverProfileWeekOverview::shiftCountLabel() const
{
    return profileCountLabel(shiftCount, "Shift", "Shifts");
}

QString DriverProfileWeekOverview::workedHoursLabel() const
{
    const int snapped = ShiftTimeIncrement::snapDurationMinutes(workedMinutes);
    // The sign is split off first because the remainder of a negative number is negative too,
    // which would put a minus inside the minutes part. A snapped 125 gives "2h 05m" and -45 gives
    // "-45m".
    const QString sign = snapped < 0 ? QStringLiteral("-") : QString();
    const int minutes = std::abs(snapped);
    const int hours = minutes / 60;
    const QString rest = QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
    if (hours > 0)
        return QStringLiteral("%1%2h %3m").arg(sign).arg(hours).arg(rest);
    return QStringLiteral("%1%2m").arg(sign, rest);
}

QString DriverProfileWeekOverview::restDayLabel() const
{
    return profileCountLabel(restDays, "Rest day", "Rest days");
}

QString DriverProfileWeekOverview::plimSorraLabel() const
{
    return profileCountLabel(plimSorraCount, "Plimsorra", "Plimsorras");
}

std::optional<QString>
DriverProfilePresentation::membershipTenureLabel(const CompanyClock &clock,
                                                 const std::optional<platform::DateTime> &since)
{
    return membershipTenureLabelAt(clock, since, clock.nowLocal().instant());
}

std::optional<QString>
DriverProfilePresentation::membershipTenureLabelAt(const CompanyClock &clock,
                                                   const std::optional<platform::DateTime> &since,
                                                   const platform::DateTime &now)
{
    if (!since)
        return std::nullopt;
    // Both moments are cut to the start of their company day, so the time of day can't affect the
    // tenure. Joining today or in the future yields no label.
    const CompanyDateTime start = clock.startOfDay(*since);
    const CompanyDateTime today = clock.startOfDay(now);
    if (!today.isAfter(start))
        return std::nullopt;
    // Counts calendar months, then takes one off if this month's joining day hasn't been reached.
    // From 15 November 2023 to 10 February 2025 is 24 + 2 - 11 = 15, less 1 = 14, shown as "1
    // year, 2 months".
    int months = (today.year() - start.year()) * 12 + today.month() - start.month();
    if (today.day() < start.day())
        --months;
    months = std::max(months, 0);
    const int years = months / 12;
    const int rest = months % 12;
    const QString monthPart = profileCountLabel(rest, "month", "months");
    const QString yearPart = profileCountLabel(years, "year", "years");
    if (years == 0 && rest == 0)
        return QStringLiteral("Less than a month");
    if (years == 0)
        return monthPart;
    if (rest == 0)
        return yearPart;
    return yearPart + QStringLiteral(", ") + monthPart;
}

QString
DriverProfilePresentation::memberSinceDateLabel(const CompanyClock &clock,
                                                const std::optional<platform::DateTime> &since)
{
    if (!since)
        return QStringLiteral("—");
    static const char *const kMonths[]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const CompanyDateTime local = clock.toLocal(*since);
    return QStringLiteral("%1 %2 %3")
        .arg(local.day())
        .arg(QString::fromLatin1(kMonths[local.month() - 1]))
        .arg(local.year());
}

std::optional<QString> DriverProfilePresentation::driverIdLabel(const AppUser &user)
{
    // An id made only of spaces counts as missing.
    const QString id = user.employeeId.value_or(QString()).trimmed();
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

bool DriverProfilePresentation::showVerifiedDriverBadge(
    const QList<DriverComplianceRecord> &records)
{
    int kept = 0;
    for (const DriverComplianceRecord &record : records) {
        // Archived records are skipped, so an old one can't cost the driver the badge.
        if (record.archivedAt || record.status == ComplianceRecordStatus::archived)
            continue;
        ++kept;
        if (record.status != ComplianceRecordStatus::valid || !record.verifiedAt)
            return false;
    }
    // With no records, or only archived ones, nothing has been verified and the badge stays
    // hidden.
    return kept > 0;
}

int DriverProfilePresentation::plimSorrasThisWeek(const QList<WalkaroundCheck> &checks,
                                                  const platform::DateTime &weekEnd,
                                                  const platform::DateTime &weekStart)
{
    int count = 0;
    for (const WalkaroundCheck &check : checks) {
        // A fuel or tread reading saved on its own is no Plimsorra: the office's Plimsorra list
        // leaves it out, and so does this count.
        if (check.status == WalkaroundCheckStatus::draft
            || SubmittedCheckKindX::of(check) != SubmittedCheckKind::plimsorra)
            continue;
        // A check without a submission time is placed by when it was started.
        const platform::DateTime moment = check.submittedAt.value_or(check.startedAt);
        // The week includes its start but not its end, so a check exactly on the boundary isn't
        // counted in two adjoining weeks.
        if (!moment.isBefore(weekStart) && moment.isBefore(weekEnd))
            ++count;
    }
    return count;
}

// Takes the first and last words and ignores those between: "Anna Maria Lee" gives "AL", a single
// word gives one letter and a blank name "?".
QString DriverProfileFormatters::initials(const QString &name)
{
    const QStringList parts
        = name.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QStringLiteral("?");
    if (parts.size() == 1)
        return parts.first().left(1).toUpper();
    return (parts.first().left(1) + parts.last().left(1)).toUpper();
}
