/*
 * Turns shifts and their attendance records into minute totals without counting overlapping time
 * twice. The totals walk the shifts in start order and pass the latest end so far, the chain end,
 * to the single-shift methods as notBefore, which can move a start forward. summarize adds up one
 * summary per shift, while totalQuarterNetMinutes follows separate counting rules that may round.
 * Cancelled shifts add nothing and leave the chain end alone.
 */
#include "attendance/hours_calculator.h"

#include <algorithm>

#include "attendance/attendance_calculator.h"
#include "attendance/minute_span.h"
#include "attendance/shift_time_increment.h"
#include "rota/shift.h"

namespace {

using platform::DateTime;

constexpr double kDefaultDayHours = 8.0;
constexpr double kWorkingDaysPerWeek = 5.0;

DateTime guardedStart(const DateTime &start, const std::optional<DateTime> &notBefore)
{
    return notBefore && notBefore->isAfter(start) ? *notBefore : start;
}

int nonNegative(qint64 minutes)
{
    return minutes > 0 ? static_cast<int>(minutes) : 0;
}

bool isCompleted(const AttendanceRecord *record)
{
    return record && record->actualStart && record->actualEnd;
}

// Where a shift's time ends for the overlap guard of the shifts after it: the clock-out, else
// the scheduled end of a timed shift; a standby shift without a clock-out has none.
std::optional<DateTime> chainEndCandidate(const AttendanceRecord *record, const Shift &shift)
{
    if (record && record->actualEnd)
        return record->actualEnd;
    if (shift.kind == ShiftKind::timed)
        return shift.scheduledEnd;
    return std::nullopt;
}

// The chain end only moves forward. After 08:00 to 18:00 and then 09:00 to 12:00 it stays at
// 18:00, so a shift from 17:00 to 20:00 counts from 18:00.
void raiseChainEnd(std::optional<DateTime> &chainEnd, const std::optional<DateTime> &candidate)
{
    if (candidate && (!chainEnd || chainEnd->isBefore(*candidate)))
        chainEnd = candidate;
}

// The sort is stable: without tiesByEnd, shifts with equal starts keep the caller's order, and the
// first of them takes the shared minutes.
QList<Shift> sortedByStart(const QList<Shift> &shifts, bool tiesByEnd)
{
    QList<Shift> sorted = shifts;
    std::stable_sort(sorted.begin(), sorted.end(), [tiesByEnd](const Shift &a, const Shift &b) {
        if (!a.scheduledStart.isAtSameMomentAs(b.scheduledStart))
            return a.scheduledStart.isBefore(b.scheduledStart);
        return tiesByEnd && a.scheduledEnd.isBefore(b.scheduledEnd);
    });
    return sorted;
}

int countWindow(int breakMinutes, DateTime start, DateTime end,
                const std::optional<DateTime> &notBefore, bool snapping)
{
    // Snapping rounds the end, the guard and the final duration, but not the start passed in.
    if (snapping)
        end = ShiftTimeIncrement::snapDateTime(end);
    if (notBefore) {
        // The guard is rounded like the end, so a shift counted up to a snapped end and the one
        // after it meet at the same moment.
        const DateTime guard = snapping ? ShiftTimeIncrement::snapDateTime(*notBefore) : *notBefore;
        if (guard.isAfter(start))
            start = guard;
    }
    if (!start.isBefore(end))
        return 0;
    // The break comes off before the duration is rounded. Without snapping, 09:00 to 17:20 with a
    // guard of 10:00 and a 30-minute break gives 440 - 30 = 410.
    const qint64 minutes = wholeMinutesBetween(start, end) - breakMinutes;
    if (minutes <= 0)
        return 0;
    const int counted = static_cast<int>(minutes);
    return snapping ? ShiftTimeIncrement::snapDurationMinutes(counted) : counted;
}

} // namespace

int HoursCalculator::scheduledMinutes(const Shift &shift, const std::optional<DateTime> &notBefore)
{
    if (shift.kind == ShiftKind::standby)
        return 0;
    const DateTime start = guardedStart(shift.scheduledStart, notBefore);
    if (!start.isBefore(shift.scheduledEnd))
        return 0;
    // The full break is taken even when the guard has shortened the shift: 09:00 to 17:00 guarded
    // to 10:00 with a 30-minute break gives 390. A remainder shorter than the break gives 0.
    return nonNegative(wholeMinutesBetween(start, shift.scheduledEnd) - shift.breakMinutes);
}

// Gross time, with the break still in it. No value means a clock time is missing; zero can mean
// the guard has reached the clock-out.
std::optional<int> HoursCalculator::actualMinutes(const AttendanceRecord &record,
                                                  const std::optional<DateTime> &notBefore)
{
    if (!record.actualStart || !record.actualEnd)
        return std::nullopt;
    const DateTime start = guardedStart(*record.actualStart, notBefore);
    if (!start.isBefore(*record.actualEnd))
        return 0;
    return nonNegative(wholeMinutesBetween(start, *record.actualEnd));
}

int HoursCalculator::netMinutes(const AttendanceRecord &record,
                                const std::optional<DateTime> &notBefore)
{
    return nonNegative(qint64(actualMinutes(record, notBefore).value_or(0)) - record.breakMinutes);
}

DriverHoursSummary HoursCalculator::summarizeShift(const std::optional<AttendanceRecord> &record,
                                                   int graceMinutes, const Shift &shift,
                                                   const std::optional<DateTime> &notBefore)
{
    return summarizeShift(record ? &*record : nullptr, graceMinutes, shift, notBefore);
}

DriverHoursSummary HoursCalculator::summarizeShift(const AttendanceRecord *record, int graceMinutes,
                                                   const Shift &shift,
                                                   const std::optional<DateTime> &notBefore)
{
    if (shift.status == ShiftStatus::cancelled)
        return {};
    const bool completed = isCompleted(record);
    DriverHoursSummary summary;
    summary.scheduledMinutes = scheduledMinutes(shift, notBefore);
    summary.actualMinutes = record ? actualMinutes(*record, notBefore).value_or(0) : 0;
    summary.breakMinutes = completed ? shift.breakMinutes : 0;
    summary.nonWorkingMinutes = completed ? shift.nonWorkingMinutes() : 0;
    summary.netMinutes = record ? netMinutes(*record, notBefore) : 0;
    // Stays zero until both clock times exist, so a shift in progress does not look short by its
    // whole schedule; 430 net against 450 scheduled gives -20.
    summary.varianceMinutes = completed ? summary.netMinutes - summary.scheduledMinutes : 0;
    // Lateness needs only the clock-in and is measured from the scheduled start, not from the
    // guarded one.
    summary.lateMinutes = record && record->actualStart ? AttendanceCalculator::lateMinutes(
                              *record->actualStart, graceMinutes, shift.scheduledStart)
                                                        : 0;
    summary.shiftCount = 1;
    summary.completedCount = completed ? 1 : 0;
    // A record's missed status counts only without a clock-in, and a miss noted on both shift and
    // record counts once.
    const bool recordMissed
        = record && !record->actualStart && record->status == AttendanceStatus::missed;
    summary.missedCount = shift.status == ShiftStatus::missed || recordMissed ? 1 : 0;
    return summary;
}

DriverHoursSummary HoursCalculator::summarize(const RecordsByShift &records,
                                              int defaultGraceMinutes, const QList<Shift> &shifts,
                                              const GraceMinutesFor &graceMinutesFor)
{
    // The pairs point into shifts and records, so both must stay unchanged until the summary is
    // done; a shift without a record gets null.
    QList<ShiftRecord> paired;
    paired.reserve(shifts.size());
    for (const Shift &shift : shifts) {
        const auto found = records.constFind(shift.id);
        paired.append({&shift, found != records.cend() ? &found.value() : nullptr});
    }
    return summarize(std::move(paired), defaultGraceMinutes, graceMinutesFor);
}

DriverHoursSummary HoursCalculator::summarize(QList<ShiftRecord> shifts, int defaultGraceMinutes,
                                              const GraceMinutesFor &graceMinutesFor)
{
    // Pairs are sorted, not shifts: the same stable order without copying a shift.
    std::stable_sort(shifts.begin(), shifts.end(), [](const ShiftRecord &a, const ShiftRecord &b) {
        if (!a.shift->scheduledStart.isAtSameMomentAs(b.shift->scheduledStart))
            return a.shift->scheduledStart.isBefore(b.shift->scheduledStart);
        return a.shift->scheduledEnd.isBefore(b.shift->scheduledEnd);
    });
    DriverHoursSummary total;
    std::optional<DateTime> chainEnd;
    for (const ShiftRecord &each : std::as_const(shifts)) {
        const Shift &shift = *each.shift;
        const std::optional<int> ownGrace = graceMinutesFor ? graceMinutesFor(shift) : std::nullopt;
        // The shift is summed before it raises the chain end, or its own end would cut it to
        // nothing. If the first shift clocks out at 12:30, one planned from 12:00 to 16:00 has 210
        // scheduled minutes before its break.
        total = total
            + summarizeShift(each.record, ownGrace.value_or(defaultGraceMinutes), shift, chainEnd);
        if (shift.status != ShiftStatus::cancelled)
            raiseChainEnd(chainEnd, chainEndCandidate(each.record, shift));
    }
    return total;
}

int HoursCalculator::totalScheduledMinutes(const QList<Shift> &shifts)
{
    int total = 0;
    std::optional<DateTime> chainEnd;
    for (const Shift &shift : sortedByStart(shifts, false)) {
        if (shift.status == ShiftStatus::cancelled)
            continue;
        total += scheduledMinutes(shift, chainEnd);
        // Only planned ends guard here, so this total can differ from the scheduled minutes of
        // summarize, where a clock-out moves the chain end.
        if (shift.kind == ShiftKind::timed)
            raiseChainEnd(chainEnd, shift.scheduledEnd);
    }
    return total;
}

int HoursCalculator::totalQuarterNetMinutes(const RecordsByShift &records,
                                            const QList<Shift> &shifts)
{
    int total = 0;
    std::optional<DateTime> chainEnd;
    for (const Shift &shift : sortedByStart(shifts, false)) {
        if (shift.status == ShiftStatus::cancelled)
            continue;
        const auto found = records.constFind(shift.id);
        const AttendanceRecord *record = found != records.cend() ? &found.value() : nullptr;
        // A shift without a record adds nothing, yet a timed one still guards later shifts through
        // its planned end.
        if (record)
            total += quarterNetMinutes(*record, chainEnd, shift);
        raiseChainEnd(chainEnd, chainEndCandidate(record, shift));
    }
    return total;
}

int HoursCalculator::quarterNetMinutes(const AttendanceRecord &record,
                                       const std::optional<DateTime> &notBefore, const Shift &shift)
{
    if (!record.actualStart || !record.actualEnd)
        return 0;
    const auto differsByAMinute
        = [](const DateTime &a, const DateTime &b) { return wholeMinutesBetween(a, b) != 0; };
    // The record carries its own copy of the schedule. When either end differs from the shift's by
    // whole minutes, the shift's times and break are counted and the clock times need only exist.
    // This case is tested first, so it outranks officeAdjusted.
    const bool officeMovedShift = differsByAMinute(record.scheduledStart, shift.scheduledStart)
        || differsByAMinute(record.scheduledEnd, shift.scheduledEnd);
    if (officeMovedShift)
        return countWindow(shift.breakMinutes, shift.scheduledStart, shift.scheduledEnd, notBefore,
                           false);
    if (record.officeAdjusted)
        return countWindow(record.breakMinutes, *record.actualStart, *record.actualEnd, notBefore,
                           false);
    // Clocking in early adds no paid time.
    const DateTime start = record.actualStart->isAfter(record.scheduledStart)
        ? *record.actualStart
        : record.scheduledStart;
    // With 09:00 planned, a clock-in at 08:50 counts from 09:00, while 09:07 stays 09:07 until the
    // duration is rounded.
    return countWindow(record.breakMinutes, start, *record.actualEnd, notBefore, true);
}

QString HoursCalculator::formatMinutes(int minutes)
{
    const QString prefix = minutes < 0 ? QStringLiteral("-") : QString();
    // Widened before negation because the lowest int has no positive counterpart. 125 gives 2h 5m,
    // -45 gives -45m and 0 gives 0m.
    const qint64 size = minutes < 0 ? -qint64(minutes) : qint64(minutes);
    const qint64 hours = size / 60;
    const qint64 rest = size % 60;
    if (hours == 0)
        return QStringLiteral("%1%2m").arg(prefix).arg(rest);
    return QStringLiteral("%1%2h %3m").arg(prefix).arg(hours).arg(rest);
}

double HolidayHours::hoursToDays(const std::optional<double> &weeklyContractedHours, double hours)
{
    // A 30-hour week makes a 6-hour day, so 15 hours are 2.5 days. A missing, zero or negative
    // contract falls back to 8 hours, which also keeps the divisor above zero.
    const double dayHours = weeklyContractedHours && *weeklyContractedHours > 0
        ? *weeklyContractedHours / kWorkingDaysPerWeek
        : kDefaultDayHours;
    return hours / dayHours;
}
