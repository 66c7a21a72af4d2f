/*
 * Answers the office dashboard's questions from one set of loaded records: counts, shift lists,
 * attendance status, attention items, recent activity and maintenance due. The constructor removes
 * duplicate attendance and builds position indexes, and the other methods are queries that work
 * their answer out again on each call. Shift lists rest on a few shared tests (clocked in,
 * finished, live), so changing one of those moves shifts between lists. Times are compared with
 * the loaded moment, and calendar days are taken in the company's zone, not the machine's. Lists
 * meant for display are put together, sorted and then cut to their limits, in that order.
 */
#include "pages/office/office_dashboard_data.h"

#include <QSet>
#include <algorithm>

#include "attendance/attendance_calculator.h"
#include "attendance/hours_calculator.h"
#include "checks/submitted_check_kind.h"

using platform::DateTime;

namespace office_dashboard_data_detail {

// Submission time wins over start time, so a check begun before midnight and submitted after it
// belongs to the new day. An unsubmitted check falls back to its start.
DateTime checkTime(const WalkaroundCheck &check)
{
    return check.submittedAt.value_or(check.startedAt);
}

// Lower sorts first. Info, and any value not named here, gets 2 and goes last.
int alertSeverityOrder(AlertSeverity severity)
{
    switch (severity) {
    case AlertSeverity::critical:
        return 0;
    case AlertSeverity::warning:
        return 1;
    case AlertSeverity::info:
        break;
    }
    return 2;
}

QString alertIcon(AlertType type)
{
    switch (type) {
    case AlertType::driverNotArrived:
        return QStringLiteral("schedule");
    case AlertType::driverLate:
        return QStringLiteral("running_with_errors");
    case AlertType::shiftMissed:
        return QStringLiteral("event_busy");
    case AlertType::walkaroundMissing:
        return QStringLiteral("assignment_late");
    case AlertType::attendanceAdjusted:
        return QStringLiteral("edit_note");
    case AlertType::criticalDefect:
        return QStringLiteral("report_problem");
    case AlertType::vehicleOutOfServiceAssigned:
        return QStringLiteral("block");
    case AlertType::system:
        break;
    }
    return QStringLiteral("info");
}

OfficeDashboardAttentionSeverity attentionSeverityOf(AlertSeverity severity)
{
    switch (severity) {
    case AlertSeverity::critical:
        return OfficeDashboardAttentionSeverity::critical;
    case AlertSeverity::warning:
        return OfficeDashboardAttentionSeverity::warning;
    case AlertSeverity::info:
        break;
    }
    return OfficeDashboardAttentionSeverity::info;
}

// The words are set into the sentence "… submitted a … (registration)" in the activity list, so
// they stay lower case and carry no article.
QString checkKindWord(const WalkaroundCheck &check)
{
    switch (SubmittedCheckKindX::of(check)) {
    case SubmittedCheckKind::tread:
        return QStringLiteral("tread depth check");
    case SubmittedCheckKind::fuel:
        return QStringLiteral("fuel check");
    case SubmittedCheckKind::plimsorra:
        break;
    }
    return QStringLiteral("plimsorra");
}

// This is a list of what to include: a new schedule type stays off the dashboard until it is added
// here.
bool isListedMaintenanceType(MaintenanceScheduleType type)
{
    switch (type) {
    case MaintenanceScheduleType::mot:
    case MaintenanceScheduleType::service:
    case MaintenanceScheduleType::majorService:
    case MaintenanceScheduleType::minorService:
    case MaintenanceScheduleType::preventativeMaintenanceInspection:
        return true;
    default:
        return false;
    }
}

// Due dates are calendar days stored as UTC midnight: read by their own fields, since moving
// them into a zone west of UTC would land on the day before.
QDate dueDay(const DateTime &due)
{
    return due.toUtc().date();
}

} // namespace office_dashboard_data_detail

namespace odd = office_dashboard_data_detail;

// Leaves one attendance record per shift and fills both indexes. They hold positions in the m_f
// lists, not copies, so those lists must not be reordered or shortened afterwards.
OfficeDashboardData::OfficeDashboardData(Fields fields)
    : m_f(std::move(fields))
{
    // A later record of the same shift replaces the earlier one in its place, as a keyed map
    // written in load order would.
    QList<AttendanceRecord> unique;
    // For records of shifts A, B, A the result is the second A, then B, with A at 0 and B at 1.
    // A's place in the order comes from its first record and its content from the last.
    for (AttendanceRecord &record : m_f.attendance) {
        const auto found = m_attendanceIndex.constFind(record.shiftId);
        if (found != m_attendanceIndex.constEnd()) {
            unique[*found] = std::move(record);
        } else {
            // The size is read before the append, which makes it the position the record is about
            // to take.
            m_attendanceIndex.insert(record.shiftId, int(unique.size()));
            unique.append(std::move(record));
        }
    }
    // The index describes the compacted list, so that list has to replace the loaded one before
    // any lookup.
    m_f.attendance = std::move(unique);
    for (int i = 0; i < m_f.depots.size(); ++i)
        m_depotIndex.insert(m_f.depots.at(i).id, i);
}

// The pointer leads into this object's own list, so it must not be kept longer than the object.
// Null means that the shift has no attendance record.
const AttendanceRecord *OfficeDashboardData::attendanceFor(const QString &shiftId) const
{
    const auto found = m_attendanceIndex.constFind(shiftId);
    return found == m_attendanceIndex.constEnd() ? nullptr : &m_f.attendance.at(*found);
}

const Depot *OfficeDashboardData::depotFor(const std::optional<QString> &depotId) const
{
    // A missing id and an id that was not loaded both give null, which lets graceFor treat them
    // alike.
    if (!depotId)
        return nullptr;
    const auto found = m_depotIndex.constFind(*depotId);
    return found == m_depotIndex.constEnd() ? nullptr : &m_f.depots.at(*found);
}

QDate OfficeDashboardData::today() const
{
    // The day comes from the loaded moment, so a dashboard left open past midnight keeps its day
    // until new data is loaded.
    return m_f.clock.toLocal(m_f.now).date();
}

bool OfficeDashboardData::isOpenDefect(const Defect &defect)
{
    // Defined by what is closed: any status other than these three counts as open, including one
    // added later.
    return defect.status != DefectStatus::repaired && defect.status != DefectStatus::verified
        && defect.status != DefectStatus::closed;
}

int OfficeDashboardData::outOfServiceVehicleCount() const
{
    return int(std::count_if(m_f.vehicles.cbegin(), m_f.vehicles.cend(), [](const Vehicle &v) {
        // A vehicle that is no longer active is left out even if its status still says out of
        // service.
        return v.isActive && v.operationalStatus == VehicleOperationalStatus::outOfService;
    }));
}

int OfficeDashboardData::checksTodayCount() const
{
    return int(std::count_if(m_f.checks.cbegin(), m_f.checks.cend(), [this](const auto &check) {
        return m_f.clock.isSameLocalDay(odd::checkTime(check), m_f.now);
    }));
}

int OfficeDashboardData::openDefectCount() const
{
    return int(std::count_if(m_f.defects.cbegin(), m_f.defects.cend(), isOpenDefect));
}

int OfficeDashboardData::arrivedCount() const
{
    // Counts shifts that have started and not ended, so the number goes down again when a driver
    // checks out.
    return int(onShiftNow().size());
}

QList<WalkaroundCheck> OfficeDashboardData::checksWithDefectsToday() const
{
    QList<WalkaroundCheck> result;
    for (const WalkaroundCheck &check : m_f.checks) {
        if (check.status == WalkaroundCheckStatus::defectReported
            && m_f.clock.isSameLocalDay(odd::checkTime(check), m_f.now))
            result.append(check);
    }
    return result;
}

QList<Defect> OfficeDashboardData::openCriticalDefects() const
{
    QList<Defect> result;
    for (const Defect &defect : m_f.defects) {
        if (isOpenDefect(defect) && defect.severity == DefectSeverity::critical)
            result.append(defect);
    }
    return result;
}

bool OfficeDashboardData::isClockedIn(const Shift &shift) const
{
    const AttendanceRecord *record = attendanceFor(shift.id);
    // Stays true after the driver has checked out. Code that needs someone still at work must test
    // actualEnd as well, as onShiftNow does.
    return record && record->actualStart.has_value();
}

QList<Shift> OfficeDashboardData::onShiftNow() const
{
    QList<Shift> result;
    for (const Shift &shift : m_f.shifts) {
        const AttendanceRecord *record = attendanceFor(shift.id);
        if (record && record->actualStart && !record->actualEnd)
            result.append(shift);
    }
    return result;
}

QList<Shift> OfficeDashboardData::upcomingShifts() const
{
    QList<Shift> result;
    for (const Shift &shift : m_f.shifts) {
        // Strictly later than now: a shift that starts at this very moment is no longer upcoming,
        // and isLiveNow already accepts it.
        if (shift.scheduledStart.isAfter(m_f.now))
            result.append(shift);
    }
    return result;
}

// Lists each shift id once, in the group that claims it first: on shift, then upcoming, then the
// remainder in loaded order. With A past its start but not clocked in, B on shift and C starting
// later, the result is B, C, A.
QList<Shift> OfficeDashboardData::operationShifts() const
{
    QList<Shift> result;
    QSet<QString> seen;
    const auto add = [&](const QList<Shift> &shifts) {
        for (const Shift &shift : shifts) {
            if (!seen.contains(shift.id)) {
                seen.insert(shift.id);
                result.append(shift);
            }
        }
    };
    add(onShiftNow());
    add(upcomingShifts());
    add(m_f.shifts);
    return result;
}

bool OfficeDashboardData::isFinishedToday(const Shift &shift) const
{
    // Status is tested first, so a cancelled or completed shift is finished even without an
    // attendance record. An actual end finishes a shift whatever its status says.
    if (shift.status == ShiftStatus::cancelled || shift.status == ShiftStatus::completed)
        return true;
    const AttendanceRecord *record = attendanceFor(shift.id);
    return record && record->actualEnd.has_value();
}

bool OfficeDashboardData::isLiveNow(const Shift &shift) const
{
    // Standby shifts are kept out of the live list even when clocked in; restOfTodayShifts picks
    // them up until they finish.
    if (shift.kind == ShiftKind::standby || isFinishedToday(shift))
        return false;
    // Clocking in early makes a shift live before its scheduled start. Without a clock-in it
    // becomes live at the start time itself.
    if (isClockedIn(shift))
        return true;
    return !shift.scheduledStart.isAfter(m_f.now);
}

// Lower ranks come first, so trouble leads the list: missed 0, late 1, not clocked in yet 2,
// clocked in 3. A driver who is clocked in but has the status late still ranks 1.
int OfficeDashboardData::liveNowRank(const Shift &shift) const
{
    const AttendanceStatus status = statusFor(shift);
    if (status == AttendanceStatus::missed)
        return 0;
    if (status == AttendanceStatus::late)
        return 1;
    return isClockedIn(shift) ? 3 : 2;
}

QList<Shift> OfficeDashboardData::liveNowShifts() const
{
    // The rank is worked out once per shift and kept beside it, because statusFor goes through the
    // open alerts and would otherwise run again for every comparison.
    QList<std::pair<int, Shift>> ranked;
    for (const Shift &shift : m_f.shifts) {
        if (isLiveNow(shift))
            ranked.append({liveNowRank(shift), shift});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        // Within a rank the earlier start leads. A late shift from 09:00 therefore comes before a
        // late one from 10:00, and both come before a clocked-in shift from 06:00.
        return a.second.scheduledStart.isBefore(b.second.scheduledStart);
    });
    QList<Shift> result;
    for (auto &entry : ranked)
        result.append(std::move(entry.second));
    return result;
}

QList<Shift> OfficeDashboardData::restOfTodayShifts() const
{
    QList<Shift> result;
    for (const Shift &shift : m_f.shifts) {
        // What is neither live nor finished: shifts still to start without a clock-in, and
        // unfinished standby shifts even when their start has passed. Together with liveNowShifts
        // this covers each unfinished shift once.
        if (!isLiveNow(shift) && !isFinishedToday(shift))
            result.append(shift);
    }
    std::stable_sort(result.begin(), result.end(), [](const Shift &a, const Shift &b) {
        return a.scheduledStart.isBefore(b.scheduledStart);
    });
    return result;
}

QHash<QString, QString> OfficeDashboardData::registrationsById() const
{
    QHash<QString, QString> result;
    for (const Vehicle &vehicle : m_f.vehicles)
        result.insert(vehicle.id, vehicle.registration);
    return result;
}

QHash<QString, QList<Alert>> OfficeDashboardData::openAlertsByShiftId() const
{
    QHash<QString, QList<Alert>> result;
    for (const Alert &alert : m_f.openAlerts) {
        // Alerts tied to no shift are left out of this map; attentionItems reads the full list and
        // can still show them.
        if (alert.shiftId)
            result[*alert.shiftId].append(alert);
    }
    return result;
}

int OfficeDashboardData::graceFor(const Shift &shift) const
{
    const Depot *depot = depotFor(shift.depotId);
    return depot ? depot->attendanceGraceMinutes : m_f.company.defaultAttendanceGraceMinutes;
}

int OfficeDashboardData::lateMinutesFor(const Shift &shift) const
{
    const AttendanceRecord *record = attendanceFor(shift.id);
    // A shift without a clock-in has 0 late minutes here, however long overdue. Its lateness shows
    // through statusFor instead.
    if (!record || !record->actualStart)
        return 0;
    return AttendanceCalculator::lateMinutes(*record->actualStart, graceFor(shift),
                                             shift.scheduledStart);
}

QString OfficeDashboardData::latenessLabelFor(const Shift &shift) const
{
    const int minutes = lateMinutesFor(shift);
    return minutes > 0 ? HoursCalculator::formatMinutes(minutes) : QString();
}

QString OfficeDashboardData::lateReasonFor(const Shift &shift) const
{
    // Keeps the reason of an on-time manual start out of the late display.
    if (lateMinutesFor(shift) < 1)
        return {};
    const AttendanceRecord *record = attendanceFor(shift.id);
    return record && record->manualStartReason ? record->manualStartReason->trimmed() : QString();
}

AttendanceStatus OfficeDashboardData::statusFor(const Shift &shift) const
{
    const AttendanceRecord *record = attendanceFor(shift.id);
    // Open alerts decide the status only until the driver clocks in. After that an alert that is
    // still open no longer counts, and the attendance times do.
    if (!isClockedIn(shift)) {
        bool notArrived = false;
        for (const Alert &alert : m_f.openAlerts) {
            // An alert without a shift id never equals the id, so alerts tied to a driver alone
            // are skipped as well.
            if (alert.shiftId != shift.id)
                continue;
            if (alert.type == AlertType::shiftMissed)
                return AttendanceStatus::missed;
            // Remembered rather than returned, because a shiftMissed alert further down the list
            // must still win. Alerts in the order not arrived, missed give missed.
            if (alert.type == AlertType::driverNotArrived)
                notArrived = true;
        }
        if (notArrived)
            return AttendanceStatus::late;
    }
    // The calculator takes an optional record, so the pointer is turned into a copy, or into an
    // empty value when there is none.
    const std::optional<AttendanceRecord> held
        = record ? std::optional<AttendanceRecord>(*record) : std::nullopt;
    return AttendanceCalculator::deriveStatus(held, graceFor(shift), m_f.now, shift);
}

// Joins three groups in order of urgency: at most 4 critical defects, 6 alerts and 3 checks with
// defects. Five defects, eight alerts and two checks give 4 + 6 + 2 = 12 items before the final
// cut.
QList<OfficeDashboardAttentionItem> OfficeDashboardData::attentionItems() const
{
    QList<OfficeDashboardAttentionItem> items;
    const QList<Defect> critical = openCriticalDefects();
    // The size is a qsizetype and 4 is an int, so the type is named to let min compare them.
    for (int i = 0; i < std::min<qsizetype>(4, critical.size()); ++i) {
        const Defect &defect = critical.at(i);
        items.append({QStringLiteral("Critical defect · ") + defect.vehicleRegistrationSnapshot,
                      defect.description, QStringLiteral("report_problem"),
                      OfficeDashboardAttentionSeverity::critical,
                      QStringLiteral("/office/defect/") + defect.id});
    }

    // A copy is sorted, since the method is const and the alerts must keep their loaded order for
    // the other queries.
    QList<Alert> alerts = m_f.openAlerts;
    const DateTime epoch;
    std::stable_sort(alerts.begin(), alerts.end(), [&epoch](const Alert &a, const Alert &b) {
        const int sa = odd::alertSeverityOrder(a.severity);
        const int sb = odd::alertSeverityOrder(b.severity);
        if (sa != sb)
            return sa < sb;
        // Newest first within a severity; an alert without a detection time is compared using the
        // default value above.
        return a.detectedAt.value_or(epoch).isAfter(b.detectedAt.value_or(epoch));
    });
    for (int i = 0; i < std::min<qsizetype>(6, alerts.size()); ++i) {
        const Alert &alert = alerts.at(i);
        // Gathering the parts before joining them avoids a loose separator when the name or the
        // time is missing.
        QStringList parts;
        if (alert.driverNameSnapshot && !alert.driverNameSnapshot->isEmpty())
            parts.append(*alert.driverNameSnapshot);
        if (alert.detectedAt) {
            parts.append(m_f.clock.formatDate(*alert.detectedAt) + QLatin1Char(' ')
                         + m_f.clock.formatTime(*alert.detectedAt));
        }
        items.append({alert.title, parts.join(QStringLiteral(" · ")), odd::alertIcon(alert.type),
                      odd::attentionSeverityOf(alert.severity), QStringLiteral("/office/alerts")});
    }

    const QList<WalkaroundCheck> withDefects = checksWithDefectsToday();
    const QHash<QString, QString> registrations = registrationsById();
    for (int i = 0; i < std::min<qsizetype>(3, withDefects.size()); ++i) {
        const WalkaroundCheck &check = withDefects.at(i);
        // The loaded vehicle's registration is preferred, and the one kept in the check is used
        // when that vehicle was not loaded.
        items.append({QStringLiteral("Defect reported on check"),
                      check.driverNameSnapshot + QStringLiteral(" · ")
                          + registrations.value(check.vehicle.id, check.vehicle.registration),
                      QStringLiteral("assignment_late"), OfficeDashboardAttentionSeverity::warning,
                      QStringLiteral("/office/check/") + check.id});
    }
    // The cut takes items off the end, so checks with defects go first, then the least urgent
    // alerts.
    if (items.size() > attentionLimit)
        items.resize(attentionLimit);
    return items;
}

// Merges attendance, checks and defects into one list, newest first. One attendance record can
// give up to three events: check-in, check-out and an office adjustment.
QList<OfficeDashboardActivityEvent> OfficeDashboardData::recentActivityEvents() const
{
    QList<OfficeDashboardActivityEvent> events;
    for (const AttendanceRecord &record : m_f.attendance) {
        if (record.actualStart) {
            events.append({*record.actualStart, QStringLiteral("login"),
                           record.driverNameSnapshot + QStringLiteral(" checked in")});
        }
        if (record.actualEnd) {
            events.append({*record.actualEnd, QStringLiteral("logout"),
                           record.driverNameSnapshot + QStringLiteral(" checked out")});
        }
        // An adjustment needs the time of the update as well as the flag, as there would be
        // nothing to place it by on the timeline.
        if (record.officeAdjusted && record.updatedAt) {
            events.append({*record.updatedAt, QStringLiteral("edit_note"),
                           record.driverNameSnapshot + QStringLiteral(" attendance adjusted")});
        }
    }
    const QHash<QString, QString> registrations = registrationsById();
    // Takes the first 15 in loaded order, before any sorting by time, so the load's order decides
    // which checks can appear. The defects below work the same way.
    for (int i = 0; i < std::min<qsizetype>(15, m_f.checks.size()); ++i) {
        const WalkaroundCheck &check = m_f.checks.at(i);
        events.append({odd::checkTime(check), QStringLiteral("assignment_turned_in"),
                       check.driverNameSnapshot + QStringLiteral(" submitted a ")
                           + odd::checkKindWord(check) + QStringLiteral(" (")
                           + registrations.value(check.vehicle.id, check.vehicle.registration)
                           + QLatin1Char(')')});
    }
    for (int i = 0; i < std::min<qsizetype>(15, m_f.defects.size()); ++i) {
        const Defect &defect = m_f.defects.at(i);
        events.append({defect.reportedAt, QStringLiteral("report_problem"),
                       defect.reportedByNameSnapshot + QStringLiteral(" reported a defect (")
                           + defect.vehicleRegistrationSnapshot + QLatin1Char(')')});
    }
    // Sorting has to come before the cut, or recent checks and defects would be lost behind older
    // attendance events. Events at the same moment keep the order attendance, checks, defects.
    std::stable_sort(events.begin(), events.end(),
                     [](const auto &a, const auto &b) { return a.time.isAfter(b.time); });
    if (events.size() > activityLimit)
        events.resize(activityLimit);
    return events;
}

int OfficeDashboardData::maintenanceRank(const VehicleMaintenanceItem &item) const
{
    // The date outranks the status when there is one: an item marked overdue with a due day of
    // tomorrow ranks 1, and one due yesterday ranks 0 whatever its status. Undated items go by
    // status alone.
    if (!item.nextDueDate)
        return item.status == VehicleMaintenanceStatus::overdue ? 0 : 1;
    return odd::dueDay(*item.nextDueDate) < today() ? 0 : 1;
}

QList<VehicleMaintenanceItem> OfficeDashboardData::upcomingMaintenance() const
{
    // The horizon day itself is included: if today is the 10th, an item due on the 17th is listed
    // and one due on the 18th needs an overdue or due-soon status to get in.
    const QDate horizon = today().addDays(7);
    QList<std::pair<int, VehicleMaintenanceItem>> ranked;
    for (const VehicleMaintenanceItem &item : m_f.maintenanceItems) {
        if (item.archivedAt || item.status == VehicleMaintenanceStatus::completed
            || item.status == VehicleMaintenanceStatus::archived
            || !odd::isListedMaintenanceType(item.scheduleType))
            continue;
        const bool flagged = item.status == VehicleMaintenanceStatus::overdue
            || item.status == VehicleMaintenanceStatus::dueSoon;
        // There is no lower bound, so past due days qualify too and are then ranked first.
        const bool dueWithin = item.nextDueDate && odd::dueDay(*item.nextDueDate) <= horizon;
        if (flagged || dueWithin)
            ranked.append({maintenanceRank(item), item});
    }
    // Replaces a missing due date in the sort, which puts undated items after the dated ones of
    // the same rank.
    const DateTime undated = DateTime::utc(9999, 1, 1);
    std::stable_sort(ranked.begin(), ranked.end(), [&undated](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        return a.second.nextDueDate.value_or(undated).isBefore(
            b.second.nextDueDate.value_or(undated));
    });
    QList<VehicleMaintenanceItem> result;
    for (auto &entry : ranked)
        result.append(std::move(entry.second));
    return result;
}

QString OfficeDashboardData::upcomingMaintenanceWhen(const VehicleMaintenanceItem &item) const
{
    // An undated item shows its own detail text if it has any. The status wording is used when
    // that text is missing or blank.
    if (!item.nextDueDate) {
        const QString detail = item.statusDetail.value_or(QString()).trimmed();
        if (!detail.isEmpty())
            return detail;
        return item.status == VehicleMaintenanceStatus::overdue ? QStringLiteral("Overdue")
                                                                : QStringLiteral("Due soon");
    }
    const QDate due = odd::dueDay(*item.nextDueDate);
    const QDate day = today();
    if (due < day) {
        // The count appears from two days on: due on the 7th with today the 10th gives "Overdue by
        // 3 days", while due on the 9th gives plain "Overdue".
        const qint64 days = due.daysTo(day);
        return days > 1 ? QStringLiteral("Overdue by %1 days").arg(days)
                        : QStringLiteral("Overdue");
    }
    if (due == day)
        return QStringLiteral("Due today");
    if (due == day.addDays(1))
        return QStringLiteral("Due tomorrow");
    // The day is rebuilt as midnight in the company's zone before formatting. Passing the stored
    // UTC midnight to the clock could show the day before in a zone west of UTC.
    return QStringLiteral("Due ") + m_f.clock.formatDate(m_f.clock.combineLocal(due, 0, 0));
}
