/*
 * Works out one board state per shift and the text shown for it. derive is a ladder of checks
 * where the first match wins, so the order of its branches is the rule: the shift's own status and
 * kind, then missed and completed evidence, then a clock-in, then alerts, then the clock. label
 * looks at the shift again before the state, because standby and cancelled shifts share states
 * with ordinary ones and would otherwise read the same.
 */
#include "attendance/live_operations_state.h"

#include <algorithm>

#include "attendance/attendance_calculator.h"

namespace {

// A row is handed every open alert of its driver; only one about this shift, or about no
// shift in particular, says how this shift went: yesterday's missed shift does not make the one
// starting this afternoon missed.
bool hasAlert(const QList<Alert> &alerts, AlertType type, const Shift &shift)
{
    return std::any_of(alerts.cbegin(), alerts.cend(), [type, &shift](const Alert &alert) {
        return alert.type == type && (!alert.shiftId || *alert.shiftId == shift.id);
    });
}

} // namespace

LiveOperationalState LiveOperationsState::derive(const std::optional<AttendanceRecord> &record,
                                                 int graceMinutes,
                                                 const std::optional<WalkaroundCheck> &latestCheck,
                                                 const CompanyDateTime &now,
                                                 const QList<Alert> &alerts, const Shift &shift)
{
    if (shift.status == ShiftStatus::cancelled)
        return LiveOperationalState::missed;
    // From here on a standby shift stays expected, whatever its record, alerts or the time say.
    // Only cancellation, tested above, outranks it.
    if (shift.kind == ShiftKind::standby)
        return LiveOperationalState::expected;
    // The three sources of missed come before completed, so a missed mark wins even when the
    // record also has an actual end.
    if (shift.status == ShiftStatus::missed)
        return LiveOperationalState::missed;
    if (record && record->status == AttendanceStatus::missed)
        return LiveOperationalState::missed;
    if (hasAlert(alerts, AlertType::shiftMissed, shift))
        return LiveOperationalState::missed;
    if ((record && record->actualEnd) || shift.status == ShiftStatus::completed)
        return LiveOperationalState::completed;

    if (record && record->actualStart) {
        // A draft check hides whether the driver started late; lateness is looked at only once no
        // draft is open.
        if (latestCheck && latestCheck->status == WalkaroundCheckStatus::draft)
            return LiveOperationalState::walkaroundInProgress;
        // A start with late minutes beyond the grace gives working, one without gives onShift.
        if (AttendanceCalculator::lateMinutes(*record->actualStart, graceMinutes,
                                              shift.scheduledStart)
            > 0)
            return LiveOperationalState::working;
        return LiveOperationalState::onShift;
    }

    // Without a clock-in, alerts already raised outrank the clock, and not arrived outranks late
    // when both are open.
    if (hasAlert(alerts, AlertType::driverNotArrived, shift))
        return LiveOperationalState::notArrived;
    if (hasAlert(alerts, AlertType::driverLate, shift))
        return LiveOperationalState::late;
    const platform::DateTime at = now.instant();
    // With a start at 08:00 and 10 grace minutes, 08:10 exactly is not yet late.
    if (at.isAfter(shift.scheduledStart.addMinutes(graceMinutes)))
        return LiveOperationalState::late;
    // Both ends are exclusive: for an 08:00 start this holds after 07:30 and before 08:00. From
    // 08:00 to the end of the grace the state is expected again.
    if (at.isAfter(shift.scheduledStart.addMinutes(-kDueSoonMinutes))
        && at.isBefore(shift.scheduledStart))
        return LiveOperationalState::dueSoon;
    return LiveOperationalState::expected;
}

QString LiveOperationsState::label(LiveOperationalState state, const Shift &shift)
{
    if (shift.kind == ShiftKind::standby)
        return QStringLiteral("Standby");
    // A cancelled shift counts with the missed ones on the board, but was never missed: the
    // driver was told not to come.
    if (shift.status == ShiftStatus::cancelled)
        return QStringLiteral("Cancelled");
    // There is no default case, so a compiler can warn when a new state has no label. The return
    // below the switch serves only values outside the enum.
    switch (state) {
    case LiveOperationalState::expected:
        return QStringLiteral("Expected");
    case LiveOperationalState::dueSoon:
        return QStringLiteral("Due soon");
    case LiveOperationalState::arrived:
        return QStringLiteral("Arrived");
    case LiveOperationalState::late:
        return QStringLiteral("Late");
    case LiveOperationalState::notArrived:
        return QStringLiteral("Not arrived");
    case LiveOperationalState::onShift:
        return QStringLiteral("On shift");
    case LiveOperationalState::walkaroundInProgress:
        return QStringLiteral("Walkaround in progress");
    case LiveOperationalState::working:
        return QStringLiteral("Working");
    case LiveOperationalState::completed:
        return QStringLiteral("Completed");
    case LiveOperationalState::missed:
        return QStringLiteral("Missed");
    }
    return QStringLiteral("Expected");
}
