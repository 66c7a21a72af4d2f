/*
 * Translates shift enums to and from their wire text and holds the shift rules that need more than
 * a line. One table per enum serves both directions, so reading and writing cannot drift apart.
 * The member functions derive their answers from the record's current fields and change nothing in
 * it; copyWith returns a new shift.
 */
#include "rota/shift.h"

#include "backend/wire_value_table.h"

namespace {

constexpr qint64 microsPerMinute = 60'000'000;

template <typename T> T valueOr(const std::optional<T> &change, const T &current)
{
    return change ? *change : current;
}

// An optional field fails deduction in the overload above, because T would have to be two types at
// once, and lands here. Returning the optional whole lets an unset field stay unset when no change
// is given.
template <typename T>
std::optional<T> valueOr(const std::optional<T> &change, const std::optional<T> &current)
{
    return change ? change : current;
}

} // namespace

namespace {

constexpr WireValue<ShiftStatus> kShiftStatusWire[] = {
    {ShiftStatus::scheduled, "scheduled"},
    {ShiftStatus::cancelled, "cancelled"},
    {ShiftStatus::completed, "completed"},
    {ShiftStatus::missed, "missed"},
};

constexpr WireValue<ShiftKind> kShiftKindWire[] = {
    {ShiftKind::timed, "timed"},
    {ShiftKind::standby, "standby"},
};

constexpr WireValue<StandbyPeriod> kStandbyPeriodWire[] = {
    {StandbyPeriod::morning, "morning"},
    {StandbyPeriod::afternoon, "afternoon"},
    {StandbyPeriod::evening, "evening"},
};

constexpr WireValue<VehicleAssignmentMode> kVehicleAssignmentModeWire[] = {
    {VehicleAssignmentMode::none, "none"},
    {VehicleAssignmentMode::fixed, "fixed"},
    {VehicleAssignmentMode::pool, "pool"},
};

} // namespace

ShiftStatus shiftStatusFromString(const std::optional<QString> &text)
{
    // Text with no match in the table falls back to scheduled, so the caller always gets a usable
    // status.
    return wireTableMatch(kShiftStatusWire, text).value_or(ShiftStatus::scheduled);
}

ShiftKind shiftKindFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kShiftKindWire, text).value_or(ShiftKind::timed);
}

std::optional<StandbyPeriod> standbyPeriodFromString(const std::optional<QString> &text)
{
    // No fallback here: a shift may have no standby period, and the caller decides what that
    // means.
    return wireTableMatch(kStandbyPeriodWire, text);
}

VehicleAssignmentMode vehicleAssignmentModeFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kVehicleAssignmentModeWire, text).value_or(VehicleAssignmentMode::none);
}

QString shiftStatusWireValue(ShiftStatus status)
{
    return wireTableText(kShiftStatusWire, status);
}

QString shiftKindWireValue(ShiftKind kind)
{
    return wireTableText(kShiftKindWire, kind);
}

QString standbyPeriodWireValue(StandbyPeriod period)
{
    return wireTableText(kStandbyPeriodWire, period);
}

QString vehicleAssignmentModeWireValue(VehicleAssignmentMode mode)
{
    return wireTableText(kVehicleAssignmentModeWire, mode);
}

Shift Shift::copyWith(const Changes &changes) const
{
    // Starting from the whole record carries over the fields Changes does not list, such as depot,
    // break, notes and kind.
    Shift copy = *this;
    copy.id = valueOr(changes.id, id);
    copy.companyId = valueOr(changes.companyId, companyId);
    copy.driverId = valueOr(changes.driverId, driverId);
    copy.driverNameSnapshot = valueOr(changes.driverNameSnapshot, driverNameSnapshot);
    copy.scheduledStart = valueOr(changes.scheduledStart, scheduledStart);
    copy.scheduledEnd = valueOr(changes.scheduledEnd, scheduledEnd);
    copy.nonWorkingStart = valueOr(changes.nonWorkingStart, nonWorkingStart);
    copy.nonWorkingEnd = valueOr(changes.nonWorkingEnd, nonWorkingEnd);
    copy.standbyConfirmedAt = valueOr(changes.standbyConfirmedAt, standbyConfirmedAt);
    copy.status = valueOr(changes.status, status);
    copy.createdAt = valueOr(changes.createdAt, createdAt);
    copy.cancelledAt = valueOr(changes.cancelledAt, cancelledAt);
    copy.cancellationReason = valueOr(changes.cancellationReason, cancellationReason);
    return copy;
}

int Shift::nonWorkingMinutes() const
{
    if (!nonWorkingStart || !nonWorkingEnd)
        return 0;
    // Integer division truncates toward zero, which is the rounding wanted.
    const qint64 minutes = nonWorkingEnd->microsecondsSince(*nonWorkingStart) / microsPerMinute;
    // A finish at or before the start counts as 0, and so does a window under a minute: 12:00:00
    // to 12:00:40 gives 0, while 12:00:00 to 12:45:30 gives 45.
    return minutes > 0 ? static_cast<int>(minutes) : 0;
}

bool Shift::wasAddedAfterStart() const
{
    if (kind == ShiftKind::standby || status == ShiftStatus::cancelled || !createdAt)
        return false;
    // Creation at the exact start already counts as after it.
    return !createdAt->isBefore(scheduledStart);
}

NormalizedVehicleAssignment Shift::normalizeVehicleAssignment(const QStringList &vehicleIds,
                                                              VehicleAssignmentMode mode)
{
    // Only the first vehicle survives: pool with vehicles A and B becomes fixed with A. Fixed with
    // an empty list becomes none, so mode and list agree.
    if (mode != VehicleAssignmentMode::none && !vehicleIds.isEmpty())
        return {{vehicleIds.first()}, VehicleAssignmentMode::fixed};
    return {{}, VehicleAssignmentMode::none};
}

bool Shift::rangesOverlap(const platform::DateTime &startA, const platform::DateTime &endA,
                          const platform::DateTime &startB, const platform::DateTime &endB)
{
    // For 08:00-12:00 and 12:00-16:00 the second test fails, as 12:00 is not before 12:00. A
    // zero-length range strictly inside another still overlaps it.
    return startA.isBefore(endB) && startB.isBefore(endA);
}
