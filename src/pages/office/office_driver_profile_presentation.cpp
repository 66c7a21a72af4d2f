/*
 * Derives what a driver's profile shows and turns the profile's edit fields back into records.
 * windowsFor first fixes the time windows from one instant, including the span to fetch; derive
 * then takes the fetched lists with those windows and builds the shifts, checks, defects, usages,
 * timeline and hours. The label functions read the derived data or single records and change
 * nothing. The edit functions work on copies and return none when the input cannot be saved.
 * Company times go through the CompanyClock passed in or held by the data.
 */
#include "pages/office/office_driver_profile_presentation.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "attendance/attendance_calculator.h"
#include "attendance/hours_calculator.h"
#include "attendance/timeline_builder.h"
#include "availability/driver_availability_presentation.h"
#include "checks/check_formatters.h"
#include "checks/submitted_check_kind.h"
#include "pages/office/office_drivers_list_data.h"
#include "platform/json/text_form.h"
#include "rota/shift_formatters.h"

namespace {

// Spans in seconds, because profileShifted adds them to an instant. They are lengths of elapsed
// time, not calendar steps; months and years are stepped with QDate instead.
constexpr qint64 kProfileDaySeconds = 86400;
constexpr qint64 kProfileWeekSeconds = 604800;
constexpr qint64 kProfileLookBackSeconds = 7776000; // 90 days
constexpr qint64 kProfileLookAheadSeconds = 1209600; // 14 days
constexpr qsizetype kProfileUpcomingShifts = 5;

// Adds to the instant and only then converts back to company time, so the wall-clock hour of the
// result can differ from that of the start when the clocks change in between.
CompanyDateTime profileShifted(const CompanyClock &clock, const CompanyDateTime &from,
                               qint64 seconds)
{
    return clock.toLocal(from.instant().addSeconds(seconds));
}

// The one time a check is filed under: submission, or the start while it has not been submitted.
// Filtering, sorting and the shown date share it, so a check cannot be sorted by one time and
// labelled with another.
platform::DateTime profileCheckTime(const WalkaroundCheck &check)
{
    return check.submittedAt.value_or(check.startedAt);
}

// Folds missing, empty and blank text into one empty string, so callers need a single test. A
// non-empty result also proves that the optional holds a value, which several labels rely on
// before dereferencing it.
QString profileTrimmed(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

} // namespace

// The pointer refers into this object's own depots list, so it lasts only as long as that list is
// neither changed nor destroyed. Null means that no depot has the id.
const Depot *OfficeDriverProfileData::depotById(const QString &id) const
{
    for (const Depot &depot : depots) {
        if (depot.id == id)
            return &depot;
    }
    return nullptr;
}

std::optional<AttendanceRecord> OfficeDriverProfileData::recordFor(const QString &shiftId) const
{
    const auto found = attendanceByShiftId.constFind(shiftId);
    if (found == attendanceByShiftId.constEnd())
        return std::nullopt;
    return *found;
}

// The shift's own depot sets the grace. A shift without a depot, or with an id not among the
// loaded depots, falls back to the company default. Status and hours both use this, so they judge
// lateness alike.
int OfficeDriverProfileData::graceFor(const Shift &shift) const
{
    if (shift.depotId) {
        if (const Depot *depot = depotById(*shift.depotId))
            return depot->attendanceGraceMinutes;
    }
    return company.defaultAttendanceGraceMinutes;
}

// Swaps in the user, for example after an edit, without deriving again. The shifts, hours and
// timeline stay those of the earlier load, so the user must be the same driver.
OfficeDriverProfileData OfficeDriverProfileData::withDriver(const AppUser &user) const
{
    OfficeDriverProfileData copy = *this;
    copy.driver = user;
    return copy;
}

namespace OfficeDriverProfilePresentation {

QString rangeLabel(OfficeDriverProfileRange range)
{
    switch (range) {
    case OfficeDriverProfileRange::today:
        return QStringLiteral("Day");
    case OfficeDriverProfileRange::week:
        return QStringLiteral("Week");
    case OfficeDriverProfileRange::month:
        return QStringLiteral("Month");
    case OfficeDriverProfileRange::year:
        return QStringLiteral("Year");
    }
    return {};
}

QString sectionLabel(OfficeDriverProfileSection section)
{
    switch (section) {
    case OfficeDriverProfileSection::overview:
        return QStringLiteral("Overview");
    case OfficeDriverProfileSection::hours:
        return QStringLiteral("Hours");
    case OfficeDriverProfileSection::rota:
        return QStringLiteral("Rota / Attendance");
    case OfficeDriverProfileSection::vehicles:
        return QStringLiteral("Vehicles");
    case OfficeDriverProfileSection::walkarounds:
        return QStringLiteral("Checks");
    case OfficeDriverProfileSection::defects:
        return QStringLiteral("Defects");
    case OfficeDriverProfileSection::compliance:
        return QStringLiteral("Compliance");
    case OfficeDriverProfileSection::incidents:
        return QStringLiteral("Incidents");
    case OfficeDriverProfileSection::notes:
        return QStringLiteral("Notes");
    case OfficeDriverProfileSection::timeline:
        return QStringLiteral("Timeline");
    }
    return {};
}

QList<OfficeDriverProfileRange> ranges()
{
    return {OfficeDriverProfileRange::today, OfficeDriverProfileRange::week,
            OfficeDriverProfileRange::month, OfficeDriverProfileRange::year};
}

QList<OfficeDriverProfileSection> sections()
{
    using S = OfficeDriverProfileSection;
    return {S::overview, S::hours,      S::rota,      S::vehicles, S::walkarounds,
            S::defects,  S::compliance, S::incidents, S::notes,    S::timeline};
}

// Works out each boundary from a single now, so the windows agree with each other even if the
// clock passes midnight meanwhile.
OfficeDriverProfileWindows windowsFor(const CompanyClock &clock, OfficeDriverProfileRange range,
                                      const platform::DateTime &nowInstant)
{
    const CompanyDateTime now = clock.toLocal(nowInstant);
    const CompanyDateTime todayStart = clock.startOfDay(now);
    const CompanyDateTime weekStart = clock.mondayOfWeek(now);
    // Stepping from the first of the month avoids the clamping addMonths does on late days, where
    // 31 January plus a month is the end of February. From December it moves into January of the
    // next year.
    const QDate monthFirst(now.year(), now.month(), 1);
    const QDate yearFirst(now.year(), 1, 1);
    // The values are positional and must follow the order in which the struct declares its fields.
    // The last four are placeholders for the period and fetch bounds, replaced below once the
    // range is known.
    OfficeDriverProfileWindows w{
        now,
        todayStart,
        profileShifted(clock, todayStart, kProfileDaySeconds),
        weekStart,
        profileShifted(clock, weekStart, kProfileWeekSeconds),
        clock.combineLocal(monthFirst, 0, 0),
        clock.combineLocal(monthFirst.addMonths(1), 0, 0),
        clock.combineLocal(yearFirst, 0, 0),
        clock.combineLocal(yearFirst.addYears(1), 0, 0),
        todayStart,
        todayStart,
        todayStart,
        todayStart,
    };
    switch (range) {
    case OfficeDriverProfileRange::today:
        w.periodStart = w.todayStart;
        w.periodEnd = w.todayEnd;
        break;
    case OfficeDriverProfileRange::week:
        w.periodStart = w.weekStart;
        w.periodEnd = w.weekEnd;
        break;
    case OfficeDriverProfileRange::month:
        w.periodStart = w.monthStart;
        w.periodEnd = w.monthEnd;
        break;
    case OfficeDriverProfileRange::year:
        w.periodStart = w.yearStart;
        w.periodEnd = w.yearEnd;
        break;
    }
    // Ninety days back reaches past the start of the current week and month, so those hours can be
    // summed whichever shorter range is chosen. The year range starts its fetch at 1 January
    // instead.
    w.fetchStart = range == OfficeDriverProfileRange::year
        ? w.yearStart
        : profileShifted(clock, todayStart, -kProfileLookBackSeconds);
    // The fetch runs to the later of the period's end and 14 days from now, so upcoming shifts can
    // be found even in a short range. On 25 June the month ends on 1 July and 9 July wins; on 3
    // June, 1 July wins over 17 June.
    const CompanyDateTime aheadEnd = profileShifted(clock, now, kProfileLookAheadSeconds);
    w.fetchEnd = w.periodEnd.isAfter(aheadEnd) ? w.periodEnd : aheadEnd;
    return w;
}

bool within(const platform::DateTime &t, const CompanyDateTime &start, const CompanyDateTime &end)
{
    // The start is included and the end is not, so a time exactly on the border of two adjoining
    // windows counts in the later one only.
    return !t.isBefore(start.instant()) && t.isBefore(end.instant());
}

// Keeps the requested id, so the page can still show that driver's shifts and checks when the user
// is not in the list. The creation time is simply now, as no stored one is known.
AppUser placeholderDriver(const QString &driverId, const QString &companyId,
                          const platform::DateTime &now)
{
    AppUser user;
    user.id = driverId;
    user.displayName = QStringLiteral("Unknown driver");
    user.role = UserRole::driver;
    user.companyId = companyId;
    user.createdAt = now;
    return user;
}

AppUser driverAmong(const QList<AppUser> &users, const QString &driverId, const QString &companyId,
                    const platform::DateTime &now)
{
    for (const AppUser &user : users) {
        if (user.id == driverId)
            return user;
    }
    return placeholderDriver(driverId, companyId, now);
}

// The order of steps matters. Depots, company and attendance are copied first because graceFor and
// recordFor read them; today's shifts must be collected before the current shift is picked; the
// period lists are filtered and sorted before the timeline takes them.
OfficeDriverProfileData derive(const OfficeDriverProfileFetched &fetched,
                               const OfficeDriverProfileWindows &w, OfficeDriverProfileRange range)
{
    OfficeDriverProfileData data;
    data.clock = fetched.clock;
    data.company = fetched.company;
    data.driver = fetched.driver;
    data.loadedAt = w.now;
    data.range = range;
    data.depots = fetched.depots;
    // insert replaces an existing entry, so when two records name the same shift the later one in
    // the fetched list wins.
    for (const AttendanceRecord &record : fetched.attendance)
        data.attendanceByShiftId.insert(record.shiftId, record);

    const platform::DateTime now = w.now.instant();
    QList<Shift> upcoming;
    // The three tests are independent: a shift starting later today is in the day's list, the
    // period's list and the upcoming list at once. Each goes by scheduled start, so an overnight
    // shift belongs to the day it began. Cancelled shifts are kept out of the upcoming list only.
    for (const Shift &shift : fetched.shifts) {
        if (within(shift.scheduledStart, w.periodStart, w.periodEnd))
            data.periodShifts.append(shift);
        if (within(shift.scheduledStart, w.todayStart, w.todayEnd))
            data.todayShifts.append(shift);
        if (shift.scheduledStart.isAfter(now) && shift.status != ShiftStatus::cancelled)
            upcoming.append(shift);
    }
    // Newest first, hence the swapped operands. The sort is stable, so shifts with the same start
    // keep their fetched order.
    std::stable_sort(
        data.periodShifts.begin(), data.periodShifts.end(),
        [](const Shift &a, const Shift &b) { return b.scheduledStart.isBefore(a.scheduledStart); });
    // Soonest first, the opposite of the period list, and sorted before the cut below so that the
    // five kept are the nearest ones.
    std::stable_sort(upcoming.begin(), upcoming.end(), [](const Shift &a, const Shift &b) {
        return a.scheduledStart.isBefore(b.scheduledStart);
    });
    data.upcomingShifts = upcoming.mid(0, kProfileUpcomingShifts);

    for (const WalkaroundCheck &check : fetched.checks) {
        if (within(profileCheckTime(check), w.periodStart, w.periodEnd))
            data.periodChecks.append(check);
    }
    std::stable_sort(data.periodChecks.begin(), data.periodChecks.end(),
                     [](const WalkaroundCheck &a, const WalkaroundCheck &b) {
                         return profileCheckTime(b).isBefore(profileCheckTime(a));
                     });
    for (const Defect &defect : fetched.defects) {
        if (within(defect.reportedAt, w.periodStart, w.periodEnd))
            data.periodDefects.append(defect);
    }
    std::stable_sort(
        data.periodDefects.begin(), data.periodDefects.end(),
        [](const Defect &a, const Defect &b) { return b.reportedAt.isBefore(a.reportedAt); });
    for (const ShiftVehicleUsage &usage : fetched.usages) {
        if (within(usage.startedAt, w.periodStart, w.periodEnd))
            data.periodUsages.append(usage);
        // Tested apart from the period, so a vehicle taken before the period began still shows as
        // in use. If several usages are active, the first in fetched order is kept.
        if (!data.activeUsage && usage.status == ShiftVehicleUsageStatus::active)
            data.activeUsage = usage;
    }
    std::stable_sort(data.periodUsages.begin(), data.periodUsages.end(),
                     [](const ShiftVehicleUsage &a, const ShiftVehicleUsage &b) {
                         return b.startedAt.isBefore(a.startedAt);
                     });

    data.currentShift
        = OfficeDriversListData::currentShiftAmong(data.todayShifts, data.attendanceByShiftId, now);
    // Without a current shift there is nothing to judge, so the status keeps its initial value. A
    // shift with no attendance record is still judged, with an empty record.
    if (data.currentShift)
        data.currentStatus = AttendanceCalculator::deriveStatus(
            data.recordFor(data.currentShift->id), data.graceFor(*data.currentShift), now,
            *data.currentShift);

    // Attendance is reached through the period's shifts, so a record counts by when its shift was
    // scheduled, not by when the driver arrived. Shifts without a record add nothing.
    QList<AttendanceRecord> periodRecords;
    for (const Shift &shift : std::as_const(data.periodShifts)) {
        if (const auto record = data.recordFor(shift.id))
            periodRecords.append(*record);
    }
    // Notes and incidents are passed on as fetched, while the other lists have already been cut to
    // the period.
    data.timeline = TimelineBuilder::forDriver(periodRecords, data.periodChecks, data.periodDefects,
                                               fetched.notes, fetched.incidents, data.periodShifts,
                                               data.periodUsages);

    // Filters the whole fetched list rather than periodShifts, because the day, week and month
    // totals are wanted whatever range is chosen. In the day range, periodShifts would leave the
    // week's total with one day. Grace is looked up per shift, as depots can differ.
    const auto hoursIn = [&](const CompanyDateTime &start, const CompanyDateTime &end) {
        QList<Shift> shifts;
        for (const Shift &shift : fetched.shifts) {
            if (within(shift.scheduledStart, start, end))
                shifts.append(shift);
        }
        return HoursCalculator::summarize(
            data.attendanceByShiftId, 0, shifts,
            [&data](const Shift &shift) -> std::optional<int> { return data.graceFor(shift); });
    };
    data.todayHours = hoursIn(w.todayStart, w.todayEnd);
    data.weekHours = hoursIn(w.weekStart, w.weekEnd);
    data.monthHours = hoursIn(w.monthStart, w.monthEnd);
    data.periodHours = hoursIn(w.periodStart, w.periodEnd);
    return data;
}

QString initialOf(const QString &displayName)
{
    return displayName.isEmpty() ? QStringLiteral("?") : displayName.left(1).toUpper();
}

QString phoneLabel(const AppUser &driver)
{
    // Trimming only decides whether there is a number; what is shown is the stored text,
    // unchanged.
    return profileTrimmed(driver.phone).isEmpty() ? QStringLiteral("—") : *driver.phone;
}

// The number leads: without one a dash is shown, even if an expiry date is stored.
QString licenceLabel(const AppUser &driver, const CompanyClock &clock)
{
    const QString number = profileTrimmed(driver.licenceNumber);
    if (number.isEmpty())
        return QStringLiteral("—");
    if (!driver.licenceExpiry)
        return number;
    // With its year: a weekday and day alone read as the coming week.
    return number + QStringLiteral(" · exp ") + clock.formatDate(*driver.licenceExpiry);
}

// Either half may be missing. A name alone or a phone alone is shown without the separator, and
// the dash appears only when both are blank.
QString emergencyLabel(const AppUser &driver)
{
    QStringList parts;
    for (const auto &part : {driver.emergencyContactName, driver.emergencyContactPhone}) {
        const QString text = profileTrimmed(part);
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(QStringLiteral(" · "));
}

// The home depot comes first. When it is unset, or its id is not among the loaded depots, the
// current shift's depot is used. A standby shift offers none, so it gives the dash.
QString depotLabel(const OfficeDriverProfileData &data, const std::optional<Shift> &current)
{
    if (data.driver.homeDepotId) {
        if (const Depot *depot = data.depotById(*data.driver.homeDepotId))
            return depot->name;
    }
    if (!current || current->kind == ShiftKind::standby)
        return QStringLiteral("—");
    return ShiftFormatters::depotLabelOrFallback(*current);
}

QStringList pills(const OfficeDriverProfileData &data, const platform::DateTime &now)
{
    QStringList texts;
    // Picked afresh for the given time instead of reading data.currentShift, which was fixed at
    // load. The pills can therefore move on to another shift while the same data stays on screen.
    const std::optional<Shift> current
        = OfficeDriversListData::currentShiftAmong(data.todayShifts, data.attendanceByShiftId, now);
    if (current)
        texts.append(QStringLiteral("Today ")
                     + ShiftFormatters::scheduleLabel(*current, data.clock));
    if (data.activeUsage)
        texts.append(QStringLiteral("Using ") + data.activeUsage->vehicleRegistrationSnapshot);
    if (current) {
        const auto record = data.recordFor(current->id);
        if (record && record->actualStart)
            texts.append(QStringLiteral("Arrived ") + data.clock.formatTime(*record->actualStart));
    }
    return texts;
}

QString contractLabel(const AppUser &driver)
{
    return driver.employmentType == EmploymentType::zeroHours ? QStringLiteral("Zero hours")
                                                              : QStringLiteral("Full time");
}

// Whole numbers lose the decimal and others get one place: 40 gives "40" and 37.5 gives "37.5".
// The whole test is made before rounding, so 39.96 gives "40.0".
QString formatHours(double hours)
{
    if (hours == std::floor(hours))
        return QString::number(qint64(hours));
    return QString::number(hours, 'f', 1);
}

// Missing hours mean different things by contract: 0 is the natural figure for zero hours, while
// for full time the figure is unknown and shows as a dash.
QString contractedHoursLabel(const AppUser &driver)
{
    if (!driver.contractedHoursPerWeek)
        return driver.employmentType == EmploymentType::zeroHours ? QStringLiteral("0")
                                                                  : QStringLiteral("—");
    return formatHours(*driver.contractedHoursPerWeek);
}

// The entitlement is stored in hours, and turning it into days depends on the contracted week.
// Without an entitlement nothing is calculated and the text names the default that applies.
QString holidayDaysLabel(const AppUser &driver)
{
    if (!driver.annualHolidayEntitlementHours)
        return driver.employmentType == EmploymentType::zeroHours
            ? QStringLiteral("0 (unless set)")
            : QStringLiteral("Company default");
    return DriverAvailabilityPresentation::formatDayCount(HolidayHours::hoursToDays(
        driver.contractedHoursPerWeek, *driver.annualHolidayEntitlementHours));
}

// Standby is tested first, so it shows a dash even if a record exists. An arrival without a
// departure leaves the end open, as in "09:02–…"; an end without a start counts as no check-in.
QString actualLabel(const Shift &shift, const std::optional<AttendanceRecord> &record,
                    const CompanyClock &clock)
{
    if (shift.kind == ShiftKind::standby)
        return QStringLiteral("—");
    if (!record || !record->actualStart)
        return QStringLiteral("No check-in");
    return clock.formatTime(*record->actualStart) + QStringLiteral("–")
        + (record->actualEnd ? clock.formatTime(*record->actualEnd) : QStringLiteral("…"));
}

QString upcomingDetail(const Shift &shift, const CompanyClock &clock)
{
    const QString schedule = ShiftFormatters::scheduleLabel(shift, clock);
    if (shift.kind == ShiftKind::standby)
        return schedule;
    // The trimmed copy is only the test for blank text; the snapshot is shown as stored, and a
    // non-empty copy means it holds a value.
    const QString depot = profileTrimmed(shift.depotNameSnapshot);
    return schedule + QStringLiteral("  ·  ")
        + (depot.isEmpty() ? QStringLiteral("No depot") : *shift.depotNameSnapshot);
}

QString plainReading(double value)
{
    return platform::json::doubleText(value);
}

// The start carries its date and the end only its time, in company time. Both end figures are
// padded to two digits, so five past six reads "06:05".
QString usagePeriod(const ShiftVehicleUsage &usage, const CompanyClock &clock)
{
    const QString start
        = clock.formatDate(usage.startedAt) + QLatin1Char(' ') + clock.formatTime(usage.startedAt);
    if (!usage.endedAt)
        return start + QStringLiteral(" → active");
    const CompanyDateTime end = clock.toLocal(*usage.endedAt);
    return start + QStringLiteral(" → ")
        + QStringLiteral("%1:%2")
              .arg(end.hour(), 2, 10, QLatin1Char('0'))
              .arg(end.minute(), 2, 10, QLatin1Char('0'));
}

// The two readings are independent, so a usage still under way can show its start alone. No unit
// is added.
QString usageMileage(const ShiftVehicleUsage &usage)
{
    QStringList parts;
    if (usage.startMileage)
        parts.append(QStringLiteral("start ") + plainReading(*usage.startMileage));
    if (usage.endMileage)
        parts.append(QStringLiteral("end ") + plainReading(*usage.endMileage));
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(QStringLiteral(" · "));
}

QString checkVehicleLabel(const WalkaroundCheck &check)
{
    return check.vehicle.registration + QStringLiteral(" · ")
        + SubmittedCheckKindX::label(SubmittedCheckKindX::of(check));
}

QString checkDate(const WalkaroundCheck &check)
{
    return CheckFormatters::date(profileCheckTime(check));
}

QString checkMileage(const WalkaroundCheck &check)
{
    return plainReading(check.mileage) + QLatin1Char(' ')
        + (check.vehicle.odometerUnit == OdometerUnit::km ? QStringLiteral("km")
                                                          : QStringLiteral("mi"));
}

QString incidentStatusLabel(IncidentStatus status)
{
    return IncidentStatusX::label(status);
}

// A title made only of spaces counts as missing, so the row is never left without visible text.
QString incidentTypeLabel(const Incident &incident)
{
    const QString name = profileTrimmed(incident.displayTitle);
    return name.isEmpty() ? QStringLiteral("Incident") : name;
}

// Cuts the ISO text at the "T", so 2025-06-10T08:15 becomes 2025-06-10. No company clock is
// applied: the day is the one the stored value itself writes.
QString incidentDate(const Incident &incident)
{
    return incident.occurredAt.toIso8601String().section(QLatin1Char('T'), 0, 0);
}

// The category is shown only when set, while the type is always named, with "Note" standing in for
// a missing one.
QString classificationLabel(const DriverNote &note)
{
    const QString type = note.typeName.value_or(QStringLiteral("Note"));
    if (note.categoryName)
        return QStringLiteral("Category: ") + *note.categoryName + QStringLiteral(" · Type: ")
            + type;
    return QStringLiteral("Type: ") + type;
}

// Used when saving, so that a field the user emptied or filled with spaces is stored as absent
// rather than as an empty text.
std::optional<QString> trimOrNull(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Gives none both for blank text and for text that is not a number, so a caller that must tell
// them apart has to test for blank itself, as hoursProblem and savedEmployment do.
std::optional<double> parseOptional(const QString &text)
{
    // A comma is read as the decimal sign, so "37,5" gives 37.5. The C locale below then expects a
    // point whatever the device's settings are.
    const QString normalised = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    if (normalised.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(normalised, &ok);
    // Words such as "inf" and "nan" can parse as numbers, so the finite test keeps them out of the
    // hours.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Takes only the company calendar day from the anchor and replaces its time. The conversion comes
// first because an instant near midnight can fall on another day elsewhere.
CompanyDateTime combine(const CompanyClock &clock, int hour, int minute,
                        const platform::DateTime &anchor)
{
    return clock.combineLocal(clock.toLocal(anchor), hour, minute);
}

QList<Depot> depotsByName(const QList<Depot> &depots)
{
    QList<Depot> sorted = depots;
    // The comparison is by character code with case counted, so "Zeta" comes before "alpha".
    // Depots with equal names keep their given order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Depot &a, const Depot &b) {
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    return sorted;
}

QString expiryLabel(const std::optional<QDate> &expiry)
{
    if (!expiry)
        return QStringLiteral("Optional");
    return QStringLiteral("%1/%2/%3")
        .arg(expiry->day(), 2, 10, QLatin1Char('0'))
        .arg(expiry->month(), 2, 10, QLatin1Char('0'))
        .arg(expiry->year());
}

// A stored expiry is used as it is, even when past. Otherwise the picker opens on the same day
// next year: 10 June 2025 gives 10 June 2026.
QDate expiryPickerStart(const std::optional<QDate> &expiry, const QDate &today)
{
    if (expiry)
        return *expiry;
    const QDate sameDay(today.year() + 1, today.month(), today.day());
    if (sameDay.isValid())
        return sameDay;
    // 29 February in a year without one rolls over to 1 March.
    return QDate(today.year() + 1, today.month(), 1).addMonths(1);
}

// An empty string means there is no problem. The rule matches savedDetails, which refuses to save
// a blank name.
QString nameProblem(const QString &name)
{
    return name.trimmed().isEmpty() ? QStringLiteral("Enter a name") : QString();
}

// Blank is accepted and means not set. Otherwise the text goes through the same parser and sign
// test as savedEmployment, so text passed here is not refused there. Change the two together.
QString hoursProblem(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QString();
    const std::optional<double> hours = parseOptional(text);
    if (!hours)
        return QStringLiteral("Enter a number of hours");
    if (*hours < 0)
        return QStringLiteral("Cannot be negative");
    return QString();
}

// Starts from a copy of the driver, so fields the form does not hold survive the save. A blank
// name gives none, and nothing should be stored then.
std::optional<AppUser> savedDetails(const AppUser &driver, const OfficeDriverDetailsFields &fields)
{
    const QString name = fields.name.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    AppUser saved = driver;
    saved.displayName = name;
    saved.phone = trimOrNull(fields.phone);
    saved.licenceNumber = trimOrNull(fields.licenceNumber);
    // The picked calendar date is stored with its own year, month and day in UTC, not converted
    // from device time, which could move it to the day before or after.
    saved.licenceExpiry = fields.licenceExpiry
        ? std::optional(platform::DateTime::utc(fields.licenceExpiry->year(),
                                                fields.licenceExpiry->month(),
                                                fields.licenceExpiry->day()))
        : std::nullopt;
    saved.emergencyContactName = trimOrNull(fields.emergencyName);
    saved.emergencyContactPhone = trimOrNull(fields.emergencyPhone);
    // Tells three cases apart: a choice never touched keeps the stored depot, a chosen depot
    // replaces it, and a choice of none or an empty id clears it.
    if (fields.homeDepotChosen)
        saved.homeDepotId = fields.homeDepotId && !fields.homeDepotId->isEmpty()
            ? fields.homeDepotId
            : std::nullopt;
    return saved;
}

// The starting text of an input, read back by parseOptional on save. Unknown hours are therefore
// left blank here instead of showing the dash of contractedHoursLabel, which would be refused as a
// number.
QString initialContracted(const AppUser &driver)
{
    if (!driver.contractedHoursPerWeek)
        return driver.employmentType == EmploymentType::zeroHours ? QStringLiteral("0") : QString();
    return formatHours(*driver.contractedHoursPerWeek);
}

QString initialHoliday(const AppUser &driver)
{
    if (!driver.annualHolidayEntitlementHours)
        return {};
    const double hours = *driver.annualHolidayEntitlementHours;
    if (hours == std::floor(hours))
        return QString::number(qint64(hours));
    // A value just short of a whole number can round up to one: 39.96 becomes "40.0", and dropping
    // the ending leaves "40".
    QString text = QString::number(hours, 'f', 1);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

// Validates both fields before building anything, so the result is either a complete set of
// changes or none.
std::optional<AppUser> savedEmployment(const AppUser &driver,
                                       const OfficeDriverEmploymentFields &fields)
{
    const std::optional<double> contracted = parseOptional(fields.contracted);
    const std::optional<double> holiday = parseOptional(fields.holiday);
    // Text that is present but does not parse stops the save. Without this test it would look the
    // same as blank and clear the stored value.
    if (!fields.contracted.trimmed().isEmpty() && !contracted)
        return std::nullopt;
    if (!fields.holiday.trimmed().isEmpty() && !holiday)
        return std::nullopt;
    if ((contracted && *contracted < 0) || (holiday && *holiday < 0))
        return std::nullopt;
    // Contracted hours of exactly 0 make the driver zero hours whatever type was selected, so the
    // type and the figure cannot disagree.
    const EmploymentType type
        = contracted && *contracted == 0 ? EmploymentType::zeroHours : fields.type;
    AppUser::Changes changes;
    changes.employmentType = type;
    // A typed figure is saved as given. Blank becomes 0 for zero hours, and for other types clears
    // the stored figure through its own flag. Full time with "37,5" saves 37.5; full time with
    // blank ends with no figure.
    if (contracted)
        changes.contractedHoursPerWeek = *contracted;
    else if (type == EmploymentType::zeroHours)
        changes.contractedHoursPerWeek = 0.0;
    else
        changes.clearContractedHoursPerWeek = true;
    if (holiday)
        changes.annualHolidayEntitlementHours = *holiday;
    else
        changes.clearAnnualHolidayEntitlementHours = true;
    return driver.copyWith(changes);
}

// Opens the adjustment on the recorded arrival when there is one, else on the scheduled start, so
// an office user corrects from the best known time. The result is in company time.
CompanyDateTime adjustInitialStart(const Shift &shift,
                                   const std::optional<AttendanceRecord> &record,
                                   const CompanyClock &clock)
{
    return clock.toLocal(record && record->actualStart ? *record->actualStart
                                                       : shift.scheduledStart);
}

CompanyDateTime adjustInitialEnd(const Shift &shift, const std::optional<AttendanceRecord> &record,
                                 const CompanyClock &clock)
{
    // Chosen apart from the start: for a driver who has arrived but not left, the form opens on
    // the actual start and the scheduled end.
    return clock.toLocal(record && record->actualEnd ? *record->actualEnd : shift.scheduledEnd);
}

// Builds the record for a shift that has none yet. The shift's id serves as the record's id too,
// so building it twice for one shift gives the same id. Only the planned times are copied; the
// actual start and end are not filled in here, and the status stays expected.
AttendanceRecord recordForAdjustment(const Shift &shift)
{
    AttendanceRecord record;
    record.id = shift.id;
    record.shiftId = shift.id;
    record.companyId = shift.companyId;
    record.driverId = shift.driverId;
    record.driverNameSnapshot = shift.driverNameSnapshot;
    record.depotId = shift.depotId;
    record.depotNameSnapshot = shift.depotNameSnapshot;
    record.scheduledStart = shift.scheduledStart;
    record.scheduledEnd = shift.scheduledEnd;
    record.breakMinutes = shift.breakMinutes;
    record.status = AttendanceStatus::expected;
    record.officeAdjusted = false;
    return record;
}

} // namespace OfficeDriverProfilePresentation
