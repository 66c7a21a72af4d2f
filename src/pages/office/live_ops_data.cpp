/*
 * Holds one load of the day's records in lookup form and derives from it what a board row shows.
 * The constructor filters, sorts and indexes the reads; the query methods then answer by shift,
 * driver or depot without changing anything. LiveShiftPresentation::of runs those queries for one
 * shift and stores the outcome, and the label and tint methods work from that stored row. Lateness
 * and row state both take their allowance from graceFor, so a change there moves them together.
 */
#include "pages/office/live_ops_data.h"

#include <QSet>
#include <algorithm>

#include "attendance/attendance_calculator.h"
#include "attendance/hours_calculator.h"
#include "checks/submitted_check_kind.h"
#include "rota/shift_formatters.h"

namespace live_ops_data_detail {

constexpr quint32 kLiveRed = 0xFFDC2626;
constexpr quint32 kLiveAmber = 0xFFF59E0B;
constexpr quint32 kLiveGreen = 0xFF16A34A;
constexpr quint32 kLiveBlue = 0xFF1E88C7;
constexpr quint32 kLiveGrey = 0xFF6B7280;
// 6 % and 8 % of 255.
constexpr quint32 kCriticalTint = (15u << 24) | (kLiveRed & 0x00FFFFFFu);
// The mask drops the base colour's FF alpha before the new one is put in; without it the tint
// would stay opaque. Here 20 is 0x14, which gives 0x14F59E0B.
constexpr quint32 kWarningTint = (20u << 24) | (kLiveAmber & 0x00FFFFFFu);

// The ids in first-seen order, each once.
QStringList liveUniqueIds(const QStringList &ids)
{
    // A list rather than a set, because the order decides how registrations are later joined for
    // display. The search is linear, which suits the few vehicles of one shift.
    QStringList unique;
    for (const QString &id : ids) {
        if (!unique.contains(id))
            unique.append(id);
    }
    return unique;
}

} // namespace live_ops_data_detail

namespace lodd = live_ops_data_detail;

LiveOpsData::LiveOpsData(CompanyClock clock, Company company, CompanyDateTime now, Reads reads)
    : m_clock(std::move(clock))
    , m_company(std::move(company))
    , m_now(std::move(now))
    , m_openAlerts(std::move(reads.openAlerts))
    , m_devices(std::move(reads.devices))
    , m_checks(std::move(reads.checks))
{
    for (Shift &shift : reads.shifts) {
        if (shift.status != ShiftStatus::cancelled)
            m_shifts.append(std::move(shift));
    }
    // The stable sort keeps shifts with the same start in their loaded order, so rows do not swap
    // places between loads that return the same order.
    std::stable_sort(m_shifts.begin(), m_shifts.end(), [](const Shift &a, const Shift &b) {
        return a.scheduledStart < b.scheduledStart;
    });
    for (AttendanceRecord &record : reads.attendance)
        m_attendance.insert(record.shiftId, std::move(record));
    for (Depot &depot : reads.depots)
        m_depots.insert(depot.id, std::move(depot));
    for (Vehicle &vehicle : reads.vehicles)
        m_vehicles.insert(vehicle.id, std::move(vehicle));
    // Appending keeps the loaded order within each vehicle, and the usages below keep theirs
    // within each driver.
    for (Defect &defect : reads.openDefects)
        m_defects[defect.vehicleId].append(std::move(defect));
    for (ShiftVehicleUsage &usage : reads.activeUsages)
        m_usages[usage.driverId].append(std::move(usage));
}

QList<ShiftVehicleUsage> LiveOpsData::activeUsagesFor(const QString &driverId) const
{
    // A driver with no active usage gets an empty list, so callers need no separate test.
    return m_usages.value(driverId);
}

int LiveOpsData::graceFor(const Shift &shift) const
{
    // Both a shift without a depot and one whose depot was not loaded fall through to the company
    // default.
    if (shift.depotId) {
        const auto depot = m_depots.constFind(*shift.depotId);
        if (depot != m_depots.constEnd())
            return depot->attendanceGraceMinutes;
    }
    return m_company.defaultAttendanceGraceMinutes;
}

std::optional<WalkaroundCheck> LiveOpsData::latestCheckFor(const QString &driverId) const
{
    std::optional<WalkaroundCheck> latest;
    for (const WalkaroundCheck &check : m_checks) {
        if (check.driverId != driverId
            || SubmittedCheckKindX::of(check) != SubmittedCheckKind::plimsorra)
            continue;
        // Compares start times instead of trusting the list order, which follows submission. The
        // strict comparison keeps the first of two checks that started at the same moment.
        if (!latest || latest->startedAt < check.startedAt)
            latest = check;
    }
    return latest;
}

QList<Alert> LiveOpsData::alertsFor(const Shift &shift) const
{
    QList<Alert> alerts;
    for (const Alert &alert : m_openAlerts) {
        // One condition for both links, so an alert that names the shift and its driver is added
        // once. A driver's alert raised for another shift is included as well.
        if ((alert.shiftId && *alert.shiftId == shift.id)
            || (alert.driverId && *alert.driverId == shift.driverId))
            alerts.append(alert);
    }
    return alerts;
}

int LiveOpsData::lateMinutesFor(const Shift &shift) const
{
    // Without an actual start there is nothing to measure, so a driver who has not arrived gives 0
    // here however overdue; the row's state has to tell that case.
    const auto record = m_attendance.constFind(shift.id);
    if (record == m_attendance.constEnd() || !record->actualStart)
        return 0;
    return AttendanceCalculator::lateMinutes(*record->actualStart, graceFor(shift),
                                             shift.scheduledStart);
}

QString LiveOpsData::latenessLabelFor(const Shift &shift) const
{
    const int minutes = lateMinutesFor(shift);
    return minutes > 0 ? HoursCalculator::formatMinutes(minutes) : QString();
}

QString LiveOpsData::lateReasonFor(const Shift &shift) const
{
    // A manual start can carry a reason although it was on time, and this test keeps such a reason
    // off the board. Past it, the attendance record is known to exist, since lateness was worked
    // out from it.
    if (lateMinutesFor(shift) < 1)
        return {};
    const AttendanceRecord record = m_attendance.value(shift.id);
    return record.manualStartReason ? record.manualStartReason->trimmed() : QString();
}

QString LiveOpsData::depotNameOf(const QString &depotId) const
{
    const auto depot = m_depots.constFind(depotId);
    return depot == m_depots.constEnd() ? depotId : depot->name;
}

QString LiveOpsData::deviceStatusLine(const DepotDevice &device) const
{
    QString line = depotNameOf(device.depotId) + QStringLiteral(" · ")
        + (isOnline(device) ? QStringLiteral("Online") : QStringLiteral("Offline"));
    if (device.lastHeartbeatAt)
        line += QStringLiteral(" · Last heartbeat ")
            + m_clock.formatDateTime(*device.lastHeartbeatAt);
    return line;
}

quint32 liveStateColor(LiveOperationalState state)
{
    // There is no default label, so a compiler can warn when a new state is not handled. At run
    // time such a state would be grey, like expected.
    switch (state) {
    case LiveOperationalState::missed:
    case LiveOperationalState::notArrived:
        return lodd::kLiveRed;
    case LiveOperationalState::late:
    case LiveOperationalState::dueSoon:
        return lodd::kLiveAmber;
    case LiveOperationalState::completed:
    case LiveOperationalState::arrived:
    case LiveOperationalState::onShift:
    case LiveOperationalState::working:
        return lodd::kLiveGreen;
    case LiveOperationalState::walkaroundInProgress:
        return lodd::kLiveBlue;
    case LiveOperationalState::expected:
        break;
    }
    return lodd::kLiveGrey;
}

LiveShiftPresentation LiveShiftPresentation::of(const Shift &shift, const LiveOpsData &data)
{
    LiveShiftPresentation row;
    row.shift = shift;
    // Attendance, alerts and the latest check must be filled in before derive is called, as it
    // takes all three from the row.
    const auto record = data.attendanceByShiftId().constFind(shift.id);
    if (record != data.attendanceByShiftId().constEnd())
        row.attendance = *record;
    row.alerts = data.alertsFor(shift);
    row.latestCheck = data.latestCheckFor(shift.driverId);
    row.state = LiveOperationsState::derive(row.attendance, data.graceFor(shift), row.latestCheck,
                                            data.now(), row.alerts, shift);

    const QList<ShiftVehicleUsage> usages = data.activeUsagesFor(shift.driverId);
    QStringList inUseIds;
    QStringList inUseRegistrations;
    for (const ShiftVehicleUsage &usage : usages) {
        inUseIds.append(usage.vehicleId);
        inUseRegistrations.append(usage.vehicleRegistrationSnapshot);
    }
    inUseIds = lodd::liveUniqueIds(inUseIds);
    row.inUseRegistrations = inUseRegistrations.join(QStringLiteral(", "));

    const QStringList plannedIds
        = lodd::liveUniqueIds(shift.normalizedVehicleAssignment().vehicleIds);
    QStringList assigned;
    // A planned vehicle that was not loaded is shown by its id, so the plan does not look shorter
    // than it is.
    for (const QString &id : plannedIds) {
        const auto vehicle = data.vehiclesById().constFind(id);
        assigned.append(vehicle == data.vehiclesById().constEnd() ? id : vehicle->registration);
    }
    row.assignedRegistrations = assigned.join(QStringLiteral(", "));

    // No plan means no mismatch, even with a vehicle in use; a plan with nothing in use counts as
    // one. Otherwise the ids are compared as sets, so order does not matter: planned A, B matches
    // in use B, A, while A alone does not.
    if (plannedIds.isEmpty())
        row.vehicleMismatch = false;
    else if (inUseIds.isEmpty())
        row.vehicleMismatch = true;
    else
        row.vehicleMismatch = QSet<QString>(inUseIds.begin(), inUseIds.end())
            != QSet<QString>(plannedIds.begin(), plannedIds.end());

    // Vehicles in use replace the planned ones here, so defects and out-of-service flags describe
    // what the driver has now. The plan is used while nothing is in use.
    const QStringList rowIds = inUseIds.isEmpty() ? plannedIds : inUseIds;
    for (const QString &id : rowIds) {
        const auto vehicle = data.vehiclesById().constFind(id);
        if (vehicle != data.vehiclesById().constEnd()) {
            row.vehicles.append(*vehicle);
            if (vehicle->operationalStatus == VehicleOperationalStatus::outOfService)
                row.outOfServiceVehicles.append(*vehicle);
        }
        // A vehicle the load did not return still has its defects counted.
        for (const Defect &defect : data.openDefectsByVehicleId().value(id)) {
            ++row.openDefectCount;
            if (defect.severity == DefectSeverity::critical)
                row.hasCriticalDefect = true;
        }
    }

    row.m_shiftTimes = ShiftFormatters::scheduleLabel(shift, data.clock());
    // Built up part by part, so a missing method, reason or lateness leaves no stray separator.
    // With all of them it reads "Arrived", the time, the method in brackets, the reason, then for
    // example "7m late". Without an actual start the label stays unset.
    if (row.attendance && row.attendance->actualStart) {
        QString arrival
            = QStringLiteral("Arrived ") + data.clock().formatTime(*row.attendance->actualStart);
        if (row.attendance->checkInMethod)
            arrival += QStringLiteral(" (") + attendanceMethodName(*row.attendance->checkInMethod)
                + u')';
        const QString reason = data.lateReasonFor(shift);
        if (!reason.isEmpty())
            arrival += QStringLiteral(" · ") + reason;
        const QString lateness = data.latenessLabelFor(shift);
        if (!lateness.isEmpty())
            arrival += QStringLiteral(" · ") + lateness + QStringLiteral(" late");
        row.m_arrival = arrival;
    }
    return row;
}

QString LiveShiftPresentation::summaryLine() const
{
    const std::optional<QString> depot = ShiftFormatters::depotLabel(shift);
    return depot ? m_shiftTimes + QStringLiteral(" · ") + *depot : m_shiftTimes;
}

QString LiveShiftPresentation::depotLabel() const
{
    return ShiftFormatters::depotLabelOrFallback(shift);
}

std::optional<QString> LiveShiftPresentation::vehicleLabel() const
{
    // The same preference as for the row's vehicles: in use first, then planned, and no label when
    // both are blank.
    if (!inUseRegistrations.isEmpty())
        return inUseRegistrations;
    if (!assignedRegistrations.isEmpty())
        return assignedRegistrations;
    return std::nullopt;
}

QString LiveShiftPresentation::walkaroundLabel() const
{
    return QStringLiteral("Plimsorra: ")
        + (latestCheck ? WalkaroundCheckStatusX::name(latestCheck->status)
                       : QStringLiteral("None today"));
}

std::optional<quint32> LiveShiftPresentation::rowTint() const
{
    if (!outOfServiceVehicles.isEmpty() || hasCriticalDefect)
        return lodd::kCriticalTint;
    // The dueSoon state has an amber badge in liveStateColor but does not tint the row by itself.
    if (!alerts.isEmpty() || state == LiveOperationalState::late
        || state == LiveOperationalState::notArrived || state == LiveOperationalState::missed)
        return lodd::kWarningTint;
    return std::nullopt;
}

QString LiveShiftPresentation::stateLabel() const
{
    return LiveOperationsState::label(state, shift);
}
