/*
 * Builds the report models from lists the caller has already loaded; nothing here fetches or
 * stores data. Each builder follows the same path: it drops entries out of scope, makes rows with
 * derived values, sums them and sorts them for display. The current time arrives as an argument
 * where it matters, so a result depends only on the inputs. buildInsights comes last in the chain,
 * since it reads the finished attendance, defect and walkaround reports and turns them into short
 * messages. Working indexes hold pointers or positions into the caller's lists, so those lists
 * must stay alive and unchanged during a call.
 */
#include "reports/report_calculators.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "attendance/attendance_calculator.h"
#include "attendance/hours_calculator.h"

using platform::DateTime;

namespace {

constexpr qint64 kMicrosPerDay = 86'400'000'000;
// The comparison against this is strict: a rise of exactly 2000 between two readings passes,
// 2000.5 is flagged.
constexpr double kSuspiciousJump = 2000;

// The time that places a check in a report: submission if there was one, otherwise the start. The
// reference points into the check itself, so it must not outlive it.
const DateTime &checkTime(const WalkaroundCheck &check)
{
    return check.submittedAt ? *check.submittedAt : check.startedAt;
}

// Tells whether a filter rules a value out. An unset filter rules out nothing, which lets callers
// chain these tests without first asking which filters are set.
bool differs(const std::optional<QString> &wanted, const QString &actual)
{
    return wanted && *wanted != actual;
}

// For fields that may be absent: once a filter is set, an absent value counts as different, so a
// shift with no depot drops out of a report for one depot.
bool differs(const std::optional<QString> &wanted, const std::optional<QString> &actual)
{
    return wanted && (!actual || *wanted != *actual);
}

// Maps ids to pointers into the given list, which avoids copying shifts. The index is valid only
// while that list is neither destroyed nor modified. If an id occurs twice, the later shift wins.
QHash<QString, const Shift *> shiftsById(const QList<Shift> &shifts)
{
    QHash<QString, const Shift *> index;
    index.reserve(shifts.size());
    for (const Shift &shift : shifts)
        index.insert(shift.id, &shift);
    return index;
}

// Gives null for an unknown id, so callers must test the result before reading the shift.
const Shift *findShift(const QHash<QString, const Shift *> &index, const QString &id)
{
    return index.value(id, nullptr);
}

// Shared by checks claimed by a vehicle use and checks that stand alone, so both get the same
// label and state rules. The caller decides which shift and usage ids to show, because for a
// claimed check they may come from the use. A null shift just leaves the depot name unset.
WalkaroundComplianceRow checkRow(const WalkaroundCheck &check, const Shift *shift,
                                 std::optional<QString> shiftId, std::optional<QString> usageId)
{
    WalkaroundComplianceRow row;
    row.state = checkHasDefects(check) ? WalkaroundComplianceState::defects
                                       : WalkaroundComplianceState::passed;
    row.label
        = (row.state == WalkaroundComplianceState::defects ? QStringLiteral("Defect walkaround · ")
                                                           : QStringLiteral("Passed walkaround · "))
        + check.vehicle.registration;
    row.driverName = check.driverNameSnapshot;
    row.registration = check.vehicle.registration;
    row.depotName = shift ? shift->depotNameSnapshot : std::nullopt;
    row.shiftId = std::move(shiftId);
    row.checkId = check.id;
    row.usageId = std::move(usageId);
    row.occurredAt = checkTime(check);
    row.tyreTreadDepths = check.tyreTreadDepths;
    return row;
}

// Handles states made by checkRow, which are either defects or passed. Anything but defects lands
// in passed, so a missing row must not come through here; it has its own counter in the caller.
void countCheck(WalkaroundComplianceSummary &summary, WalkaroundComplianceState state)
{
    if (state == WalkaroundComplianceState::defects)
        ++summary.withDefects;
    else
        ++summary.passed;
}

} // namespace

// The range is only copied into the report; shifts are not tested against it, so the caller must
// pass shifts that already belong to the period. Rows come out in order of scheduled start,
// earliest first.
AttendanceReport ReportCalculators::buildAttendance(
    const AttendanceByShift &attendanceByShift, const GraceMinutesFor &graceMinutesFor,
    const QSet<QString> &deletedShiftIds, const DateTime &now, const ReportDateRange &range,
    const QList<Shift> &shifts, const ReportFilters &filters)
{
    // Ordered before the rows are made: sorting pointers is far cheaper than sorting rows, and
    // the stable order is the same.
    std::vector<const Shift *> expected;
    expected.reserve(std::size_t(shifts.size()));
    for (const Shift &shift : shifts) {
        // Cancelled and standby shifts never become rows, so they cannot be counted as missed or
        // add to the total.
        if (shift.status == ShiftStatus::cancelled || shift.kind == ShiftKind::standby)
            continue;
        if (deletedShiftIds.contains(shift.id) || differs(filters.driverId, shift.driverId)
            || differs(filters.depotId, shift.depotId))
            continue;
        expected.push_back(&shift);
    }
    std::stable_sort(expected.begin(), expected.end(), [](const Shift *a, const Shift *b) {
        return a->scheduledStart.isBefore(b->scheduledStart);
    });

    QList<AttendanceReportRow> rows;
    rows.reserve(qsizetype(expected.size()));
    for (const Shift *each : expected) {
        const Shift &shift = *each;
        const auto found = attendanceByShift.constFind(shift.id);
        // A shift without a record is normal here and is passed on as null, so that the status can
        // still be derived from the schedule and the current time.
        const AttendanceRecord *record
            = found == attendanceByShift.constEnd() ? nullptr : &found.value();
        // An empty callback means no grace at all.
        const int grace = graceMinutesFor ? graceMinutesFor(shift) : 0;
        const AttendanceStatus status
            = AttendanceCalculator::deriveStatus(record, grace, now, shift);
        // The status is derived, not stored, so this filter can only run after the calculation.
        // Because it runs before the summary, the totals describe the filtered rows only, unlike
        // the compliance state filter in buildWalkaroundCompliance.
        if (filters.attendanceStatus && *filters.attendanceStatus != status)
            continue;

        AttendanceReportRow row;
        row.shiftId = shift.id;
        row.driverId = shift.driverId;
        // Names fall back from the record's snapshot to the shift's, then to the driver id, so the
        // row still has something to show when both snapshots are empty.
        if (record && !record->driverNameSnapshot.isEmpty())
            row.driverName = record->driverNameSnapshot;
        else if (!shift.driverNameSnapshot.isEmpty())
            row.driverName = shift.driverNameSnapshot;
        else
            row.driverName = shift.driverId;
        row.depotName = shift.depotNameSnapshot;
        if (!row.depotName && record)
            row.depotName = record->depotNameSnapshot;
        row.scheduledStart = shift.scheduledStart;
        row.scheduledEnd = shift.scheduledEnd;
        row.status = status;
        if (record) {
            // Lateness needs a real start to measure from; without one the field keeps its initial
            // value.
            if (record->actualStart)
                row.lateMinutes = AttendanceCalculator::lateMinutes(*record->actualStart, grace,
                                                                    shift.scheduledStart);
            row.actualStart = record->actualStart;
            row.actualEnd = record->actualEnd;
            row.checkInMethod = record->checkInMethod;
            row.officeAdjusted = record->officeAdjusted;
            row.overtimeStatus = record->overtimeStatus;
            row.manualStartReason = record->manualStartReason;
            row.manualEndReason = record->manualEndReason;
            row.overtimeRequestedEnd = record->overtimeRequestedEnd;
            row.overtimeReasonKey = record->overtimeReasonKey;
            row.overtimeDetails = record->overtimeDetails;
        }
        rows.append(std::move(row));
    }

    AttendanceReportSummary summary;
    summary.total = int(rows.size());
    for (const AttendanceReportRow &row : rows) {
        // A missed shift counts in the total and in missed, then leaves the loop, so it can't also
        // be counted as completed, late or on time.
        if (row.status == AttendanceStatus::missed) {
            ++summary.missed;
            continue;
        }
        if (row.actualEnd || row.status == AttendanceStatus::completed)
            ++summary.completed;
        // Without an actual start a shift is neither late nor on time. Late, on time and missed
        // can therefore add up to less than the total, for example while a shift is still to come.
        if (!row.actualStart)
            continue;
        // Either sign is enough. A row with late status but zero late minutes raises the late
        // count and adds nothing to the minutes.
        if (row.lateMinutes > 0 || row.status == AttendanceStatus::late) {
            ++summary.late;
            summary.totalLateMinutes += row.lateMinutes;
        } else {
            ++summary.onTime;
        }
    }
    return {range, std::move(rows), summary};
}

// Collects each driver's shifts first, then makes one row per driver with the shifts nested inside
// it. As in buildAttendance the range is only passed through, but standby shifts stay in here;
// only cancelled ones are dropped.
DriverHoursReport ReportCalculators::buildHours(const AttendanceByShift &attendanceByShift,
                                                int graceMinutes, const DateTime &now,
                                                const ReportDateRange &range,
                                                const QList<Shift> &shifts)
{
    QList<QList<const Shift *>> groups;
    // Holds positions in groups, not pointers, because appending a new group may move the existing
    // ones in memory.
    QHash<QString, qsizetype> groupOfDriver;
    for (const Shift &shift : shifts) {
        if (shift.status == ShiftStatus::cancelled)
            continue;
        const auto found = groupOfDriver.constFind(shift.driverId);
        if (found == groupOfDriver.constEnd()) {
            groupOfDriver.insert(shift.driverId, groups.size());
            groups.append({&shift});
        } else {
            groups[found.value()].append(&shift);
        }
    }

    DriverHoursReport report{range, {}, {}};
    report.rows.reserve(groups.size());
    // Each shift is paired with its record once; the records are read where they are held,
    // never copied.
    QList<HoursCalculator::ShiftRecord> paired;
    for (const QList<const Shift *> &group : groups) {
        paired.clear();
        paired.reserve(group.size());
        DriverHoursReportRow row;
        for (const Shift *shift : group) {
            const auto found = attendanceByShift.constFind(shift->id);
            const bool endedBeforeNow = shift->scheduledEnd.isBefore(now);
            // No record is a gap once the shift is marked completed or its scheduled end has
            // passed. A future shift without a record is not counted. Either way it is still
            // paired, with a null record, so the summary sees the whole schedule.
            if (found == attendanceByShift.constEnd()) {
                if (shift->status == ShiftStatus::completed || endedBeforeNow)
                    ++row.incompleteAttendance;
                paired.append({shift, nullptr});
                continue;
            }
            paired.append({shift, &found.value()});
            // With a record, the gap is a start without an end after the scheduled finish. A shift
            // that is still running, or a record with no start, isn't counted.
            if (found->actualStart && !found->actualEnd && endedBeforeNow)
                ++row.incompleteAttendance;
        }
        row.summary = HoursCalculator::summarize(paired, graceMinutes);
        report.total = report.total + row.summary;

        // A group is created together with its first shift, so first() never meets an empty list.
        // The driver's name comes from that shift, in the caller's order, not from the newest one.
        const Shift &first = *group.first();
        row.driverId = first.driverId;
        row.driverName
            = first.driverNameSnapshot.isEmpty() ? first.driverId : first.driverNameSnapshot;

        // Sorts a copy, so the display order of the nested shifts is kept apart from the pairing
        // order that summarize was given.
        QList<HoursCalculator::ShiftRecord> newestFirst = paired;
        std::stable_sort(newestFirst.begin(), newestFirst.end(), [](const auto &a, const auto &b) {
            return a.shift->scheduledStart.isAfter(b.shift->scheduledStart);
        });
        row.shifts.reserve(newestFirst.size());
        for (const HoursCalculator::ShiftRecord &each : std::as_const(newestFirst)) {
            const Shift *shift = each.shift;
            const AttendanceRecord *record = each.record;
            DriverHoursShiftRecord shiftRecord;
            shiftRecord.shiftId = shift->id;
            shiftRecord.scheduledStart = shift->scheduledStart;
            shiftRecord.scheduledEnd = shift->scheduledEnd;
            shiftRecord.depotName = shift->depotNameSnapshot;
            if (record) {
                shiftRecord.actualStart = record->actualStart;
                shiftRecord.actualEnd = record->actualEnd;
            }
            shiftRecord.summary = HoursCalculator::summarizeShift(record, graceMinutes, *shift);
            row.shifts.append(std::move(shiftRecord));
        }
        report.rows.append(std::move(row));
    }
    // This is a plain comparison of character codes, so capitals come before lower case: "Zed"
    // sorts ahead of "adams". Drivers with equal names keep the order in which they first
    // appeared.
    std::stable_sort(report.rows.begin(), report.rows.end(),
                     [](const auto &a, const auto &b) { return a.driverName < b.driverName; });
    return report;
}

// Works in two passes. The first goes through the vehicle uses and attaches the checks each can
// claim, or reports a missing one. The second adds the checks that no use claimed. The rows of
// both passes are then merged, newest first.
WalkaroundComplianceReport ReportCalculators::buildWalkaroundCompliance(
    const QList<WalkaroundCheck> &checks, const QSet<QString> &hiddenCheckIds,
    const QSet<QString> &hiddenUsageIds, const ReportDateRange &range, const QList<Shift> &shifts,
    const QList<ShiftVehicleUsage> &usages, const ReportFilters &filters)
{
    const auto shiftIndex = shiftsById(shifts);

    // Visible checks in scope, by position, with the three ways a use can claim one.
    std::vector<const WalkaroundCheck *> inScope;
    QHash<QString, qsizetype> byId;
    QMultiHash<QString, qsizetype> byUsage;
    QMultiHash<QString, qsizetype> byShiftAndVehicle;
    for (const WalkaroundCheck &check : checks) {
        // Hidden checks are left out before anything is indexed, so no use can claim them in the
        // first pass and they can't turn up alone in the second.
        if (!range.contains(checkTime(check)) || hiddenCheckIds.contains(check.id))
            continue;
        const auto position = qsizetype(inScope.size());
        inScope.push_back(&check);
        byId.insert(check.id, position);
        if (check.shiftVehicleUsageId && !check.shiftVehicleUsageId->isEmpty())
            byUsage.insert(*check.shiftVehicleUsageId, position);
        // The zero character keeps the two ids apart. Without it, shift "s1" with vehicle "2x" and
        // shift "s12" with vehicle "x" would both give "s12x".
        if (check.shiftId && !check.shiftId->isEmpty())
            byShiftAndVehicle.insert(*check.shiftId + QChar(0) + check.vehicle.id, position);
    }

    WalkaroundComplianceSummary summary;
    QList<WalkaroundComplianceRow> rows;
    // One flag for each entry of inScope, at the same position. The second pass relies on it to
    // skip checks that already have a row.
    std::vector<bool> matched(inScope.size(), false);
    std::vector<qsizetype> linked;

    for (const ShiftVehicleUsage &usage : usages) {
        if (usage.status == ShiftVehicleUsageStatus::cancelled || !range.contains(usage.startedAt)
            || hiddenUsageIds.contains(usage.id))
            continue;
        const Shift *shift = findShift(shiftIndex, usage.shiftId);
        // A use knows its depot only through its shift, so under a depot filter a use whose shift
        // isn't in the list is left out.
        if (differs(filters.driverId, usage.driverId) || differs(filters.vehicleId, usage.vehicleId)
            || (filters.depotId && (!shift || differs(filters.depotId, shift->depotId))))
            continue;

        linked.clear();
        // Entries with equal keys sit next to each other in a QMultiHash, so the walk can stop at
        // the first different key.
        for (auto it = byUsage.constFind(usage.id);
             it != byUsage.constEnd() && it.key() == usage.id; ++it)
            linked.push_back(it.value());
        for (const QString &checkId : usage.walkaroundCheckIds) {
            const auto found = byId.constFind(checkId);
            if (found != byId.constEnd())
                linked.push_back(found.value());
        }
        if (!usage.shiftId.isEmpty()) {
            const QString key = usage.shiftId + QChar(0) + usage.vehicleId;
            for (auto it = byShiftAndVehicle.constFind(key);
                 it != byShiftAndVehicle.constEnd() && it.key() == key; ++it)
                linked.push_back(it.value());
        }
        // The same check is often found in more than one way, by its own usage id, by the use's
        // list and by shift and vehicle. Sorting first is required, as unique only removes
        // neighbours: 4, 1, 4 becomes 1, 4. Ascending positions also restore the order of the
        // input list.
        std::sort(linked.begin(), linked.end());
        linked.erase(std::unique(linked.begin(), linked.end()), linked.end());

        ++summary.expected;
        if (linked.empty()) {
            WalkaroundComplianceRow row;
            row.state = WalkaroundComplianceState::missing;
            row.label
                = QStringLiteral("Missing walkaround for ") + usage.vehicleRegistrationSnapshot;
            row.driverName = usage.driverNameSnapshot;
            row.registration = usage.vehicleRegistrationSnapshot;
            row.depotName = shift ? shift->depotNameSnapshot : std::nullopt;
            row.shiftId = usage.shiftId;
            row.usageId = usage.id;
            row.occurredAt = usage.startedAt;
            ++summary.missing;
            // The state filter limits the rows but not the counts. A report narrowed to missing
            // walkarounds still carries the full numbers in its summary, which buildInsights
            // reads.
            if (!filters.complianceState || *filters.complianceState == row.state)
                rows.append(std::move(row));
            continue;
        }
        for (const qsizetype position : linked) {
            matched[size_t(position)] = true;
            const WalkaroundCheck &check = *inScope[size_t(position)];
            // The check's own shift id goes first and the use's fills the gap, while the depot
            // name comes from the use's shift.
            WalkaroundComplianceRow row
                = checkRow(check, shift, check.shiftId ? check.shiftId : usage.shiftId, usage.id);
            ++summary.completed;
            countCheck(summary, row.state);
            if (!filters.complianceState || *filters.complianceState == row.state)
                rows.append(std::move(row));
        }
    }

    // Checks left unclaimed, including those whose use was cancelled, hidden or filtered out
    // above. They are therefore tested against the filters again, this time by their own driver,
    // vehicle and shift.
    for (size_t position = 0; position < inScope.size(); ++position) {
        if (matched[position])
            continue;
        const WalkaroundCheck &check = *inScope[position];
        if (differs(filters.driverId, check.driverId)
            || differs(filters.vehicleId, check.vehicle.id))
            continue;
        const Shift *shift = check.shiftId ? findShift(shiftIndex, *check.shiftId) : nullptr;
        if (filters.depotId && (!shift || differs(filters.depotId, shift->depotId)))
            continue;
        WalkaroundComplianceRow row
            = checkRow(check, shift, check.shiftId, check.shiftVehicleUsageId);
        // These add to passed or withDefects but not to expected or completed, which are counted
        // only for vehicle uses.
        countCheck(summary, row.state);
        if (!filters.complianceState || *filters.complianceState == row.state)
            rows.append(std::move(row));
    }

    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        return a.occurredAt.isAfter(b.occurredAt);
    });
    return {range, std::move(rows), summary};
}

// A defect gets a row if it was raised in the range, was resolved in the range or is still open
// now. An old open defect thus stays in each report until it is dealt with, whatever period is
// chosen.
DefectReport ReportCalculators::buildDefects(const QList<Defect> &defects, const DateTime &now,
                                             const ReportDateRange &range,
                                             const ReportFilters &filters)
{
    DefectReport report{range, {}, {}};
    qint64 openAgeSum = 0;
    for (const Defect &defect : defects) {
        if (differs(filters.vehicleId, defect.vehicleId)
            || differs(filters.driverId, defect.reportedByDriverId)
            || (filters.defectSeverity && *filters.defectSeverity != defect.severity)
            || (filters.defectStatus && *filters.defectStatus != defect.status))
            continue;
        const bool raised = range.contains(defect.reportedAt);
        // The closing time takes precedence; the resolved time is used only when the defect was
        // never closed.
        const std::optional<DateTime> closing
            = defect.closedAt ? defect.closedAt : defect.resolvedAt;
        const bool resolved = closing && range.contains(*closing);
        const bool open = isDefectOpen(defect);
        if (!raised && !resolved && !open)
            continue;
        // Whole days from the report to now, with the remainder cut off: 36 hours is
        // 129,600,000,000 microseconds and gives 1. Defects that are no longer open are also
        // measured up to now.
        const int ageDays = int(now.microsecondsSince(defect.reportedAt) / kMicrosPerDay);
        report.rows.append({defect, ageDays});
        // The three groups overlap. A defect raised and resolved within the range adds to both of
        // those counts, so they must not be summed to get the number of rows.
        if (open) {
            ++report.summary.open;
            openAgeSum += ageDays;
            if (defect.severity == DefectSeverity::critical)
                ++report.summary.criticalOpen;
        }
        if (raised)
            ++report.summary.raisedInPeriod;
        if (resolved)
            ++report.summary.resolvedInPeriod;
    }
    std::stable_sort(report.rows.begin(), report.rows.end(), [](const auto &a, const auto &b) {
        return a.defect.reportedAt.isAfter(b.defect.reportedAt);
    });
    // The guard avoids dividing by zero, and the cast keeps the fraction: ages 1 and 4 average
    // 2.5.
    if (report.summary.open > 0)
        report.summary.averageOpenAgeDays = double(openAgeSum) / report.summary.open;
    return report;
}

VehicleUsageReport ReportCalculators::buildVehicleUsage(const ReportDateRange &range,
                                                        const QList<Shift> &shifts,
                                                        const QList<ShiftVehicleUsage> &usages)
{
    const auto shiftIndex = shiftsById(shifts);
    VehicleUsageReport report{range, {}, {}};
    QSet<QString> vehicles;
    for (const ShiftVehicleUsage &usage : usages) {
        if (usage.status == ShiftVehicleUsageStatus::cancelled || !range.contains(usage.startedAt))
            continue;
        const Shift *shift = findShift(shiftIndex, usage.shiftId);
        // A use whose shift is unknown still gets a row, with no assigned vehicles and no depot,
        // so sessions aren't lost from the count.
        VehicleUsageReportRow row{usage, shift ? shift->assignedVehicleIds : QStringList(),
                                  shift ? shift->depotNameSnapshot : std::nullopt};
        report.rows.append(std::move(row));
        if (usage.status == ShiftVehicleUsageStatus::active)
            ++report.summary.active;
        else if (usage.status == ShiftVehicleUsageStatus::completed)
            ++report.summary.completed;
        // The set removes repeats: three sessions with the same vehicle count as three sessions
        // but one vehicle.
        vehicles.insert(usage.vehicleId);
    }
    std::stable_sort(report.rows.begin(), report.rows.end(), [](const auto &a, const auto &b) {
        return a.usage.startedAt.isAfter(b.usage.startedAt);
    });
    report.summary.sessions = int(report.rows.size());
    report.summary.vehicles = int(vehicles.size());
    return report;
}

namespace {

// A reading on its way to becoming a report row. The extra fields are needed to choose the flag,
// which can only happen once all readings have been sorted.
struct MileageRaw
{
    MileageReportRow row;
    double reading = 0; // -1 for a start reading that was never taken
    bool missing = false;
    // Compares an end reading with the start of the same use, which the comparison with the
    // previous reading can't always reveal.
    bool backwardsWithinUse = false;
};

} // namespace

// Gathers readings from checks and from the start and end of each use, sorts them per vehicle by
// time, then walks them once to work out differences and flags. Only after that are the rows
// turned newest first and grouped by vehicle.
MileageReport ReportCalculators::buildMileage(const QList<WalkaroundCheck> &checks,
                                              const ReportDateRange &range,
                                              const QList<ShiftVehicleUsage> &usages,
                                              const QList<Vehicle> &vehicles)
{
    QHash<QString, QString> registrationOf;
    registrationOf.reserve(vehicles.size());
    for (const Vehicle &vehicle : vehicles)
        registrationOf.insert(vehicle.id, vehicle.registration);

    std::vector<MileageRaw> readings;
    QHash<QString, const WalkaroundCheck *> endOfUseCheck;
    for (const WalkaroundCheck &check : checks) {
        // Such a check doesn't get its own row; it lends its id, fuel and AdBlue levels to the end
        // reading of its use. It is stored before the range test, so a check just outside the
        // range can still complete an end reading inside it. If a use has several, the last in the
        // list wins. One without a usage id carries on as an ordinary reading.
        if (check.templateKey == QStringLiteral("operational_readings") && check.shiftVehicleUsageId
            && !check.shiftVehicleUsageId->isEmpty()) {
            endOfUseCheck.insert(*check.shiftVehicleUsageId, &check);
            continue;
        }
        if (!range.contains(checkTime(check)))
            continue;
        MileageRaw raw;
        raw.row.vehicleId = check.vehicle.id;
        raw.row.registration = check.vehicle.registration;
        raw.reading = check.mileage;
        raw.row.capturedAt = checkTime(check);
        raw.row.source = QStringLiteral("walkaround");
        raw.row.driverName = check.driverNameSnapshot;
        raw.row.checkId = check.id;
        raw.row.fuelLevel = check.fuelLevel;
        raw.row.adblueLevel = check.adblueLevel;
        readings.push_back(std::move(raw));
    }

    for (const ShiftVehicleUsage &usage : usages) {
        // Falls back from the snapshot to the vehicle list and then to the id. The lookup gives an
        // empty string for an unknown vehicle, which leads on to the last step.
        QString registration = usage.vehicleRegistrationSnapshot;
        if (registration.isEmpty())
            registration = registrationOf.value(usage.vehicleId);
        if (registration.isEmpty())
            registration = usage.vehicleId;
        auto reading = [&](const DateTime &at, const QString &source) {
            MileageRaw raw;
            raw.row.vehicleId = usage.vehicleId;
            raw.row.registration = registration;
            raw.row.capturedAt = at;
            raw.row.source = source;
            raw.row.driverName = usage.driverNameSnapshot;
            raw.row.usageId = usage.id;
            return raw;
        };
        // A start in range gets a row even if no mileage was entered, so that the gap shows up. An
        // end needs both a mileage and a time.
        if (range.contains(usage.startedAt)) {
            MileageRaw raw = reading(usage.startedAt, QStringLiteral("usage_start"));
            raw.missing = !usage.startMileage;
            raw.reading = usage.startMileage.value_or(-1);
            readings.push_back(std::move(raw));
        }
        if (usage.endMileage && usage.endedAt && range.contains(*usage.endedAt)) {
            MileageRaw raw = reading(*usage.endedAt, QStringLiteral("usage_end"));
            raw.reading = *usage.endMileage;
            if (const WalkaroundCheck *check = endOfUseCheck.value(usage.id, nullptr)) {
                raw.row.checkId = check->id;
                raw.row.fuelLevel = check->fuelLevel;
                raw.row.adblueLevel = check->adblueLevel;
            }
            raw.backwardsWithinUse = usage.startMileage && *usage.endMileage < *usage.startMileage;
            readings.push_back(std::move(raw));
        }
    }

    // The walk below compares neighbours, so each vehicle's readings must be together and in time
    // order. Readings taken at the same moment keep the order they were added in: checks first,
    // then the start and end of a use.
    std::stable_sort(readings.begin(), readings.end(), [](const auto &a, const auto &b) {
        if (a.row.vehicleId != b.row.vehicleId)
            return a.row.vehicleId < b.row.vehicleId;
        return a.row.capturedAt.isBefore(b.row.capturedAt);
    });

    MileageReport report{range, {}, {}};
    report.rows.reserve(qsizetype(readings.size()));
    QHash<QString, double> lastAccepted;
    for (MileageRaw &raw : readings) {
        MileageReportRow row = std::move(raw.row);
        // A missing reading doesn't touch lastAccepted, so the next real one is compared with the
        // last known value and not with zero.
        if (raw.missing || raw.reading < 0) {
            row.flag = MileageFlag::missing;
        } else {
            // The first real reading of a vehicle in the range has nothing to compare with and
            // gets no difference.
            const auto last = lastAccepted.constFind(row.vehicleId);
            if (last != lastAccepted.constEnd()) {
                const double delta = raw.reading - last.value();
                row.deltaFromPrevious = delta;
                // Going backwards takes priority over a suspicious jump. A reading may be above
                // the previous one and still be backwards: a use starts at 10,500, a check then
                // records 10,000 and the use ends at 10,200. The difference is +200, yet the end
                // is below its own start.
                if (raw.backwardsWithinUse || raw.reading < last.value())
                    row.flag = MileageFlag::backwards;
                else if (delta > kSuspiciousJump)
                    row.flag = MileageFlag::suspicious;
            }
            // Flagged readings are stored too, so one odd value doesn't mark all that follow.
            // After 10,000 a reading of 13,000 is suspicious, but 13,050 is then only 50 more and
            // passes.
            lastAccepted.insert(row.vehicleId, raw.reading);
        }
        row.mileage = raw.reading < 0 ? 0 : raw.reading;
        report.rows.append(std::move(row));
    }
    // Must come after the walk above, which needs the earliest reading first.
    std::stable_sort(report.rows.begin(), report.rows.end(), [](const auto &a, const auto &b) {
        return a.capturedAt.isAfter(b.capturedAt);
    });

    // Groups in the order of their first (newest) row; the registration is the earliest row's.
    QHash<QString, qsizetype> groupOf;
    for (const MileageReportRow &row : report.rows) {
        const auto found = groupOf.constFind(row.vehicleId);
        if (found == groupOf.constEnd()) {
            groupOf.insert(row.vehicleId, report.vehicleSummaries.size());
            report.vehicleSummaries.append({row.registration, 1});
        } else {
            MileageVehicleSummary &summary = report.vehicleSummaries[found.value()];
            // Overwritten on each older row, so the value that remains is the one from the
            // earliest reading.
            summary.registration = row.registration;
            ++summary.readingCount;
        }
    }
    std::stable_sort(report.vehicleSummaries.begin(), report.vehicleSummaries.end(),
                     [](const auto &a, const auto &b) { return a.registration < b.registration; });
    return report;
}

// The messages appear in the order they are appended here. The last field holds a vehicle id when
// the message is about one vehicle and is empty otherwise.
QList<ManagementInsight>
ReportCalculators::buildInsights(const AttendanceReport &attendance, const DefectReport &defects,
                                 const DateTime &now, const QList<Vehicle> &vehicles,
                                 const WalkaroundComplianceReport &walkaround)
{
    QList<ManagementInsight> insights;

    struct Tally
    {
        QString key;
        QString name;
        int count = 0;
    };
    // Counts by key while keeping the order of first appearance, which a hash alone would lose.
    // The name is replaced on each hit, so the last row seen decides what is shown.
    auto tallyInto = [](QList<Tally> &tallies, QHash<QString, qsizetype> &index, const QString &key,
                        const QString &name) {
        const auto found = index.constFind(key);
        if (found == index.constEnd()) {
            index.insert(key, tallies.size());
            tallies.append({key, name, 1});
        } else {
            Tally &tally = tallies[found.value()];
            tally.name = name;
            ++tally.count;
        }
    };

    QList<Tally> lateDrivers;
    QHash<QString, qsizetype> lateIndex;
    int missingCheckOuts = 0;
    for (const AttendanceReportRow &row : attendance.rows) {
        if (row.lateMinutes > 0 || row.status == AttendanceStatus::late)
            tallyInto(lateDrivers, lateIndex, row.driverId, row.driverName);
        if (row.isMissingCheckOut(now))
            ++missingCheckOuts;
    }
    for (const Tally &tally : lateDrivers) {
        // One late arrival is no pattern; the message starts at the second.
        if (tally.count < 2)
            continue;
        insights.append({ManagementInsightKind::repeatedLateArrivals,
                         tally.name + QStringLiteral(" — repeated late arrivals"),
                         QString::number(tally.count)
                             + QStringLiteral(" late arrivals in the selected period (transparent "
                                              "count from attendance records)."),
                         std::nullopt});
    }

    if (missingCheckOuts > 0) {
        insights.append({ManagementInsightKind::missingCheckOut,
                         QStringLiteral("Missing check-out records"),
                         QString::number(missingCheckOuts)
                             + QStringLiteral(" shift(s) have check-in without check-out in the "
                                              "selected period."),
                         std::nullopt});
    }

    const WalkaroundComplianceSummary &compliance = walkaround.summary;
    // Adding a half before rounding down rounds halves up: 5 of 8 is 62.5 and shows as 63. With
    // nothing expected the result is 0, which avoids a division by zero.
    const qint64 percentage = compliance.expected == 0
        ? 0
        : qint64(std::floor(double(compliance.completed) * 100 / compliance.expected + 0.5));
    insights.append({ManagementInsightKind::walkaroundCompliance,
                     QStringLiteral("Walkaround compliance"),
                     QString::number(compliance.completed) + QLatin1Char('/')
                         + QString::number(compliance.expected)
                         + QStringLiteral(" expected usages have a linked walkaround (")
                         + QString::number(percentage) + QStringLiteral("%). ")
                         + QString::number(compliance.missing) + QStringLiteral(" missing."),
                     std::nullopt});

    QList<Tally> defectVehicles;
    QHash<QString, qsizetype> defectIndex;
    QHash<QString, int> openByVehicle;
    for (const DefectReportRow &row : defects.rows) {
        const bool open = isDefectOpen(row.defect);
        if (open)
            ++openByVehicle[row.defect.vehicleId];
        // The defect report also holds rows that are there only because they were resolved in the
        // period. Those were raised earlier and are no longer open, so they don't count against
        // the vehicle.
        if (open || defects.range.contains(row.defect.reportedAt))
            tallyInto(defectVehicles, defectIndex, row.defect.vehicleId,
                      row.defect.vehicleRegistrationSnapshot);
    }
    for (const Tally &tally : defectVehicles) {
        if (tally.count < 2)
            continue;
        insights.append({ManagementInsightKind::repeatedDefects,
                         tally.name + QStringLiteral(" — repeated defects"),
                         QString::number(tally.count)
                             + QStringLiteral(" defects reported for this vehicle in scope."),
                         tally.key});
    }

    // The stable sort lets vehicles with equal counts keep their earlier order, which decides who
    // makes the top three. With counts 5, 3, 3 and 2, the last vehicle gets the repeated defects
    // message above but not this one.
    QList<Tally> byCount = defectVehicles;
    std::stable_sort(byCount.begin(), byCount.end(),
                     [](const Tally &a, const Tally &b) { return a.count > b.count; });
    for (qsizetype i = 0; i < byCount.size() && i < 3; ++i) {
        const Tally &tally = byCount[i];
        if (tally.count < 2)
            continue;
        insights.append(
            {ManagementInsightKind::highDefectVehicles,
             QStringLiteral("High-defect vehicle: ") + tally.name,
             QString::number(tally.count) + QStringLiteral(" defects in the reporting scope."),
             tally.key});
    }

    for (const Vehicle &vehicle : vehicles) {
        if (vehicle.operationalStatus != VehicleOperationalStatus::outOfService)
            continue;
        // A vehicle without open defects isn't in the hash, and the lookup then gives 0. Being out
        // of service alone raises no message.
        const int open = openByVehicle.value(vehicle.id);
        if (open < 1)
            continue;
        insights.append({ManagementInsightKind::outOfServiceOpenDefects,
                         vehicle.registration + QStringLiteral(" out of service"),
                         QStringLiteral("Vehicle is out of service with ") + QString::number(open)
                             + QStringLiteral(" open defect(s)."),
                         vehicle.id});
    }
    return insights;
}
