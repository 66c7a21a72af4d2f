/*
 * Turns availability requests, holiday allowances and list filters into day counts, date limits
 * and English texts. The functions keep no state and take the current time as an argument, so they
 * can be called in any order. Dates are read in three ways: in the value's own zone for counting,
 * in UTC for all-day periods and notice, and in the device's zone for other shown dates; mixing
 * them up can move a result by a day. Holiday amounts become text through formatDayCount().
 */
#include "availability/driver_availability_presentation.h"

#include <cmath>

#include "comms/driver_announcements_presentation.h"

namespace {

using platform::DateTime;

constexpr qint64 kSecondsPerDay = 86'400;

QString availabilityTwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString availabilityDateText(const QDate &date)
{
    return availabilityTwoDigits(date.day()) + QLatin1Char('/')
        + availabilityTwoDigits(date.month()) + QLatin1Char('/') + QString::number(date.year());
}

// Rounds half away from zero at the given number of decimals. The nudge keeps a value such as
// 0.15, stored a hair below its decimal, on the side its decimal text puts it.
double availabilityRounded(double value, double scale)
{
    const double scaled = value * scale;
    // The nudge takes the sign of the value, so negative amounts are also pushed away from zero,
    // matching the direction in which std::round settles halves.
    return std::round(scaled + std::copysign(1e-9, scaled)) / scale;
}

} // namespace

int DriverAvailabilityPresentation::inclusiveDayCount(const DateTime &start, const DateTime &end)
{
    // daysTo() is 0 for two times on one date, so the 1 added makes that a single day; the 3rd to
    // the 5th gives 2 + 1 = 3. An end dated before the start gives zero or less.
    return int(start.date().daysTo(end.date())) + 1;
}

double DriverAvailabilityPresentation::requestDayCount(bool allDay, const DateTime &start,
                                                       const DateTime &end)
{
    if (allDay)
        return double(inclusiveDayCount(start, end));
    // Integer division drops leftover seconds. From 09:00 to 13:00 is 240 minutes, or 4 hours,
    // which is 0.5 of an eight-hour day; 20 minutes is 0.0416…, kept as 0.04.
    const qint64 minutes = end.secondsSince(start) / 60;
    return availabilityRounded(double(minutes) / 60.0 / 8.0, 100.0);
}

QString DriverAvailabilityPresentation::formatDayCount(double days)
{
    if (days == std::floor(days))
        return QString::number(qint64(days));
    const double rounded = availabilityRounded(days, 10.0);
    // Rounding can itself produce a whole number, so the test is repeated; without it 2.96 would
    // print as "3.0".
    if (rounded == std::floor(rounded))
        return QString::number(qint64(rounded));
    return QString::number(rounded, 'f', 1);
}

QString DriverAvailabilityPresentation::dayLabel(double days)
{
    const QString text = formatDayCount(days);
    // The singular is chosen by the shown text, not the number, so 0.96 and 1.04, which both
    // display as 1, also read "1 day".
    return text == QLatin1String("1") ? QStringLiteral("1 day") : text + QStringLiteral(" days");
}

QString DriverAvailabilityPresentation::formatDate(const DateTime &value)
{
    return availabilityDateText(value.toLocal().date());
}

bool DriverAvailabilityPresentation::isSameDay(const DateTime &a, const DateTime &b)
{
    return a.date() == b.date();
}

QString DriverAvailabilityPresentation::formatDateRange(const DateTime &start, const DateTime &end)
{
    // The comparison uses the dates in the values' own zones while formatDate() converts to the
    // device's zone, so the two are sure to agree only for device-local values.
    if (isSameDay(start, end))
        return formatDate(start);
    return formatDate(start) + QStringLiteral(" – ") + formatDate(end);
}

QDate DriverAvailabilityPresentation::shownDate(const DateTime &value, bool allDay)
{
    // An all-day value must not be converted to local time: at UTC+2 its end of 23:59:59 UTC is
    // 01:59:59 on the following day, which would add a day to the shown range.
    return allDay ? value.toUtc().date() : value.toLocal().date();
}

QString DriverAvailabilityPresentation::dateRange(const DriverAvailabilityRequest &request)
{
    const QString start = availabilityDateText(shownDate(request.startAt, request.allDay));
    const QString end = availabilityDateText(shownDate(request.endAt, request.allDay));
    return start == end ? start : start + QStringLiteral(" – ") + end;
}

QString DriverAvailabilityPresentation::monthYear(const DateTime &month)
{
    static const char *const names[]
        = {"January", "February", "March",     "April",   "May",      "June",
           "July",    "August",   "September", "October", "November", "December"};
    // Months count from 1 and the array from 0. The names are fixed English ones and do not follow
    // the device's locale.
    return QString::fromLatin1(names[month.month() - 1]) + QLatin1Char(' ')
        + QString::number(month.year());
}

QString DriverAvailabilityPresentation::statusLabel(AvailabilityRequestStatus status)
{
    using Status = AvailabilityRequestStatus;
    // There is no default label, so a compiler that checks enum switches can point out a status
    // added without a text. The return after the switch only serves values outside the enum.
    switch (status) {
    case Status::draft:
        return QStringLiteral("Draft");
    case Status::submitted:
        return QStringLiteral("Pending");
    case Status::approved:
        return QStringLiteral("Approved");
    case Status::rejected:
        return QStringLiteral("Rejected");
    case Status::cancelled:
        return QStringLiteral("Cancelled");
    case Status::recordedByOffice:
        return QStringLiteral("Recorded by office");
    case Status::completed:
        return QStringLiteral("Completed");
    case Status::archived:
        return QStringLiteral("Archived");
    }
    return QStringLiteral("Draft");
}

QString DriverAvailabilityPresentation::requestMeta(const DriverAvailabilityRequest &request)
{
    QString meta = dateRange(request) + QStringLiteral(" · ") + statusLabel(request.status);
    // A missing response and one of nothing but whitespace are treated alike: neither adds a
    // second line.
    const QString response = request.officeResponse.value_or(QString()).trimmed();
    if (!response.isEmpty())
        meta += QLatin1Char('\n') + response;
    return meta;
}

DateTime DriverAvailabilityPresentation::allDayStart(const DateTime &date)
{
    // The year, month and day are copied as they stand, not converted, so 5 March picked on the
    // device becomes 5 March 00:00:00 UTC whatever its offset. shownDate() relies on this to give
    // the picked date back.
    return DateTime::utc(date.year(), date.month(), date.day());
}

DateTime DriverAvailabilityPresentation::allDayEnd(const DateTime &date)
{
    // Stays on the picked UTC date, so a one-day period starts and ends on the same date and
    // counts as 1 day.
    return DateTime::utc(date.year(), date.month(), date.day(), 23, 59, 59);
}

DateTime DriverAvailabilityPresentation::combineLocal(const DateTime &date, int hour, int minute)
{
    // The hour and minute are wall-clock time on the device and are converted only once combined:
    // 09:30 at UTC+1 becomes 08:30 UTC.
    return DateTime::local(date.year(), date.month(), date.day(), hour, minute).toUtc();
}

DateTime DriverAvailabilityPresentation::utcDateOnly(const DateTime &value)
{
    // Conversion has to come before the date is taken, since 22:00 at UTC-5 already belongs to the
    // next UTC date.
    const DateTime utc = value.toUtc();
    return DateTime::utc(utc.year(), utc.month(), utc.day());
}

int DriverAvailabilityPresentation::calendarDaysUntil(const DateTime &from, const DateTime &to)
{
    // Both operands are UTC midnights, so the difference is a whole multiple of 86,400 and the
    // division loses nothing. Time of day does not count: 23:00 UTC to 01:00 UTC the next day is
    // 1. The result is negative when the target date is earlier.
    return int(utcDateOnly(to).secondsSince(utcDateOnly(from)) / kSecondsPerDay);
}

DateTime DriverAvailabilityPresentation::localDate(const DateTime &value)
{
    const DateTime local = value.toLocal();
    return DateTime::local(local.year(), local.month(), local.day());
}

namespace {

// The one gate for the earliest date, the hint and the validation, so that they agree on when
// notice matters. Zero or negative notice switches it off, as does a sickness type; with no type
// given, the notice still applies.
bool availabilityNoticeApplies(int minimumNoticeDays, const std::optional<AvailabilityType> &type)
{
    return minimumNoticeDays > 0 && !(type && type->countsAsSickness);
}

} // namespace

DateTime
DriverAvailabilityPresentation::earliestSelectableDate(int minimumNoticeDays, const DateTime &now,
                                                       const std::optional<AvailabilityType> &type)
{
    if (!availabilityNoticeApplies(minimumNoticeDays, type))
        return localDate(now);
    // The notice counts from today's UTC date, as the check on saving does.
    const DateTime first = utcDateOnly(now).addDays(minimumNoticeDays);
    // The UTC date's numbers are reused as a local date instead of converting the instant, which
    // west of UTC would slip back a day. With 3 days' notice on 2 June UTC, the result is local
    // midnight on 5 June.
    return DateTime::local(first.year(), first.month(), first.day());
}

std::optional<QString>
DriverAvailabilityPresentation::noticeHint(int minimumNoticeDays,
                                           const std::optional<AvailabilityType> &type)
{
    if (!availabilityNoticeApplies(minimumNoticeDays, type))
        return std::nullopt;
    if (minimumNoticeDays == 1)
        return QStringLiteral("This request needs 1 day's notice.");
    return QStringLiteral("This request needs %1 days' notice.").arg(minimumNoticeDays);
}

std::optional<QString>
DriverAvailabilityPresentation::noticeValidation(int minimumNoticeDays, const DateTime &now,
                                                 const DateTime &start,
                                                 const std::optional<AvailabilityType> &type)
{
    // An empty result means the start is acceptable, and the limit itself passes: with 3 days'
    // notice on 2 June, a start on 5 June gives 3 and is accepted, while 4 June gives 2 and is
    // refused.
    if (!availabilityNoticeApplies(minimumNoticeDays, type)
        || calendarDaysUntil(now, start) >= minimumNoticeDays)
        return std::nullopt;
    return QStringLiteral("Minimum notice of %1 days is required.").arg(minimumNoticeDays);
}

bool DriverAvailabilityPresentation::hasAllowance(const DriverHolidayAllowance &allowance)
{
    // One positive figure is enough. An allowance whose figures are all zero or negative counts as
    // none.
    return allowance.entitlementDays > 0 || allowance.carriedOverDays > 0 || allowance.usedDays > 0
        || allowance.pendingDays > 0 || allowance.remainingDays > 0;
}

QString DriverAvailabilityPresentation::holidayYearLabel(const DriverHolidayAllowance &allowance)
{
    return QString::number(allowance.holidayYear) + QStringLiteral(" holiday year");
}

QString
DriverAvailabilityPresentation::holidayBalanceHeadline(const DriverHolidayAllowance &allowance)
{
    return formatDayCount(allowance.remainingDays) + QStringLiteral(" remaining");
}

QString
DriverAvailabilityPresentation::holidayBalanceSubtitle(const DriverHolidayAllowance &allowance)
{
    // Carried-over days are part of the shown allowance: 20 entitled and 2.5 carried over read
    // "22.5 allowance".
    return formatDayCount(allowance.entitlementDays + allowance.carriedOverDays)
        + QStringLiteral(" allowance · used ") + formatDayCount(allowance.usedDays)
        + QStringLiteral(" · pending ") + formatDayCount(allowance.pendingDays);
}

std::optional<QString>
DriverAvailabilityPresentation::holidayRequestImpact(const DriverHolidayAllowance &allowance,
                                                     double requestDays)
{
    if (requestDays <= 0)
        return std::nullopt;
    // Using up the balance exactly still counts as within it. With 5 remaining, a 3-day request
    // leaves 2; with 1.5 remaining it gives -1.5, negated below to read "1.5 days over remaining".
    const double left = allowance.remainingDays - requestDays;
    if (left >= 0)
        return QStringLiteral("This request is ") + dayLabel(requestDays) + QStringLiteral(" · ")
            + formatDayCount(left) + QStringLiteral(" left if approved.");
    return QStringLiteral("This request is ") + dayLabel(requestDays) + QStringLiteral(" (")
        + dayLabel(-left) + QStringLiteral(" over remaining). The office can still approve it.");
}

bool DriverAvailabilityPresentation::holidayRequestOverdraws(
    const DriverHolidayAllowance &allowance, double requestDays)
{
    // Must stay the same test as the one choosing the "over remaining" text in
    // holidayRequestImpact(), or the warning and the wording would disagree.
    return requestDays > 0 && allowance.remainingDays - requestDays < 0;
}

QString DriverAvailabilityPresentation::filterLabel(DriverAvailabilityFilter filter)
{
    switch (filter) {
    case DriverAvailabilityFilter::upcoming:
        return QStringLiteral("Upcoming");
    case DriverAvailabilityFilter::pending:
        return QStringLiteral("Pending");
    case DriverAvailabilityFilter::approved:
        return QStringLiteral("Approved");
    case DriverAvailabilityFilter::rejected:
        return QStringLiteral("Rejected");
    case DriverAvailabilityFilter::history:
        return QStringLiteral("History");
    }
    return QStringLiteral("Upcoming");
}

QString DriverAvailabilityPresentation::emptyText(DriverAvailabilityFilter filter)
{
    switch (filter) {
    case DriverAvailabilityFilter::upcoming:
        return QStringLiteral("No upcoming availability.");
    case DriverAvailabilityFilter::pending:
        return QStringLiteral("No drafts or pending requests.");
    case DriverAvailabilityFilter::approved:
        return QStringLiteral("No approved requests.");
    case DriverAvailabilityFilter::rejected:
        return QStringLiteral("No rejected requests.");
    case DriverAvailabilityFilter::history:
        return QStringLiteral("No availability records in this view.");
    }
    return QString();
}

QString DriverAvailabilityPresentation::overviewHeadline(DriverAvailabilityFilter filter,
                                                         bool loading, int count)
{
    // The count is ignored while loading, so an unfinished load does not read as an empty list.
    if (loading)
        return QStringLiteral("My availability");
    struct Words
    {
        const char *zero;
        const char *singular;
        const char *plural;
    };
    // Rows are picked by the filter's integer value, so they must keep the order of
    // DriverAvailabilityFilter. A filter added without a row would read past the end of the array.
    static const Words words[] = {
        {"Nothing coming up.", "upcoming request", "upcoming requests"},
        {"No pending requests", "request waiting", "requests waiting"},
        {"No approved requests", "approved request", "approved requests"},
        {"No rejected requests", "rejected request", "rejected requests"},
        {"No past requests yet", "past request", "past requests"},
    };
    const Words &w = words[int(filter)];
    return DriverAnnouncementsPresentation::countHeadline(count, QString::fromUtf8(w.zero),
                                                          QString::fromUtf8(w.singular),
                                                          QString::fromUtf8(w.plural));
}

QString DriverAvailabilityPresentation::overviewSubtitle(DriverAvailabilityFilter filter,
                                                         bool loading, bool empty)
{
    if (loading)
        return QStringLiteral("Loading availability…");
    // Also indexed by the filter's integer value, in enum order; the first text in a row is for an
    // empty list, the second for one with entries.
    static const char *const texts[][2] = {
        {"Approved leave from today will appear here.", "Approved time off that is still ahead."},
        {"Drafts and submitted requests waiting for office review.",
         "Drafts and requests waiting for office review."},
        {"Approved requests will appear here.", "All approved availability on record."},
        {"Rejected requests will appear here.", "Requests the office declined."},
        {"Past requests will appear here.", "Your full availability history."},
    };
    return QString::fromUtf8(texts[int(filter)][empty ? 0 : 1]);
}
