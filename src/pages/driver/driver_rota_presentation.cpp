/*
 * Turns shifts, attendance records, availability requests and vehicle checks into the labels,
 * totals and badges of a driver's rota. The hub data methods hold no rules of their own beyond
 * choosing today's main shift and testing the cutoff: they pass their stored lists to the static
 * functions, which keep no state. Week totals are built day by day, from the seven days of the
 * week through the shifts and requests found for each. Badges follow a similar path: the
 * attendance record is looked up by shift id, the status tests run on it, and one badge is then
 * picked by rank.
 */
#include "pages/driver/driver_rota_presentation.h"

#include <algorithm>

#include "attendance/hours_calculator.h"
#include "availability/work_availability_presentation.h"
#include "checks/check_readings_derived.h"
#include "fleet/driver_vehicle_selection.h"
#include "rota/driver_rota_visibility_policy.h"
#include "rota/shift_formatters.h"

namespace {

// Length of the window that timed availability requests are tested against, counted from the local
// start of the day.
constexpr qint64 kRotaSecondsPerDay = 86'400;

const char *const kRotaMonthNames[]
    = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kRotaWeekdayNames[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};

// The month must be 1 to 12, since it indexes the table directly: 3 gives index 2, "Mar". There is
// no range check.
QString rotaMonthName(int month)
{
    return QString::fromLatin1(kRotaMonthNames[month - 1]);
}

QString rotaDayMonth(const CompanyDateTime &day)
{
    return QString::number(day.day()) + QLatin1Char(' ') + rotaMonthName(day.month());
}

// The order of the assigned vehicles matters: the first one stands for the shift in its name,
// registration, fleet label and Plimsorra rule. No assigned vehicle gives none.
std::optional<QString> rotaFirstVehicleId(const Shift &shift)
{
    const NormalizedVehicleAssignment assignment = shift.normalizedVehicleAssignment();
    if (assignment.vehicleIds.isEmpty())
        return std::nullopt;
    return assignment.vehicleIds.first();
}

// Treats a missing text and one of only spaces alike, so callers need a single test before falling
// back to another source.
std::optional<QString> rotaNonBlank(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

// Only exactly one is singular, so zero reads "0 Shifts".
QString DriverRotaWeekStats::shiftCountLabel() const
{
    return shiftCount == 1 ? QStringLiteral("1 Shift")
                           : QString::number(shiftCount) + QStringLiteral(" Shifts");
}

QString DriverRotaWeekStats::totalHoursLabel() const
{
    return HoursCalculator::formatMinutes(scheduledMinutes);
}

QString DriverRotaWeekStats::restDayLabel() const
{
    return restDays == 1 ? QStringLiteral("1 Rest day")
                         : QString::number(restDays) + QStringLiteral(" Rest days");
}

// Compares the start of the day, not the time itself, so all times on one local day get the same
// answer. A day that starts exactly at the cutoff is still visible.
bool DriverRotaHubData::isBeyondVisibilityCutoff(CompanyClock::Instant time) const
{
    return clock.startOfDay(time).isAfter(visibilityCutoff);
}

QList<Shift> DriverRotaHubData::todayShifts() const
{
    return DriverRotaPresentation::shiftsForDay(clock, clock.nowLocal(), shifts);
}

// Picks the shift in progress first and otherwise the earliest of the day, leaving standby out of
// both passes. With shifts at 06:00 and 14:00, where only the second has a start and no end
// recorded, the 14:00 one is returned; with no open record it is the 06:00 one, even if that is
// already finished.
std::optional<Shift> DriverRotaHubData::primaryTodayShift() const
{
    const QList<Shift> today = todayShifts();
    for (const Shift &shift : today) {
        if (shift.kind == ShiftKind::standby)
            continue;
        // A shift without an attendance record is not in progress, so a missing entry just moves
        // on to the next shift.
        const auto record = attendanceByShiftId.constFind(shift.id);
        if (record != attendanceByShiftId.cend() && record->actualStart && !record->actualEnd)
            return shift;
    }
    for (const Shift &shift : today) {
        if (shift.kind != ShiftKind::standby)
            return shift;
    }
    return std::nullopt;
}

DriverRotaWeekStats DriverRotaHubData::weekStatsForWeek(CompanyClock::Instant weekStart) const
{
    // Days past the cutoff are skipped whole, so a hidden day adds neither shifts nor rest days to
    // the totals.
    return DriverRotaPresentation::calendarWeekStats(
        availabilityRequests, clock, employmentType, shifts, weekStart,
        [this](const CompanyDateTime &day) { return isBeyondVisibilityCutoff(day); }, workOffers);
}

QList<CompanyDateTime> DriverRotaHubData::daysForWeek(CompanyClock::Instant weekStart) const
{
    return DriverRotaPresentation::daysInWeek(clock, weekStart);
}

QList<CompanyDateTime> DriverRotaPresentation::daysInWeek(const CompanyClock &clock,
                                                          CompanyClock::Instant firstDay)
{
    // Normalising to the start of the day first lets callers pass any time on the first day. The
    // first day need not be a Monday.
    const CompanyDateTime start = clock.startOfDay(firstDay);
    QList<CompanyDateTime> days;
    // Steps by calendar days rather than by 24 hours, so a clock change within the week does not
    // shift the later days off their local midnight.
    for (int offset = 0; offset < 7; ++offset)
        days.append(clock.addCalendarDays(start, offset));
    return days;
}

QList<Shift> DriverRotaPresentation::shiftsForDay(const CompanyClock &clock,
                                                  CompanyClock::Instant day,
                                                  const QList<Shift> &shifts)
{
    // Any moment of the day would do for the same-day test; noon lies well away from both
    // midnights. Only the start counts, so a shift from 22:00 Monday to 06:00 Tuesday belongs to
    // Monday alone.
    const CompanyDateTime noon = clock.combineLocal(clock.startOfDay(day), 12, 0);
    QList<Shift> result;
    for (const Shift &shift : shifts) {
        if (shift.status != ShiftStatus::cancelled
            && clock.isSameLocalDay(shift.scheduledStart, noon))
            result.append(shift);
    }
    // The stable sort keeps shifts with the same start in their incoming order, which makes the
    // choice of the first shift repeatable.
    std::stable_sort(result.begin(), result.end(), [](const Shift &a, const Shift &b) {
        return a.scheduledStart.isBefore(b.scheduledStart);
    });
    return result;
}

QList<DriverAvailabilityRequest>
DriverRotaPresentation::availabilityForDay(const CompanyClock &clock, CompanyClock::Instant day,
                                           const QList<DriverAvailabilityRequest> &requests)
{
    const CompanyDateTime dayStart = clock.startOfDay(day);
    const platform::DateTime windowStart = dayStart.instant();
    const platform::DateTime windowEnd = windowStart.addSeconds(kRotaSecondsPerDay);
    const QDate date = dayStart.date();
    QList<DriverAvailabilityRequest> result;
    for (const DriverAvailabilityRequest &request : requests) {
        // All-day requests compare dates with both ends included: 5 to 7 March touches three days,
        // so the end must still fall on the last day meant. Timed requests compare instants with
        // the ends left out: one that ends exactly at the day's start does not touch it.
        const bool touches = request.allDay
            ? request.startAt.toUtc().date() <= date && date <= request.endAt.toUtc().date()
            : request.startAt.isBefore(windowEnd) && request.endAt.isAfter(windowStart);
        if (touches)
            result.append(request);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const DriverAvailabilityRequest &a, const DriverAvailabilityRequest &b) {
                         return a.startAt.isBefore(b.startAt);
                     });
    return result;
}

// Adds up shifts and minutes per day and decides which of the days left empty count as rest. A
// full-time driver with one shift on each of Monday to Friday and no requests gets 5 shifts and 2
// rest days.
DriverRotaWeekStats DriverRotaPresentation::calendarWeekStats(
    const QList<DriverAvailabilityRequest> &requests, const CompanyClock &clock,
    EmploymentType employmentType, const QList<Shift> &shifts, CompanyClock::Instant weekStart,
    const std::function<bool(const CompanyDateTime &)> &skipDay,
    const QList<WorkAvailabilityOffer> &workOffers)
{
    DriverRotaWeekStats stats;
    for (const CompanyDateTime &day : daysInWeek(clock, weekStart)) {
        // An empty function means that no day is skipped; it must be tested first, because calling
        // an empty std::function throws.
        if (skipDay && skipDay(day))
            continue;
        const QList<Shift> dayShifts = shiftsForDay(clock, day, shifts);
        const QList<DriverAvailabilityRequest> entries = availabilityForDay(clock, day, requests);
        stats.shiftCount += int(dayShifts.size());
        stats.scheduledMinutes += HoursCalculator::totalScheduledMinutes(dayShifts);
        // A day with a shift or any availability request is not a rest day, whatever the
        // employment type.
        if (!dayShifts.isEmpty() || !entries.isEmpty())
            continue;
        if (employmentType != EmploymentType::zeroHours) {
            ++stats.restDays;
            continue;
        }
        const std::optional<WorkAvailabilityOffer> offer
            = WorkAvailabilityPresentation::offerForDay(clock, day, workOffers);
        // On zero hours an offer decides when there is one, and otherwise only Saturday (6) and
        // Sunday (7) rest. An empty Saturday offered as available therefore does not count, while
        // an empty Wednesday marked unavailable does.
        if (offer ? offer->kind == WorkAvailabilityKind::unavailable : day.weekday() >= 6)
            ++stats.restDays;
    }
    return stats;
}

// Does not look at shifts or requests itself, so the caller must already know that the day is
// empty. Unlike the week totals, it gives a zero-hours weekend without an offer no special
// treatment: it reads "Not set".
QString DriverRotaPresentation::emptyDayLabel(const CompanyClock &clock, CompanyClock::Instant day,
                                              EmploymentType employmentType,
                                              const QList<WorkAvailabilityOffer> &workOffers)
{
    if (employmentType != EmploymentType::zeroHours)
        return QStringLiteral("Rest day");
    const std::optional<WorkAvailabilityOffer> offer
        = WorkAvailabilityPresentation::offerForDay(clock, day, workOffers);
    if (!offer)
        return QStringLiteral("Not set");
    return offer->kind == WorkAvailabilityKind::unavailable ? QStringLiteral("Unavailable")
                                                            : QStringLiteral("Available");
}

QString DriverRotaPresentation::weekDateRangeLabel(const CompanyClock &clock,
                                                   CompanyClock::Instant weekStart)
{
    const CompanyDateTime first = clock.startOfDay(weekStart);
    // Six days on, not seven, because both ends are shown: a week from 5 March reads "5 Mar – 11
    // Mar".
    const CompanyDateTime last = clock.addCalendarDays(first, 6);
    return rotaDayMonth(first) + QStringLiteral(" – ") + rotaDayMonth(last);
}

QString DriverRotaPresentation::weekNavigationCenterLabel(const CompanyClock &clock,
                                                          CompanyClock::Instant weekStart)
{
    // Compares instants after normalising, so the label appears for any time on that first day.
    // Other weeks show their date range.
    if (clock.startOfDay(weekStart).isAtSameMomentAs(
            DriverRotaVisibilityPolicy::earliestWeekMonday(clock)))
        return QStringLiteral("This Week");
    return weekDateRangeLabel(clock, weekStart);
}

DriverRotaCompactDateParts DriverRotaPresentation::compactDateParts(const CompanyClock &clock,
                                                                    CompanyClock::Instant time)
{
    const CompanyDateTime local = clock.toLocal(time);
    // Weekdays count from 1 for Monday, hence the minus one: 7 picks "SUN".
    return DriverRotaCompactDateParts{QString::fromLatin1(kRotaWeekdayNames[local.weekday() - 1]),
                                      QString::number(local.day()),
                                      rotaMonthName(local.month()).toUpper()};
}

// Standby shows no times at all; other kinds show their schedule with the dash as separator.
QString DriverRotaPresentation::rotaShiftTitle(const Shift &shift, const CompanyClock &clock)
{
    if (shift.kind == ShiftKind::standby)
        return QStringLiteral("Standby");
    return ShiftFormatters::scheduleLabel(shift, clock, QStringLiteral(" – "));
}

// The nickname wins, then make and model, of which either may be missing. Unlike the vehicle page,
// it never falls back to the registration, so a vehicle without any of these gives none.
std::optional<QString>
DriverRotaPresentation::vehicleDisplayName(const Shift &shift,
                                           const QHash<QString, Vehicle> &vehicles)
{
    const std::optional<QString> id = rotaFirstVehicleId(shift);
    if (!id || !vehicles.contains(*id))
        return std::nullopt;
    const Vehicle &vehicle = vehicles[*id];
    if (const std::optional<QString> nickname = rotaNonBlank(vehicle.nickname))
        return nickname;
    QStringList parts;
    if (vehicle.make && !vehicle.make->isEmpty())
        parts.append(*vehicle.make);
    if (vehicle.model && !vehicle.model->isEmpty())
        parts.append(*vehicle.model);
    const QString joined = parts.join(QLatin1Char(' '));
    return joined.isEmpty() ? std::nullopt : std::optional<QString>(joined);
}

// The full vehicle record outranks the separate registration map, which still serves ids whose
// vehicle was not loaded.
std::optional<QString>
DriverRotaPresentation::vehicleRegistration(const Shift &shift,
                                            const QHash<QString, Vehicle> &vehicles,
                                            const QHash<QString, QString> &registrations)
{
    const std::optional<QString> id = rotaFirstVehicleId(shift);
    if (!id)
        return std::nullopt;
    if (vehicles.contains(*id))
        return vehicles[*id].registration;
    if (registrations.contains(*id))
        return registrations[*id];
    return std::nullopt;
}

std::optional<QString>
DriverRotaPresentation::vehicleFleetLabel(const Shift &shift,
                                          const QHash<QString, Vehicle> &vehicles)
{
    const std::optional<QString> id = rotaFirstVehicleId(shift);
    if (!id || !vehicles.contains(*id))
        return std::nullopt;
    const Vehicle &vehicle = vehicles[*id];
    // The fuel type is only a substitute for a missing vehicle type, and may itself be missing.
    if (vehicle.vehicleType)
        return vehicleTypeLabel(vehicle);
    return vehicle.fuelType;
}

// Stays true after check-out, as only the recorded start is tested.
bool DriverRotaPresentation::isShiftCheckedIn(const std::optional<AttendanceRecord> &record)
{
    return record && record->actualStart.has_value();
}

// Three independent ways to be complete: the status says so, both ends are recorded, or the
// scheduled end has passed on a shift that was started.
bool DriverRotaPresentation::isShiftCompleted(const std::optional<AttendanceRecord> &record,
                                              const CompanyClock &clock, const Shift &shift)
{
    if (shift.status == ShiftStatus::completed)
        return true;
    if (record && record->actualStart && record->actualEnd)
        return true;
    // Covers a driver who never checked out. For a shift until 16:00 that is still marked
    // scheduled, this holds from just after 16:00, but only with a recorded start; a shift nobody
    // started is not completed by time alone.
    return clock.nowLocal().instant().isAfter(shift.scheduledEnd)
        && shift.status == ShiftStatus::scheduled && record && record->actualStart;
}

bool DriverRotaPresentation::isShiftUpcoming(const std::optional<AttendanceRecord> &record,
                                             const CompanyClock &clock, const Shift &shift)
{
    // Completion is tested first, so a shift checked in and out before its planned start is not
    // called upcoming.
    if (shift.kind == ShiftKind::standby || isShiftCompleted(record, clock, shift))
        return false;
    return clock.nowLocal().instant().isBefore(shift.scheduledStart)
        && shift.status == ShiftStatus::scheduled;
}

bool DriverRotaPresentation::plimSorraAvailableForShift(
    const std::optional<AttendanceRecord> &record, const CompanyClock &clock, const Shift &shift)
{
    // Both tests are needed: the check-in remains true after the shift ends, and the completion
    // test is what closes the window again.
    return !isShiftCompleted(record, clock, shift) && isShiftCheckedIn(record);
}

// Each early return names one reason for not asking; true is left only when none applies. The
// order is free of side effects, but the vehicle id must be known before the last check can be
// looked up.
bool DriverRotaPresentation::plimSorraRequiredForShift(
    const std::optional<ShiftVehicleUsage> &activeUsage,
    const std::optional<AttendanceRecord> &record, const QList<WalkaroundCheck> &submittedChecks,
    const CompanyClock &clock, const Company &company, const Shift &shift)
{
    if (!company.requireWalkaroundForShift)
        return false;
    const std::optional<QString> vehicleId = rotaFirstVehicleId(shift);
    if (!vehicleId)
        return false;
    // Without a check-in only a shift starting today asks for a check, so later shifts stay quiet.
    // A check-in lifts that limit, for instance when a night shift began yesterday.
    if (!isShiftCheckedIn(record) && !clock.isToday(shift.scheduledStart))
        return false;
    // A check already linked to this very shift is enough, whatever day it was made. Usage of
    // another shift proves nothing here.
    if (activeUsage && activeUsage->shiftId == shift.id
        && !activeUsage->walkaroundCheckIds.isEmpty())
        return false;
    const std::optional<WalkaroundCheck> latest
        = CheckReadingsDerived::latestCompletedPlimsorraForVehicle(*vehicleId, submittedChecks);
    // A check of the same vehicle submitted today also covers this shift, even if it was made for
    // another one.
    if (latest && latest->submittedAt && clock.isToday(*latest->submittedAt))
        return false;
    return true;
}

QList<DriverRotaShiftBadgeKind> DriverRotaPresentation::badgesForShift(const DriverRotaHubData &hub,
                                                                       const Shift &shift)
{
    std::optional<AttendanceRecord> record;
    if (const auto found = hub.attendanceByShiftId.constFind(shift.id);
        found != hub.attendanceByShiftId.cend())
        record = *found;
    QList<DriverRotaShiftBadgeKind> badges;
    // Completed and upcoming exclude each other, while the two badges below are added
    // independently of them.
    if (isShiftCompleted(record, hub.clock, shift))
        badges.append(DriverRotaShiftBadgeKind::completed);
    else if (isShiftUpcoming(record, hub.clock, shift))
        badges.append(DriverRotaShiftBadgeKind::upcoming);
    if (hub.clock.isToday(shift.scheduledStart) && isShiftCheckedIn(record))
        badges.append(DriverRotaShiftBadgeKind::checkedIn);
    if (plimSorraRequiredForShift(hub.activeUsage, record, hub.submittedChecks, hub.clock,
                                  hub.company, shift))
        badges.append(DriverRotaShiftBadgeKind::plimSorraRequired);
    return badges;
}

// The rank comes from the order of this list, not from the order of the badges or of the enum. A
// shift with both upcoming and Plimsorra required shows the latter.
std::optional<DriverRotaShiftBadgeKind>
DriverRotaPresentation::primaryBadge(const QList<DriverRotaShiftBadgeKind> &badges)
{
    using Kind = DriverRotaShiftBadgeKind;
    for (const Kind kind :
         {Kind::completed, Kind::checkedIn, Kind::plimSorraRequired, Kind::upcoming}) {
        if (badges.contains(kind))
            return kind;
    }
    return std::nullopt;
}
