/*
 * Decides what the driver's home page says and offers: the shift in front, its label, the main
 * action, the progress steps and the time left. No state is kept; everything is worked out from
 * the attendance, vehicle usage, checks and clock passed in. selectPrimaryShift picks the shift,
 * primaryShiftContext joins it with its depot and attendance, and the label, action and step
 * functions read that context. They share isPlimSorraDue, so they agree on whether the walkaround
 * is still owed.
 */
#include "pages/driver/driver_home_presentation.h"

#include <algorithm>

#include "attendance/arrival_fallback_policy.h"
#include "attendance/driver_attendance_configuration.h"
#include "attendance/overlap_attendance.h"
#include "checks/check_readings_derived.h"

namespace DriverHomePresentation {

namespace homerules {

using platform::DateTime;

// A shift without a record gives none, which the three tests below read as not started.
std::optional<AttendanceRecord> recordFor(const AttendanceByShiftId &attendance,
                                          const QString &shiftId)
{
    const auto found = attendance.constFind(shiftId);
    if (found == attendance.constEnd())
        return std::nullopt;
    return *found;
}

bool isStarted(const std::optional<AttendanceRecord> &record)
{
    return record && record->actualStart;
}

bool isClockedIn(const std::optional<AttendanceRecord> &record)
{
    return record && record->actualStart && !record->actualEnd;
}

// A record with an end but no start is neither clocked in nor complete.
bool isComplete(const std::optional<AttendanceRecord> &record)
{
    return record && record->actualStart && record->actualEnd;
}

bool startedShift(const AttendanceByShiftId &attendance, const Shift &shift)
{
    return isStarted(recordFor(attendance, shift.id));
}

bool clockedInShift(const AttendanceByShiftId &attendance, const Shift &shift)
{
    return isClockedIn(recordFor(attendance, shift.id));
}

bool completeShift(const AttendanceByShiftId &attendance, const Shift &shift)
{
    return isComplete(recordFor(attendance, shift.id));
}

DateTime nowOf(const CompanyClock &clock)
{
    return clock.nowLocal().instant();
}

// A check that counts towards a carry: a real walkaround, submitted.
bool countsAsSubmittedWalkaround(const WalkaroundCheck &check)
{
    // Callers dereference submittedAt after this test, so the has_value part must stay. A draft
    // does not count even if it carries a submission time.
    return !CheckReadingsDerived::isReadingsOnlyCheck(check)
        && check.status != WalkaroundCheckStatus::draft && check.submittedAt.has_value();
}

DriverHomePrimaryAction fixedAction(DriverHomePrimaryActionKind kind, const QString &label,
                                    const QString &icon)
{
    DriverHomePrimaryAction action;
    action.kind = kind;
    action.label = label;
    action.icon = icon;
    return action;
}

// Decides between giving up the vehicle and ending the shift. An active usage asks for the end of
// use first, unless the vehicle may stay in use for another of today's shifts; then, and when no
// usage is active, the shift itself can be ended.
DriverHomePrimaryAction clockOutChoice(const std::optional<ShiftVehicleUsage> &usage,
                                       const AttendanceByShiftId &attendance, const Shift &shift,
                                       const QList<Shift> &todayShifts,
                                       const QSet<QString> &carried)
{
    if (usage && usage->status == ShiftVehicleUsageStatus::active
        && !shouldOfferClockOutOnlyWhileVehicleInUse(*usage, attendance, shift, todayShifts,
                                                     carried)) {
        return fixedAction(DriverHomePrimaryActionKind::endVehicleUse, QStringLiteral("End of use"),
                           QStringLiteral("speed"));
    }
    return fixedAction(DriverHomePrimaryActionKind::endShift, QStringLiteral("End shift"),
                       QStringLiteral("stop"));
}

// The leading space is part of the text, since it is appended to a title: "Arrival" becomes
// "Arrival complete".
QString stepSuffix(DriverHomeProgressStepState state)
{
    switch (state) {
    case DriverHomeProgressStepState::complete:
        return QStringLiteral(" complete");
    case DriverHomeProgressStepState::current:
        return QStringLiteral(" current step");
    case DriverHomeProgressStepState::upcoming:
        return QStringLiteral(" upcoming");
    case DriverHomeProgressStepState::unavailable:
        break;
    }
    return QStringLiteral(" not applicable");
}

// The time is shown for a completed step only. Passing timed as false, or no time, gives the word
// "Completed" instead, and an unavailable step keeps an empty status.
DriverHomeProgressStep step(const QString &title, DriverHomeProgressStepState state,
                            const CompanyClock &clock,
                            const std::optional<DateTime> &completedAt = std::nullopt,
                            bool timed = true)
{
    QString status;
    switch (state) {
    case DriverHomeProgressStepState::complete:
        status
            = timed && completedAt ? clock.formatTime(*completedAt) : QStringLiteral("Completed");
        break;
    case DriverHomeProgressStepState::current:
        status = QStringLiteral("In progress");
        break;
    case DriverHomeProgressStepState::upcoming:
        status = QStringLiteral("Upcoming");
        break;
    case DriverHomeProgressStepState::unavailable:
        break;
    }
    return DriverHomeProgressStep{title, state, title + stepSuffix(state), status};
}

} // namespace homerules

using namespace homerules;

// Goes through the choices in falling priority: a shift being worked, one scheduled for this
// moment, the unfinished one that ended last, the next to start, and finally a completed one. None
// is returned only when no candidate is left after filtering.
std::optional<Shift> selectPrimaryShift(const AttendanceByShiftId &attendance,
                                        const platform::DateTime &now,
                                        const QList<Shift> &todayShifts,
                                        const QList<Shift> &upcomingShifts)
{
    QList<Shift> candidates;
    QSet<QString> seen;
    // Today's list goes first, so a shift that is in both lists is taken from today's. Standby and
    // cancelled shifts never become the primary one.
    for (const QList<Shift> *list : {&todayShifts, &upcomingShifts}) {
        for (const Shift &shift : *list) {
            if (shift.kind == ShiftKind::standby || shift.status == ShiftStatus::cancelled
                || seen.contains(shift.id))
                continue;
            seen.insert(shift.id);
            candidates.append(shift);
        }
    }
    if (candidates.isEmpty())
        return std::nullopt;

    QList<Shift> clockedIn;
    for (const Shift &shift : candidates) {
        if (clockedInShift(attendance, shift))
            clockedIn.append(shift);
    }
    if (!clockedIn.isEmpty()) {
        // Among several clocked-in shifts, those that do not defer their clock-out go first, then
        // the earlier start. The deferral is judged against all candidates, not just the
        // clocked-in ones, because the shift that causes it may not have been started yet.
        std::stable_sort(clockedIn.begin(), clockedIn.end(), [&](const Shift &a, const Shift &b) {
            const bool deferA = OverlapAttendance::defersClockOut(a, candidates);
            const bool deferB = OverlapAttendance::defersClockOut(b, candidates);
            if (deferA != deferB)
                return !deferA;
            return a.scheduledStart.isBefore(b.scheduledStart);
        });
        return clockedIn.first();
    }

    QList<Shift> open;
    for (const Shift &shift : candidates) {
        if (!completeShift(attendance, shift))
            open.append(shift);
    }
    std::stable_sort(open.begin(), open.end(), [](const Shift &a, const Shift &b) {
        return a.scheduledStart.isBefore(b.scheduledStart);
    });
    // The start belongs to the shift and the end does not: a shift from 08:00 to 16:00 matches at
    // 08:00, but at 16:00 it falls to the ended ones below. With overlapping shifts the sort above
    // makes the earlier start win.
    for (const Shift &shift : open) {
        if (!now.isBefore(shift.scheduledStart) && now.isBefore(shift.scheduledEnd))
            return shift;
    }
    const auto latestEndFirst
        = [](const Shift &a, const Shift &b) { return a.scheduledEnd.isAfter(b.scheduledEnd); };
    // An unfinished shift that is over stays ahead of one still to come: at 17:00 an open 08:00 to
    // 16:00 shift is chosen before one starting at 20:00.
    QList<Shift> ended;
    for (const Shift &shift : open) {
        if (!shift.scheduledEnd.isAfter(now))
            ended.append(shift);
    }
    if (!ended.isEmpty()) {
        std::stable_sort(ended.begin(), ended.end(), latestEndFirst);
        return ended.first();
    }
    // The list is sorted by start, so the first hit is the nearest future shift.
    for (const Shift &shift : open) {
        if (shift.scheduledStart.isAfter(now))
            return shift;
    }
    // Reached only when every candidate is complete, since an open shift is running, over or still
    // to come and has been returned above. The one that ends last is shown.
    std::stable_sort(candidates.begin(), candidates.end(), latestEndFirst);
    return candidates.first();
}

// Gathers what the other functions need to know about the chosen shift. No context comes back when
// there are no shifts or when filtering leaves none, so callers must handle its absence even if
// today's list is not empty.
std::optional<DriverHomeShiftContext>
primaryShiftContext(const AttendanceByShiftId &attendance, const CompanyClock &clock,
                    const Company &company, const QHash<QString, Depot> &depotsById,
                    bool depotsLoaded, const GeofenceReadiness &readiness,
                    const QList<Shift> &todayShifts, const QList<Shift> &upcomingShifts,
                    const ZonesByDepotId &zonesByDepotId, bool zonesLoaded)
{
    if (todayShifts.isEmpty() && upcomingShifts.isEmpty())
        return std::nullopt;
    const platform::DateTime now = nowOf(clock);
    const std::optional<Shift> shift
        = selectPrimaryShift(attendance, now, todayShifts, upcomingShifts);
    if (!shift)
        return std::nullopt;
    // An unknown or missing depot does not stop the context; it leaves the depot unset, and the
    // configuration below is built without it.
    const QString depotId = shift->depotId.value_or(QString());
    std::optional<Depot> depot;
    if (const auto found = depotsById.constFind(depotId); found != depotsById.constEnd())
        depot = *found;
    const std::optional<AttendanceRecord> record = recordFor(attendance, shift->id);
    const QList<DepotVerificationZone> zones = zonesByDepotId.value(depotId);
    // An empty depot or zone lookup means something only once both loads are done. Until then the
    // configuration is built as failed, from whatever is known so far.
    const DriverAttendanceConfiguration configuration = depotsLoaded && zonesLoaded
        ? DriverAttendanceConfiguration::ready(company, depot, *shift, zones)
        : DriverAttendanceConfiguration::failed(company, depot, *shift, zones);
    DriverHomeShiftContext context;
    context.shift = *shift;
    context.depot = depot;
    context.attendance = record;
    context.attendanceState
        = DriverShiftAttendanceResolver::resolve(record, configuration, readiness, now);
    // The resolver gets all of today's shifts and not the chosen one, so the flag is not tied to
    // the shift in this context.
    context.showArrivalFallback
        = ArrivalFallbackPolicy::resolveTarget(attendance, company, depotsById, now, todayShifts,
                                               zonesByDepotId)
              .has_value();
    return context;
}

// The first matching rule wins, so the order matters: a finished shift is settled before work in
// progress, and work in progress before anything about arrival.
DriverHomeHeroLabel resolveHeroLabel(const std::optional<ShiftVehicleUsage> &usage,
                                     const AttendanceByShiftId &attendance,
                                     const CompanyClock &clock, const Company &company,
                                     const std::optional<DriverHomeShiftContext> &context,
                                     const QList<Shift> &todayShifts)
{
    if (!context && todayShifts.isEmpty())
        return DriverHomeHeroLabel::noShiftToday;
    if (context && isComplete(context->attendance))
        return DriverHomeHeroLabel::shiftComplete;
    // Another of today's shifts can be the one being worked, so the label says in progress even if
    // the context's own shift has not been started or there is no context.
    const bool anyTodayClockedIn
        = std::any_of(todayShifts.cbegin(), todayShifts.cend(),
                      [&](const Shift &shift) { return clockedInShift(attendance, shift); });
    if ((context && isClockedIn(context->attendance)) || anyTodayClockedIn) {
        if (context && isPlimSorraDue(usage, context->attendance, company, context->shift.id)) {
            // The walkaround is known to be owed here, so an active usage for this shift means a
            // vehicle was taken but no check is recorded yet: in progress. Without such a usage it
            // is still required.
            return usageForShift(usage, context->shift.id)
                ? DriverHomeHeroLabel::plimSorraInProgress
                : DriverHomeHeroLabel::plimSorraRequired;
        }
        return DriverHomeHeroLabel::shiftInProgress;
    }
    if (!context)
        return DriverHomeHeroLabel::shiftStartsSoon;
    if (context->showArrivalFallback)
        return DriverHomeHeroLabel::waitingForArrival;
    if (context->attendanceState.canCheckInManually)
        return DriverHomeHeroLabel::readyToBegin;
    // 1800 seconds are half an hour. For a shift at 08:00 the label is "starts soon" at 07:20,
    // while at exactly 07:30 the start is no longer after the limit and the rules below decide.
    if (context->shift.scheduledStart.isAfter(nowOf(clock).addSeconds(1800)))
        return DriverHomeHeroLabel::shiftStartsSoon;
    // Close to or past the start, a driver who has already started some shift today counts as
    // ready to begin the next one; otherwise the arrival is still awaited.
    const bool anyStarted
        = std::any_of(todayShifts.cbegin(), todayShifts.cend(),
                      [&](const Shift &shift) { return startedShift(attendance, shift); });
    return anyStarted ? DriverHomeHeroLabel::readyToBegin : DriverHomeHeroLabel::waitingForArrival;
}

// Offers one action, the most pressing first: start the shift, do the walkaround, clock out,
// finish a run-out, view the shift. A run-out therefore waits while the shift itself needs
// something. Without a context it is the only action possible, and a default action is returned if
// there is none.
DriverHomePrimaryAction resolvePrimaryAction(const std::optional<ShiftVehicleUsage> &usage,
                                             const AttendanceByShiftId &attendance,
                                             const CompanyClock &clock, const Company &company,
                                             const QList<DriverVehicleJob> &openRunOutJobs,
                                             const std::optional<DriverHomeShiftContext> &context,
                                             const QList<Shift> &todayShifts,
                                             const QSet<QString> &carriedVehicleIds)
{
    const std::optional<DriverHomePrimaryAction> runOut = runOutAction(openRunOutJobs);
    if (!context)
        return runOut.value_or(DriverHomePrimaryAction{});
    if (context->attendanceState.canCheckInManually)
        return fixedAction(DriverHomePrimaryActionKind::startShift, QStringLiteral("Start shift"),
                           QStringLiteral("play_arrow"));
    if (isPlimSorraDue(usage, context->attendance, company, context->shift.id)) {
        // A usage for this shift without a check means the walkaround was begun, so the label says
        // continue.
        const std::optional<ShiftVehicleUsage> current = usageForShift(usage, context->shift.id);
        const bool continuing = current && current->walkaroundCheckIds.isEmpty();
        return fixedAction(DriverHomePrimaryActionKind::startPlimSorra,
                           continuing ? QStringLiteral("Continue Plimsorra")
                                      : QStringLiteral("Start Plimsorra"),
                           QStringLiteral("fact_check"));
    }
    if (context->attendanceState.checkedIn)
        return clockOutChoice(usage, attendance, context->shift, todayShifts, carriedVehicleIds);
    if (runOut)
        return *runOut;
    // The eyebrow's text is compared, so this literal must change together with the one in
    // shiftCardEyebrow, or today's shift would be labelled as the next one.
    const bool today = shiftCardEyebrow(clock, context->shift) == QStringLiteral("TODAY'S SHIFT");
    return fixedAction(DriverHomePrimaryActionKind::viewShift,
                       today ? QStringLiteral("View today's shift")
                             : QStringLiteral("View next shift"),
                       QStringLiteral("event"));
}

// Makes the same choice as the clock-out step of resolvePrimaryAction, but does not put the
// walkaround first, so clocking out can be offered while a walkaround is still due. When the
// driver is not checked in, a default action is returned.
DriverHomePrimaryAction resolveClockOutAction(const std::optional<ShiftVehicleUsage> &usage,
                                              const AttendanceByShiftId &attendance,
                                              const std::optional<DriverHomeShiftContext> &context,
                                              const QList<Shift> &todayShifts,
                                              const QSet<QString> &carriedVehicleIds)
{
    if (!context || !context->attendanceState.checkedIn)
        return {};
    return clockOutChoice(usage, attendance, context->shift, todayShifts, carriedVehicleIds);
}

// True lets the driver clock out and leave the vehicle in use. That needs a walkaround covering
// the vehicle, either recorded on this usage or carried over, and another shift that may still use
// it.
bool shouldOfferClockOutOnlyWhileVehicleInUse(const ShiftVehicleUsage &usage,
                                              const AttendanceByShiftId &attendance,
                                              const Shift &shift, const QList<Shift> &todayShifts,
                                              const QSet<QString> &carriedVehicleIds)
{
    if (usage.status != ShiftVehicleUsageStatus::active)
        return false;
    if (usage.walkaroundCheckIds.isEmpty() && !carriedVehicleIds.contains(usage.vehicleId))
        return false;
    return shouldKeepVehicleUsageAfterClockOut(usage, attendance, shift, todayShifts);
}

// Looks for another shift today that may need the same vehicle. Cancelled and completed shifts no
// longer do, and the shift being ended is skipped because it would otherwise match itself.
bool shouldKeepVehicleUsageAfterClockOut(const std::optional<ShiftVehicleUsage> &usage,
                                         const AttendanceByShiftId &attendance, const Shift &shift,
                                         const QList<Shift> &todayShifts)
{
    if (!usage || usage->status != ShiftVehicleUsageStatus::active)
        return false;
    return std::any_of(todayShifts.cbegin(), todayShifts.cend(), [&](const Shift &other) {
        if (other.id == shift.id || other.status == ShiftStatus::cancelled
            || completeShift(attendance, other))
            return false;
        const QStringList assigned = other.normalizedVehicleAssignment().vehicleIds;
        // A shift without assigned vehicles may use any, so it keeps this one. With A and B
        // assigned, a usage of A is kept and a usage of C is not.
        return assigned.isEmpty() || assigned.contains(usage->vehicleId);
    });
}

// Picks the one open run-out to offer. The status and kind are tested here, so the list may hold
// other jobs too.
std::optional<DriverHomePrimaryAction> runOutAction(const QList<DriverVehicleJob> &jobs)
{
    QList<DriverVehicleJob> open;
    for (const DriverVehicleJob &job : jobs) {
        if (job.status == DriverVehicleJobStatus::open && job.kind == DriverVehicleJobKind::runOut)
            open.append(job);
    }
    if (open.isEmpty())
        return std::nullopt;
    std::stable_sort(open.begin(), open.end(),
                     [](const DriverVehicleJob &a, const DriverVehicleJob &b) {
                         // A job with a start reading is already under way and goes before any
                         // that is not, whatever their due times.
                         if (a.startMileage.has_value() != b.startMileage.has_value())
                             return a.startMileage.has_value();
                         // Two due times settle the order by themselves; if they are equal, the
                         // stable sort keeps the order of the list. The creation time decides only
                         // when neither job has a due time.
                         if (a.dueAt && b.dueAt)
                             return a.dueAt->isBefore(*b.dueAt);
                         if (a.dueAt.has_value() != b.dueAt.has_value())
                             return a.dueAt.has_value();
                         // Without due times the oldest job goes first.
                         return a.createdAt.isBefore(b.createdAt);
                     });
    const DriverVehicleJob &job = open.first();
    // A job under way is labelled as one to finish, with its vehicle; one not yet begun shows its
    // task title.
    DriverHomePrimaryAction action
        = fixedAction(DriverHomePrimaryActionKind::openRunOut,
                      job.startMileage ? QStringLiteral("Finish run-out · ") + job.vehicleLabel()
                                       : job.taskTitle(),
                      QStringLiteral("route"));
    action.runOutJobId = job.id;
    return action;
}

std::optional<ShiftVehicleUsage> usageForShift(const std::optional<ShiftVehicleUsage> &usage,
                                               const QString &shiftId)
{
    // An empty id becomes an empty list, which matches no usage.
    return usageForShifts(usage, shiftId.isEmpty() ? QStringList() : QStringList{shiftId});
}

// Returns the usage only while it is active and belongs to one of the given shifts, so a vehicle
// taken for another shift is not mistaken for this one's.
std::optional<ShiftVehicleUsage> usageForShifts(const std::optional<ShiftVehicleUsage> &usage,
                                                const QStringList &shiftIds)
{
    if (!usage || usage->status != ShiftVehicleUsageStatus::active)
        return std::nullopt;
    for (const QString &id : shiftIds) {
        // An empty id is skipped so that it cannot match a usage whose own shift id is empty.
        if (!id.isEmpty() && id == usage->shiftId)
            return usage;
    }
    return std::nullopt;
}

// The registration comes from the vehicle's own entry first. The snapshot held by the usage steps
// in when the vehicle is not in the hash or its registration is blank; if that is blank too, no
// vehicle is returned rather than one without a registration.
std::optional<DriverHomeDefectVehicle>
inUseVehicleForDefect(const std::optional<ShiftVehicleUsage> &usage,
                      const QHash<QString, Vehicle> &vehiclesById)
{
    if (!usage || usage->status != ShiftVehicleUsageStatus::active || usage->vehicleId.isEmpty())
        return std::nullopt;
    // Blank counts as none, but the registration travels as stored: the defect report shows
    // the vehicle as the office wrote it.
    QString registration = vehiclesById.value(usage->vehicleId).registration;
    if (registration.trimmed().isEmpty())
        registration = usage->vehicleRegistrationSnapshot;
    if (registration.trimmed().isEmpty())
        return std::nullopt;
    return DriverHomeDefectVehicle{usage->vehicleId, registration};
}

// The walkaround is owed only between clock-in and clock-out, and only if the company asks for it.
// It counts as done once the active usage of this very shift lists a check; no usage, or one for
// another shift, leaves it due.
bool isPlimSorraDue(const std::optional<ShiftVehicleUsage> &usage,
                    const std::optional<AttendanceRecord> &record, const Company &company,
                    const QString &shiftId)
{
    if (!company.requireWalkaroundForShift)
        return false;
    if (!isClockedIn(record))
        return false;
    const std::optional<ShiftVehicleUsage> current = usageForShift(usage, shiftId);
    return !current || current->walkaroundCheckIds.isEmpty();
}

// Works in two passes: first the vehicles this driver has checked today, then the full test for
// each. The set makes sure that a vehicle checked twice is tested once.
QSet<QString> vehicleIdsWithValidPlimsorraCarry(const QList<WalkaroundCheck> &checks,
                                                const CompanyClock &clock, const QString &driverId,
                                                const QList<ShiftVehicleUsage> &usages)
{
    const platform::DateTime now = nowOf(clock);
    QSet<QString> vehicleIds;
    for (const WalkaroundCheck &check : checks) {
        if (check.driverId == driverId && countsAsSubmittedWalkaround(check)
            && clock.isSameLocalDay(*check.submittedAt, now))
            vehicleIds.insert(check.vehicle.id);
    }
    QSet<QString> carried;
    for (const QString &vehicleId : std::as_const(vehicleIds)) {
        if (plimSorraCarryStillValid(checks, clock, driverId, usages, vehicleId))
            carried.insert(vehicleId);
    }
    return carried;
}

// A carry means that the driver's own walkaround from today still covers the vehicle. It holds
// from the latest such check for as long as no other driver has checked or used the vehicle since.
bool plimSorraCarryStillValid(const QList<WalkaroundCheck> &checks, const CompanyClock &clock,
                              const QString &driverId, const QList<ShiftVehicleUsage> &usages,
                              const QString &vehicleId)
{
    const platform::DateTime now = nowOf(clock);
    std::optional<platform::DateTime> latest;
    for (const WalkaroundCheck &check : checks) {
        if (check.driverId != driverId || check.vehicle.id != vehicleId
            || !countsAsSubmittedWalkaround(check)
            || !clock.isSameLocalDay(*check.submittedAt, now))
            continue;
        // The newest check has to count. With own checks at 06:00 and 12:00 and another driver's
        // use that ended at 11:00, the carry holds from 12:00, while measured from 06:00 it would
        // be lost.
        if (!latest || check.submittedAt->isAfter(*latest))
            latest = *check.submittedAt;
    }
    if (!latest)
        return false;
    // Another driver's check takes over only if it is strictly later. No day test is needed,
    // because the time compared with already lies in today.
    for (const WalkaroundCheck &check : checks) {
        if (check.driverId != driverId && check.vehicle.id == vehicleId
            && countsAsSubmittedWalkaround(check) && check.submittedAt->isAfter(*latest))
            return false;
    }
    // The driver's own usages and cancelled ones leave the carry intact.
    for (const ShiftVehicleUsage &usage : usages) {
        if (usage.status == ShiftVehicleUsageStatus::cancelled || usage.driverId == driverId
            || usage.vehicleId != vehicleId)
            continue;
        // An active usage by someone else ends the carry whenever it began. A finished one ends it
        // if it started or ended after the check: use from 07:00 to 09:00 breaks a carry from
        // 08:00.
        if (usage.status == ShiftVehicleUsageStatus::active || usage.startedAt.isAfter(*latest)
            || (usage.endedAt && usage.endedAt->isAfter(*latest)))
            return false;
    }
    return true;
}

QList<DriverHomeProgressStep> progressSteps(const std::optional<ShiftVehicleUsage> &usage,
                                            const CompanyClock &clock, const Company &company,
                                            const std::optional<DriverHomeShiftContext> &context,
                                            const QList<Shift> &todayShifts)
{
    Q_UNUSED(todayShifts)
    using State = DriverHomeProgressStepState;
    if (!context) {
        // The same four titles in the same order as in the result below, so the row keeps its
        // shape without a shift.
        return {step(QStringLiteral("Arrival"), State::unavailable, clock),
                step(QStringLiteral("Plimsorra"), State::unavailable, clock),
                step(QStringLiteral("Shift"), State::unavailable, clock),
                step(QStringLiteral("Complete"), State::unavailable, clock)};
    }
    const std::optional<AttendanceRecord> &record = context->attendance;
    const bool applicable = company.requireWalkaroundForShift;
    const bool due = applicable && isPlimSorraDue(usage, record, company, context->shift.id);
    const bool clockedIn = isClockedIn(record);
    const bool complete = isComplete(record);
    const std::optional<platform::DateTime> start
        = record ? record->actualStart : std::optional<platform::DateTime>();
    const std::optional<platform::DateTime> end
        = record ? record->actualEnd : std::optional<platform::DateTime>();

    // Arrival is complete once a start is recorded. Before that it is the current step only if the
    // driver can act on it, through the fallback or a manual check-in.
    State arrival = State::upcoming;
    if (isStarted(record))
        arrival = State::complete;
    else if (context->showArrivalFallback || context->attendanceState.canCheckInManually)
        arrival = State::current;
    State plimsorra = State::unavailable;
    if (applicable)
        plimsorra = clockedIn ? (due ? State::current : State::complete) : State::upcoming;
    const State shiftState = complete ? State::complete
        : clockedIn                   ? State::current
                                      : State::upcoming;
    const State done = complete ? State::complete : State::upcoming;
    // Arrival shows the clock-in time, and the last two steps share the clock-out time. The
    // walkaround step passes no time and therefore reads "Completed" when done.
    return {step(QStringLiteral("Arrival"), arrival, clock, start),
            step(QStringLiteral("Plimsorra"), plimsorra, clock, std::nullopt, false),
            step(QStringLiteral("Shift"), shiftState, clock, end),
            step(QStringLiteral("Complete"), done, clock, end)};
}

// Gives a countdown for a shift being worked, and none for standby, when not clocked in, or from
// the scheduled end onwards, so an overrun shows no negative time.
std::optional<DriverHomeRemainingShiftTime>
remainingShiftTime(const std::optional<AttendanceRecord> &record, const CompanyClock &clock,
                   const Shift &shift)
{
    const platform::DateTime now = nowOf(clock);
    if (shift.kind == ShiftKind::standby || !isClockedIn(record)
        || !now.isBefore(shift.scheduledEnd))
        return std::nullopt;
    // With less than a second left the whole seconds can be 0 although the end is still ahead,
    // hence the second test.
    const qint64 secondsLeft = shift.scheduledEnd.secondsSince(now);
    if (secondsLeft <= 0)
        return std::nullopt;
    // Rounded down to whole minutes: 5430 seconds give 90 minutes and "1h 30m", and 59 seconds
    // give "0m".
    const qint64 minutesLeft = secondsLeft / 60;
    const qint64 hours = minutesLeft / 60;
    const qint64 minutes = minutesLeft - 60 * hours;
    const QString label = hours == 0 ? QStringLiteral("%1m").arg(minutes)
                                     : QStringLiteral("%1h %2m").arg(hours).arg(minutes);
    const qint64 length = shift.scheduledEnd.secondsSince(shift.scheduledStart);
    double progress = 0;
    // A shift without length would divide by zero, so its progress stays 0.
    if (length > 0) {
        const double elapsed = static_cast<double>(now.secondsSince(shift.scheduledStart));
        // The limits keep the bar from looking empty or full while the shift runs. Halfway through
        // eight hours, 14400 of 28800 seconds give 0.5; ten minutes in, about 0.02 is raised to
        // 0.08. An early clock-in gives a negative elapsed time and also 0.08.
        progress = std::clamp(elapsed / static_cast<double>(length), 0.08, 0.92);
    }
    return DriverHomeRemainingShiftTime{label, progress};
}

QString shiftCardEyebrow(const CompanyClock &clock, const Shift &shift)
{
    const platform::DateTime dayStart = clock.startOfDay(clock.nowLocal()).instant();
    const platform::DateTime dayLater = dayStart.addSeconds(24 * 3600);
    // Any overlap with the day counts, not just the start: a night shift from 22:00 yesterday to
    // 06:00 is today's, while one that ended exactly at midnight is not.
    if (shift.scheduledStart.isBefore(dayLater) && shift.scheduledEnd.isAfter(dayStart))
        return QStringLiteral("TODAY'S SHIFT");
    if (clock.isSameLocalDay(shift.scheduledStart, dayLater))
        return QStringLiteral("TOMORROW'S SHIFT");
    return QStringLiteral("NEXT SHIFT");
}

// Hour 12 is already afternoon and hour 17 already evening; the hours after midnight count as
// morning.
QString greetingFor(int hour)
{
    if (hour < 12)
        return QStringLiteral("Good morning");
    if (hour < 17)
        return QStringLiteral("Good afternoon");
    return QStringLiteral("Good evening");
}

QString greetingFor(const CompanyDateTime &time)
{
    return greetingFor(time.hour());
}

QString greetingFor(const platform::DateTime &time)
{
    // No zone conversion happens here, so the time must already be in the zone the greeting is
    // meant for.
    return greetingFor(time.hour());
}

QString minutesText(int minutes)
{
    // Only exactly 1 takes the singular; 0 gives "0 minutes".
    return minutes == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(minutes);
}

} // namespace DriverHomePresentation
