#include "rota/shift.h"

namespace {

constexpr qint64 microsPerMinute = 60'000'000;

template <typename T> T valueOr(const std::optional<T> &change, const T &current)
{
    return change ? *change : current;
}

template <typename T>
std::optional<T> valueOr(const std::optional<T> &change, const std::optional<T> &current)
{
    return change ? change : current;
}

} // namespace

ShiftStatus shiftStatusFromString(const std::optional<QString> &text)
{
    if (text == QLatin1String("cancelled"))
        return ShiftStatus::cancelled;
    if (text == QLatin1String("completed"))
        return ShiftStatus::completed;
    if (text == QLatin1String("missed"))
        return ShiftStatus::missed;
    return ShiftStatus::scheduled;
}

ShiftKind shiftKindFromString(const std::optional<QString> &text)
{
    return text == QLatin1String("standby") ? ShiftKind::standby : ShiftKind::timed;
}

std::optional<StandbyPeriod> standbyPeriodFromString(const std::optional<QString> &text)
{
    if (text == QLatin1String("morning"))
        return StandbyPeriod::morning;
    if (text == QLatin1String("afternoon"))
        return StandbyPeriod::afternoon;
    if (text == QLatin1String("evening"))
        return StandbyPeriod::evening;
    return std::nullopt;
}

VehicleAssignmentMode vehicleAssignmentModeFromString(const std::optional<QString> &text)
{
    if (text == QLatin1String("fixed"))
        return VehicleAssignmentMode::fixed;
    if (text == QLatin1String("pool"))
        return VehicleAssignmentMode::pool;
    return VehicleAssignmentMode::none;
}

QString shiftStatusWireValue(ShiftStatus status)
{
    switch (status) {
    case ShiftStatus::scheduled:
        return QStringLiteral("scheduled");
    case ShiftStatus::cancelled:
        return QStringLiteral("cancelled");
    case ShiftStatus::completed:
        return QStringLiteral("completed");
    case ShiftStatus::missed:
        return QStringLiteral("missed");
    }
    return QStringLiteral("scheduled");
}

QString shiftKindWireValue(ShiftKind kind)
{
    return kind == ShiftKind::standby ? QStringLiteral("standby") : QStringLiteral("timed");
}

QString standbyPeriodWireValue(StandbyPeriod period)
{
    switch (period) {
    case StandbyPeriod::morning:
        return QStringLiteral("morning");
    case StandbyPeriod::afternoon:
        return QStringLiteral("afternoon");
    case StandbyPeriod::evening:
        return QStringLiteral("evening");
    }
    return QStringLiteral("morning");
}

QString vehicleAssignmentModeWireValue(VehicleAssignmentMode mode)
{
    switch (mode) {
    case VehicleAssignmentMode::none:
        return QStringLiteral("none");
    case VehicleAssignmentMode::fixed:
        return QStringLiteral("fixed");
    case VehicleAssignmentMode::pool:
        return QStringLiteral("pool");
    }
    return QStringLiteral("none");
}

Shift Shift::copyWith(const Changes &changes) const
{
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
    return minutes > 0 ? static_cast<int>(minutes) : 0;
}

bool Shift::wasAddedAfterStart() const
{
    if (kind == ShiftKind::standby || status == ShiftStatus::cancelled || !createdAt)
        return false;
    return !createdAt->isBefore(scheduledStart);
}

NormalizedVehicleAssignment Shift::normalizeVehicleAssignment(const QStringList &vehicleIds,
                                                              VehicleAssignmentMode mode)
{
    if (mode != VehicleAssignmentMode::none && !vehicleIds.isEmpty())
        return {{vehicleIds.first()}, VehicleAssignmentMode::fixed};
    return {{}, VehicleAssignmentMode::none};
}

bool Shift::rangesOverlap(const platform::DateTime &startA, const platform::DateTime &endA,
                          const platform::DateTime &startB, const platform::DateTime &endB)
{
    return startA.isBefore(endB) && startB.isBefore(endA);
}
