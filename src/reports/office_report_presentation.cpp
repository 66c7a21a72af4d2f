/*
 * Turns finished report data into the titles, subtitles, percentages and tiles of the office
 * report screens, with one namespace for each report. The functions work on their arguments alone
 * and keep no state between calls; dates and times go through the CompanyClock handed in, so they
 * read in company time. OvertimePaidFinish holds the steps of an approval: initial() proposes a
 * finish, withDay() and withTime() adjust it, and result() packs the decision.
 * ModuleReportPresentation gives six reports one shape: kindForRoute() finds the kind, copyOf()
 * its fixed wording, and a function for each kind fills a View with headline, CSV and rows.
 */
#include "reports/office_report_presentation.h"

#include <algorithm>
#include <cmath>

#include "app/app_routes.h"
#include "attendance/hours_calculator.h"
#include "attendance/overtime_decision.h"
#include "attendance/shift_time_increment.h"
#include "availability/driver_availability_presentation.h"
#include "checks/check_formatters.h"
#include "checks/tyre_tread_depth.h"
#include "documents/driver_compliance_presentation.h"
#include "incidents/incident.h"
#include "platform/json/text_form.h"
#include "reports/report_csv_exporters.h"
#include "rota/shift_formatters.h"

namespace {

// Carries its own space on both sides, so parts are joined without adding any.
const QString kOfficeReportDot = QStringLiteral(" \u00b7 ");

// Sort key for decided overtime: the requested finish, or the scheduled one for a row without a
// request time, so every row has a place in the order.
platform::DateTime officeReportOvertimeOrderKey(const AttendanceReportRow &row)
{
    return row.overtimeRequestedEnd.value_or(row.scheduledEnd);
}

} // namespace

namespace ReportsHubPresentation {

// Rounds to the nearest whole percent with halves going up: 1 of 8 is 12.5, plus 0.5 is 13.0, and
// the floor gives "13%". The parts aren't clamped, so a part larger than the whole reads above
// 100%.
QString wholePercent(int part, int whole)
{
    // An empty period reads "0%"; without this the floating-point division would give NaN or
    // infinity, which can't be cast to qint64 meaningfully.
    if (whole == 0)
        return QStringLiteral("0%");
    const double percent = double(part) / double(whole) * 100.0;
    return QString::number(qint64(std::floor(percent + 0.5))) + QLatin1Char('%');
}

QString attendancePercent(const AttendanceReportSummary &summary)
{
    // Late drivers did arrive, so they count towards attendance.
    const int arrived = summary.onTime + summary.late;
    // Completed shifts stand in only when nobody is counted as on time or late. With 3 on time, 1
    // late and 8 in total this is 4 of 8, "50%"; with no arrivals and 6 completed it is 6 of 8,
    // "75%". AttendanceReportPresentation::percentage() follows the same rule, so change both
    // together or the hub and the report will disagree.
    return wholePercent(arrived == 0 ? summary.completed : arrived, summary.total);
}

// Builds the hub tiles in display order, each with a title, headline value, caption, icon name and
// route. There are 12 tiles, or 13 with tyre tread. Values come from the snapshot as given; only
// the percentages and the arrived total are worked out here.
QList<ReportsHubTile> tiles(const ReportsHubSnapshot &s)
{
    const auto n = [](int value) { return QString::number(value); };
    QList<ReportsHubTile> result{
        {QStringLiteral("Attendance"), attendancePercent(s.attendance),
         n(s.attendance.onTime + s.attendance.late) + QStringLiteral(" arrived") + kOfficeReportDot
             + n(s.attendance.missed) + QStringLiteral(" missed"),
         QStringLiteral("event_available"), AppRoutes::officeReportsAttendance},
        {QStringLiteral("Overtime requests"), n(s.pendingOvertimeCount),
         n(s.pendingOvertimeCount) + QStringLiteral(" waiting for approval"),
         QStringLiteral("more_time"), AppRoutes::officeReportsOvertime},
        {QStringLiteral("Driver hours"), HoursCalculator::formatMinutes(s.hours.netMinutes),
         n(s.hours.completedCount) + QStringLiteral(" completed shifts"),
         QStringLiteral("schedule"), AppRoutes::officeReportsHours},
        {QStringLiteral("Walkaround compliance"),
         wholePercent(s.walkaround.completed, s.walkaround.expected),
         n(s.walkaround.completed) + QLatin1Char('/') + n(s.walkaround.expected)
             + QStringLiteral(" completed") + kOfficeReportDot + n(s.walkaround.missing)
             + QStringLiteral(" missing"),
         QStringLiteral("assignment_turned_in"), AppRoutes::officeReportsWalkaround},
        {QStringLiteral("Defects"), n(s.defects.open) + QStringLiteral(" open"),
         n(s.defects.criticalOpen) + QStringLiteral(" critical") + kOfficeReportDot
             + n(s.defects.raisedInPeriod) + QStringLiteral(" raised"),
         QStringLiteral("report_problem"), AppRoutes::officeReportsDefects},
        {QStringLiteral("Vehicle usage"), n(s.vehicleUsage.sessions),
         n(s.vehicleUsage.vehicles) + QStringLiteral(" vehicles") + kOfficeReportDot
             + n(s.vehicleUsage.completed) + QStringLiteral(" completed"),
         QStringLiteral("local_shipping"), AppRoutes::officeReportsVehicleUsage},
        {QStringLiteral("Vehicle mileage"), n(s.mileageReadingCount),
         QStringLiteral("Readings captured in period"), QStringLiteral("speed"),
         AppRoutes::officeReportsMileage},
        {QStringLiteral("Holidays & availability"), n(s.holidayRequestCount),
         QStringLiteral("Requests overlapping period"), QStringLiteral("beach_access"),
         AppRoutes::officeReportsHolidays},
        {QStringLiteral("Driver jobs"), n(s.openJobCount) + QStringLiteral(" open"),
         QStringLiteral("Cleaning and run-out jobs in period"), QStringLiteral("work"),
         AppRoutes::officeReportsJobs},
        {QStringLiteral("Fuel logs"), n(s.fuelLogCount), QStringLiteral("Fuel and AdBlue readings"),
         QStringLiteral("local_gas_station"), AppRoutes::officeReportsFuelLogs},
    };
    // The one conditional tile. It is appended at this point, before incidents and compliance, so
    // that it sits between them and fuel logs; moving the block moves the tile.
    if (s.tyreTreadEnabled)
        result.append({QStringLiteral("Tyre tread"), n(s.tyreTreadReadingCount),
                       QStringLiteral("Plimsorra millimetre readings"),
                       QStringLiteral("tire_repair"), AppRoutes::officeReportsTyreTread});
    result.append({QStringLiteral("Incidents"), n(s.incidentCount),
                   QStringLiteral("Incidents recorded in period"), QStringLiteral("warning_amber"),
                   AppRoutes::officeReportsIncidents});
    result.append({QStringLiteral("Driver compliance"), n(s.complianceExpiryCount),
                   QStringLiteral("Expiries in period"), QStringLiteral("verified_user"),
                   AppRoutes::officeReportsCompliance});
    return result;
}

// Three columns need both the desktop chrome and a width of at least 1100: 1100 gives 3, 1099
// gives 2, and without the desktop chrome the answer is 2 at any width.
int tileColumns(int availableWidth, bool desktopChrome)
{
    return desktopChrome && availableWidth >= 1100 ? 3 : 2;
}

} // namespace ReportsHubPresentation

namespace AttendanceReportPresentation {

// Returns a figure on the 0 to 100 scale, not a fraction, and leaves it unrounded so that the
// caller picks the precision.
double percentage(const AttendanceReportSummary &summary)
{
    // No shifts means 0 rather than a division by zero.
    if (summary.total == 0)
        return 0.0;
    int attended = summary.onTime + summary.late;
    // Falls back to completed shifts when no arrival is recorded, as the hub tile does.
    if (attended < 1)
        attended = summary.completed;
    return double(attended) / double(summary.total) * 100.0;
}

// Keeps one decimal where the hub tile rounds to a whole number: 2 of 3 reads "66.7%" here and
// "67%" there.
QString percentText(const AttendanceReportSummary &summary)
{
    return QString::number(percentage(summary), 'f', 1) + QLatin1Char('%');
}

int pendingOvertimeCount(const QList<AttendanceReportRow> &rows)
{
    return int(std::count_if(rows.begin(), rows.end(), [](const AttendanceReportRow &row) {
        // The status is optional, and an empty optional never equals a value, so rows without
        // overtime are left out without a separate test.
        return row.overtimeStatus == OvertimeStatus::pending;
    }));
}

QString overtimeBannerText(int pendingCount)
{
    return QString::number(pendingCount)
        + QStringLiteral(" overtime request(s) in this period. Review the paid finish before "
                         "approving.");
}

QString scheduledText(const AttendanceReportRow &row, const CompanyClock &clock)
{
    return clock.formatDate(row.scheduledStart) + QLatin1Char(' ')
        + clock.formatTime(row.scheduledStart);
}

// An em dash marks a shift with no recorded start, which keeps the "Actual" part of the subtitle
// from ending in nothing.
QString actualStartText(const AttendanceReportRow &row, const CompanyClock &clock)
{
    return row.actualStart ? clock.formatTime(*row.actualStart) : QStringLiteral("\u2014");
}

QString depotText(const AttendanceReportRow &row)
{
    return row.depotName.value_or(QStringLiteral("No depot"));
}

// Depot, scheduled time, actual time and status are present on every row; the parts after them
// appear only when they apply. Each optional part brings its separator in front, so leaving one
// out doesn't leave a stray dot.
QString listSubtitle(const AttendanceReportRow &row, const CompanyClock &clock)
{
    QString text = depotText(row) + kOfficeReportDot + QStringLiteral("Scheduled ")
        + scheduledText(row, clock) + kOfficeReportDot + QStringLiteral("Actual ")
        + actualStartText(row, clock) + kOfficeReportDot
        + AttendanceFormatters::statusLabel(row.status);
    const QString reason = row.lateReasonLabel();
    // An empty label means there is no late reason to show, so the separator is skipped with it.
    if (!reason.isEmpty())
        text += kOfficeReportDot + reason;
    // Tested apart from the reason above, so a row can show minutes late without a reason, or a
    // reason without minutes.
    if (row.lateMinutes > 0)
        text += kOfficeReportDot + HoursCalculator::formatMinutes(row.lateMinutes)
            + QStringLiteral(" late");
    if (row.overtimeStatus == OvertimeStatus::pending)
        text += kOfficeReportDot + QStringLiteral("OT pending");
    if (row.manualEndReason)
        text += kOfficeReportDot + *row.manualEndReason;
    return text;
}

} // namespace AttendanceReportPresentation

namespace OvertimeReportPresentation {

// Picks the first explanation available: the label for the overtime reason key, then the reason
// for the manual finish, then a general "Late clock-out". The result is therefore usable in a
// subtitle even when nothing was recorded.
QString reasonText(const AttendanceReportRow &row)
{
    // A key that is set but empty counts as no key. The null test must come first, because the
    // second test dereferences the optional.
    if (row.overtimeReasonKey && !row.overtimeReasonKey->isEmpty())
        return OvertimeDecision::reasonLabel(row.overtimeDetails, row.overtimeReasonKey);
    return row.manualEndReason.value_or(QStringLiteral("Late clock-out"));
}

// Accepts an optional so that callers can pass the row's field directly; a row with no overtime
// status gives an empty string.
QString statusWord(const std::optional<OvertimeStatus> &status)
{
    if (status == OvertimeStatus::approved)
        return QStringLiteral("Approved");
    if (status == OvertimeStatus::declined)
        return QStringLiteral("Declined");
    if (status == OvertimeStatus::pending)
        return QStringLiteral("Pending");
    return {};
}

// Describes one overtime row. An actionable row omits its status word; other rows end with the
// decision.
QString rowSubtitle(const AttendanceReportRow &row, const CompanyClock &clock, bool actionable)
{
    QString text = row.depotName.value_or(QStringLiteral("No depot")) + kOfficeReportDot
        + QStringLiteral("Scheduled ") + clock.formatTime(row.scheduledStart) + QChar(0x2013)
        + clock.formatTime(row.scheduledEnd);
    // Includes the date, unlike the scheduled times before it, since a sign-out can fall on the
    // day after the shift began.
    if (row.overtimeRequestedEnd)
        text += kOfficeReportDot + QStringLiteral("Signed out ")
            + clock.formatDateTime(*row.overtimeRequestedEnd);
    // Without a requested finish there is nothing to measure against the schedule, so the extra is
    // 0 and the part below is skipped.
    const int extra = row.overtimeRequestedEnd
        ? OvertimeDecision::extraMinutes(*row.overtimeRequestedEnd, row.scheduledEnd)
        : 0;
    if (extra > 0)
        text += kOfficeReportDot + HoursCalculator::formatMinutes(extra) + QStringLiteral(" extra");
    text += kOfficeReportDot + reasonText(row);
    if (!actionable)
        text += kOfficeReportDot + statusWord(row.overtimeStatus);
    return text;
}

// Selects the approved and declined rows and returns them as a new list, latest finish first.
// Pending rows and rows without a status are dropped, and the input keeps its order.
QList<AttendanceReportRow> decidedRows(const QList<AttendanceReportRow> &rows)
{
    QList<AttendanceReportRow> decided;
    for (const AttendanceReportRow &row : rows) {
        if (row.overtimeStatus == OvertimeStatus::approved
            || row.overtimeStatus == OvertimeStatus::declined)
            decided.append(row);
    }
    // A stable sort keeps rows with the same finish in the order they arrived, so the list doesn't
    // shuffle between refreshes of the same data.
    std::stable_sort(decided.begin(), decided.end(),
                     [](const AttendanceReportRow &a, const AttendanceReportRow &b) {
                         // The arguments are swapped on purpose: asking whether b is before a puts
                         // later finishes first. Equal times must give false both ways, as the
                         // sort needs a strict ordering.
                         return officeReportOvertimeOrderKey(b).isBefore(
                             officeReportOvertimeOrderKey(a));
                     });
    return decided;
}

} // namespace OvertimeReportPresentation

namespace OvertimePaidFinish {

// First value offered for the paid finish. It starts from the requested finish, or the scheduled
// one if none was requested, and passes it with the actual start through OvertimeDecision, so that
// the rule for an approved end stays in one place.
platform::DateTime initial(const AttendanceReportRow &row)
{
    return OvertimeDecision::approvedActualEnd(row.actualStart,
                                               row.overtimeRequestedEnd.value_or(row.scheduledEnd));
}

// Moves the paid finish to another day and keeps its company-local hour and minute. Only those two
// are carried over, so seconds are not.
platform::DateTime withDay(const platform::DateTime &paidEnd, const QDate &day,
                           const CompanyClock &clock)
{
    // Converted to local time first: the hour to keep is the one the user sees, and the same
    // instant can have another hour, or even another date, in UTC.
    const CompanyDateTime local = clock.toLocal(paidEnd);
    return clock.combineLocal(day, local.hour(), local.minute()).instant();
}

// Time to preselect in the picker, snapped to the shift increment. withTime() applies the same
// snapping to the choice, so both ends work on the same grid.
QTime pickerTime(const platform::DateTime &paidEnd, const CompanyClock &clock)
{
    const CompanyDateTime local = clock.toLocal(paidEnd);
    const TimeOfDay snapped = ShiftTimeIncrement::snapTimeOfDay(local.hour(), local.minute());
    return QTime(snapped.hour, snapped.minute);
}

// Applies a picked time to the day of the current paid finish and rolls over midnight where the
// shift needs it. Take a start at 22:00 on the 3rd, a paid finish at 23:00 that day and a pick
// that snaps to 02:00: 02:00 on the 3rd is before the start, so the result is 02:00 on the 4th.
platform::DateTime withTime(const platform::DateTime &paidEnd, const QTime &picked,
                            const std::optional<platform::DateTime> &actualStart,
                            const CompanyClock &clock)
{
    // Snapped before the comparison with the start, so that the rollover is decided on the time
    // that will be returned and not on the raw pick.
    const TimeOfDay snapped = ShiftTimeIncrement::snapTimeOfDay(picked.hour(), picked.minute());
    CompanyDateTime candidate
        = clock.combineLocal(clock.toLocal(paidEnd).date(), snapped.hour, snapped.minute);
    // The negated test also catches a finish equal to the start, which would be a shift of no
    // length. Without an actual start there is nothing to compare with, and the day stays as it
    // was.
    if (actualStart && !actualStart->isBefore(candidate.instant()))
        candidate = clock.addCalendarDays(candidate, 1);
    return candidate.instant();
}

// Spells out the effect of the chosen finish. The argument order matters: the paid finish comes
// first and the scheduled one second, so an earlier or equal finish takes the "No extra" sentence.
QString paysText(const platform::DateTime &paidEnd, const platform::DateTime &scheduledEnd)
{
    const int extra = OvertimeDecision::extraMinutes(paidEnd, scheduledEnd);
    if (extra > 0)
        return QStringLiteral("Pays ") + HoursCalculator::formatMinutes(extra)
            + QStringLiteral(" after the scheduled finish.");
    return QStringLiteral("No extra paid time beyond the scheduled finish.");
}

// Packs the choice for the caller. Fields that don't apply are left as the result type initialises
// them, so a declined request carries no paid finish from here even though one was passed in.
OfficeOvertimeDecisionResult result(bool approve, const platform::DateTime &paidEnd,
                                    const QString &note)
{
    OfficeOvertimeDecisionResult decision;
    decision.approve = approve;
    if (approve)
        decision.paidEnd = paidEnd;
    const QString trimmed = note.trimmed();
    // A note of nothing but spaces is treated as no note.
    if (!trimmed.isEmpty())
        decision.note = trimmed;
    return decision;
}

} // namespace OvertimePaidFinish

namespace WalkaroundReportPresentation {

QString stateLabel(WalkaroundComplianceState state)
{
    // There is no default case, so compilers that check switches over enums can point here when a
    // state is added. Breaking out to the last return also gives a value for an out-of-range
    // state.
    switch (state) {
    case WalkaroundComplianceState::passed:
        return QStringLiteral("Passed");
    case WalkaroundComplianceState::defects:
        return QStringLiteral("Defect");
    case WalkaroundComplianceState::missing:
        break;
    }
    return QStringLiteral("Missing");
}

QString compliancePercent(const WalkaroundComplianceSummary &summary)
{
    // With no checks expected the figure is 0.0%, not 100%, which matches the hub tile. Otherwise
    // 19 of 20 reads "95.0%".
    const double percent = summary.expected == 0
        ? 0.0
        : double(summary.completed) / double(summary.expected) * 100.0;
    return QString::number(percent, 'f', 1) + QLatin1Char('%');
}

QString rowSubtitle(const WalkaroundComplianceRow &row)
{
    QString text = row.driverName + kOfficeReportDot + row.registration + kOfficeReportDot
        + stateLabel(row.state);
    const QString tread = TyreTreadDepth::reportSummary(row.tyreTreadDepths);
    // The tread summary goes on a second line of its own, and a check without one stays at a
    // single line.
    if (!tread.isEmpty())
        text += QLatin1Char('\n') + tread;
    return text;
}

QString rowTime(const WalkaroundComplianceRow &row, const CompanyClock &clock)
{
    return clock.formatDate(row.occurredAt) + QLatin1Char(' ') + clock.formatTime(row.occurredAt);
}

} // namespace WalkaroundReportPresentation

namespace DefectReportPresentation {

QString rowSubtitle(const DefectReportRow &row)
{
    // Age is written in whole days straight after the severity, for example "3d open".
    return row.defect.category + kOfficeReportDot
        + DefectFormatters::severityLabel(row.defect.severity) + kOfficeReportDot
        + QString::number(row.ageDays) + QStringLiteral("d open");
}

} // namespace DefectReportPresentation

namespace HoursReportPresentation {

QString scheduledText(const DriverHoursShiftRecord &record, const CompanyClock &clock)
{
    return clock.formatTime(record.scheduledStart) + QStringLiteral("\u2013")
        + clock.formatTime(record.scheduledEnd);
}

// Has three forms: "No check-in" without a start, start and finish when both are known, and the
// start followed by an ellipsis while the finish is missing. A finish without a start is not
// shown.
QString actualText(const DriverHoursShiftRecord &record, const CompanyClock &clock)
{
    if (!record.actualStart)
        return QStringLiteral("No check-in");
    return clock.formatTime(*record.actualStart) + QStringLiteral("\u2013")
        + (record.actualEnd ? clock.formatTime(*record.actualEnd) : QStringLiteral("\u2026"));
}

QString recordSubtitle(const DriverHoursShiftRecord &record, const CompanyClock &clock)
{
    QString text = QStringLiteral("Scheduled ") + scheduledText(record, clock)
        + QStringLiteral(" \u00b7 Actual ") + actualText(record, clock);
    // A missing depot and an empty name are treated alike, and the part is left out. This differs
    // from the attendance list, which writes "No depot".
    const QString depot = record.depotName.value_or(QString());
    if (!depot.isEmpty())
        text += kOfficeReportDot + depot;
    return text;
}

QString driverSubtitle(const DriverHoursReportRow &row)
{
    return QStringLiteral("Scheduled ")
        + HoursCalculator::formatMinutes(row.summary.scheduledMinutes)
        + QStringLiteral(" \u00b7 Net ") + HoursCalculator::formatMinutes(row.summary.netMinutes);
}

} // namespace HoursReportPresentation

namespace MileageReportPresentation {

QString rowTitle(const MileageReportRow &row)
{
    return row.registration + kOfficeReportDot + platform::json::doubleText(row.mileage);
}

QString rowSubtitle(const MileageReportRow &row, const CompanyClock &clock)
{
    QString text = row.driverName + kOfficeReportDot + row.source + kOfficeReportDot
        + clock.formatDate(row.capturedAt) + QLatin1Char(' ') + clock.formatTime(row.capturedAt);
    // The change since the previous reading follows a delta sign and is left out when there is
    // none to compare with. A difference of 0 is still a value and is shown.
    if (row.deltaFromPrevious)
        text += QStringLiteral(" \u00b7 \u0394")
            + platform::json::doubleText(*row.deltaFromPrevious);
    // Joined without a separator, so the suffix has to bring its own.
    return text + CheckFormatters::fluidsSuffix(row.fuelLevel, row.adblueLevel);
}

// An unflagged reading gives an empty string, which lets a caller test the label instead of the
// flag.
QString flagLabel(MileageFlag flag)
{
    switch (flag) {
    case MileageFlag::backwards:
        return QStringLiteral("Backwards");
    case MileageFlag::missing:
        return QStringLiteral("Missing");
    case MileageFlag::suspicious:
        return QStringLiteral("Suspicious");
    case MileageFlag::none:
        break;
    }
    return {};
}

} // namespace MileageReportPresentation

namespace VehicleUsageReportPresentation {

// The status appears as its wire value, not as a separate display label. Planned vehicles, if
// there are any, go on a second line as their ids joined by commas.
QString rowSubtitle(const VehicleUsageReportRow &row)
{
    QString text = row.usage.driverNameSnapshot + kOfficeReportDot
        + row.depotName.value_or(QStringLiteral("No depot")) + kOfficeReportDot
        + shiftVehicleUsageStatusWireValue(row.usage.status);
    if (!row.plannedVehicleIds.isEmpty())
        text += QStringLiteral("\nPlanned: ") + row.plannedVehicleIds.join(QStringLiteral(", "));
    return text;
}

QString durationText(const ShiftVehicleUsage &usage)
{
    const std::optional<std::chrono::microseconds> duration = usage.duration();
    // Both tests are needed: a usage that hasn't ended shows a dash whatever duration() returns,
    // and the duration must hold a value before it is dereferenced below.
    if (!usage.endedAt || !duration)
        return QStringLiteral("\u2014");
    // The cast drops any part of a minute, so 119 seconds reads "1m". Hours are not split out: an
    // hour and a half reads "90m".
    return QString::number(std::chrono::duration_cast<std::chrono::minutes>(*duration).count())
        + QLatin1Char('m');
}

} // namespace VehicleUsageReportPresentation

namespace {

QString moduleReportDateTime(const platform::DateTime &value, const CompanyClock &clock)
{
    return clock.formatDate(value) + QLatin1Char(' ') + clock.formatTime(value);
}

// Completed and cancelled are named; open is the fallback after the switch.
QString moduleReportJobStatus(DriverVehicleJobStatus status)
{
    switch (status) {
    case DriverVehicleJobStatus::completed:
        return QStringLiteral("Completed");
    case DriverVehicleJobStatus::cancelled:
        return QStringLiteral("Cancelled");
    case DriverVehicleJobStatus::open:
        break;
    }
    return QStringLiteral("Open");
}

// Fills the parts that the module reports share and leaves rows empty for the caller to append.
// The strings are taken by value and moved, so temporaries aren't copied. Several parameters have
// the same type, so a swapped label, caption, CSV or prefix would still compile.
ModuleReportPresentation::View moduleReportView(QString label, qsizetype count, QString caption,
                                                QString csv, QString prefix)
{
    ModuleReportPresentation::View view;
    view.kpiLabel = std::move(label);
    view.kpiValue = QString::number(count);
    view.kpiCaption = std::move(caption);
    view.csv = std::move(csv);
    view.filePrefix = std::move(prefix);
    return view;
}

} // namespace

namespace ModuleReportPresentation {

// Fixed wording for a kind, in the order title, description, loading text, empty text and icon
// name. The return values are positional, so a new field in Copy must be added in the same place
// in each branch.
Copy copyOf(OfficeModuleReportKind kind)
{
    switch (kind) {
    case OfficeModuleReportKind::holidays:
        return {
            QStringLiteral("Holidays & availability"),
            QStringLiteral("Holiday and availability requests that overlap the selected period."),
            QStringLiteral("Loading holidays..."),
            QStringLiteral("No holiday or availability requests for this period."),
            QStringLiteral("beach_access")};
    case OfficeModuleReportKind::jobs:
        return {QStringLiteral("Driver jobs"),
                QStringLiteral("Cleaning jobs and run-outs due in the selected period."),
                QStringLiteral("Loading jobs..."),
                QStringLiteral("No driver jobs for this period."), QStringLiteral("work")};
    case OfficeModuleReportKind::fuelLogs:
        return {QStringLiteral("Fuel logs"),
                QStringLiteral("Fuel and AdBlue readings captured during the selected period."),
                QStringLiteral("Loading fuel logs..."),
                QStringLiteral("No fuel logs for this period."),
                QStringLiteral("local_gas_station")};
    case OfficeModuleReportKind::tyreTread:
        return {QStringLiteral("Tyre tread depth"),
                QStringLiteral("Millimetre tread readings captured on vehicle checks in the "
                               "selected period."),
                QStringLiteral("Loading tread depths..."),
                QStringLiteral("No tyre tread readings for this period."),
                QStringLiteral("tire_repair")};
    case OfficeModuleReportKind::incidents:
        return {QStringLiteral("Incidents"),
                QStringLiteral("Incidents recorded during the selected period."),
                QStringLiteral("Loading incidents..."),
                QStringLiteral("No incidents for this period."), QStringLiteral("warning_amber")};
    // Compliance has its copy after the switch, which makes it the fallback and gives every path a
    // return value.
    case OfficeModuleReportKind::compliance:
        break;
    }
    return {QStringLiteral("Driver compliance"),
            QStringLiteral("Driver compliance items expiring in the selected period."),
            QStringLiteral("Loading compliance..."),
            QStringLiteral("No compliance expiries for this period."),
            QStringLiteral("verified_user")};
}

// Maps a route to its module report. Only the six module reports are listed; a hub route such as
// attendance or mileage gives none, so the caller can tell that this page doesn't handle it.
std::optional<OfficeModuleReportKind> kindForRoute(const QString &path)
{
    using Kind = OfficeModuleReportKind;
    const QPair<QString, Kind> routes[] = {
        {AppRoutes::officeReportsHolidays, Kind::holidays},
        {AppRoutes::officeReportsJobs, Kind::jobs},
        {AppRoutes::officeReportsFuelLogs, Kind::fuelLogs},
        {AppRoutes::officeReportsTyreTread, Kind::tyreTread},
        {AppRoutes::officeReportsIncidents, Kind::incidents},
        {AppRoutes::officeReportsCompliance, Kind::compliance},
    };
    for (const auto &[route, kind] : routes) {
        // Compares the whole path exactly, so one with a query or a trailing slash added doesn't
        // match.
        if (route == path)
            return kind;
    }
    return std::nullopt;
}

// Like the other functions below, it creates the CSV at once from the same report as the rows, so
// the export and the list can't come from different data. Rows keep the report's order.
View compliance(const ComplianceExpiryReport &report, const CompanyClock &clock)
{
    View view
        = moduleReportView(QStringLiteral("Expiries"), report.rows.size(),
                           QString::number(report.expiredCount()) + QStringLiteral(" expired"),
                           ReportCsvExporters::compliance(report), QStringLiteral("compliance"));
    for (const ComplianceExpiryReportRow &row : report.rows)
        view.rows.append({row.driverName + kOfficeReportDot + row.typeName,
                          clock.formatDate(row.expiryDate),
                          DriverCompliancePresentation::statusLabel(row.status)});
    return view;
}

View incidents(const IncidentReport &report, const CompanyClock &clock)
{
    View view
        = moduleReportView(QStringLiteral("Incidents"), report.rows.size(),
                           QString::number(report.openCount()) + QStringLiteral(" open"),
                           ReportCsvExporters::incidents(report), QStringLiteral("incidents"));
    // The vehicle part is constant because IncidentReportRow has no vehicle field to read.
    for (const IncidentReportRow &row : report.rows)
        view.rows.append({row.typeLabel,
                          row.reporterName.value_or(QStringLiteral("Unknown")) + kOfficeReportDot
                              + QStringLiteral("No vehicle") + kOfficeReportDot
                              + moduleReportDateTime(row.occurredAt, clock),
                          IncidentStatusX::label(row.status)});
    return view;
}

View tyreTread(const TyreTreadReport &report, const CompanyClock &clock)
{
    View view = moduleReportView(QStringLiteral("Checks"), report.rows.size(),
                                 QStringLiteral("Tyre tread depths in millimetres"),
                                 ReportCsvExporters::tyreTreadDepths(report),
                                 QStringLiteral("tyre_tread"));
    for (const TyreTreadReportRow &row : report.rows) {
        // Counted from the readings for each row, so the warning at the end of the row and the
        // summary in its subtitle rest on the same data.
        const int below = TyreTreadDepth::belowLegalCount(row.readings);
        std::optional<QString> trailing;
        // Stays none when no reading is below the limit, so an ordinary row has no trailing text.
        // The limit in the wording is the literal 1 given to formatMm(), not a value from
        // belowLegalCount(), so a change of limit has to cover both.
        if (below > 0)
            trailing
                = QString::number(below) + QStringLiteral(" below ") + TyreTreadDepth::formatMm(1);
        // The summary follows the line break without a test for empty text, because the builder
        // admits only checks with at least one measured depth.
        view.rows.append({row.vehicleRegistration,
                          row.driverName + kOfficeReportDot
                              + moduleReportDateTime(row.capturedAt, clock) + QLatin1Char('\n')
                              + TyreTreadDepth::reportSummary(row.readings),
                          trailing});
    }
    return view;
}

View fuelLogs(const FuelLogReport &report, const CompanyClock &clock)
{
    View view = moduleReportView(QStringLiteral("Logs"), report.rows.size(),
                                 QStringLiteral("Fuel and AdBlue readings"),
                                 ReportCsvExporters::fuelLogs(report), QStringLiteral("fuel_logs"));
    for (const FuelLogReportRow &row : report.rows) {
        QString subtitle
            = row.driverName + kOfficeReportDot + moduleReportDateTime(row.capturedAt, clock);
        // Each label is tested alone: a log may hold fuel, AdBlue, both or, for a readings-only
        // check, neither, and then the subtitle is just driver and time.
        if (row.fuelLabel)
            subtitle += QStringLiteral(" \u00b7 Fuel ") + *row.fuelLabel;
        if (row.adblueLabel)
            subtitle += QStringLiteral(" \u00b7 AdBlue ") + *row.adblueLabel;
        view.rows.append({row.vehicleRegistration, subtitle, std::nullopt});
    }
    return view;
}

View jobs(const JobsReport &report, const CompanyClock &clock)
{
    View view = moduleReportView(QStringLiteral("Jobs"), report.rows.size(),
                                 QString::number(report.openCount()) + QStringLiteral(" open"),
                                 ReportCsvExporters::jobs(report), QStringLiteral("jobs"));
    for (const JobsReportRow &row : report.rows) {
        // Any kind other than a run out reads as "Cleaning", so a new kind needs its own branch
        // here.
        const QString kind = row.kind == DriverVehicleJobKind::runOut ? QStringLiteral("Run out")
                                                                      : QStringLiteral("Cleaning");
        // Shows the due time, else the creation time: the same choice that places the job in the
        // period and sorts the report, so the dates run in step with the rows.
        QString subtitle = row.driverName + kOfficeReportDot
            + moduleReportDateTime(row.dueAt.value_or(row.createdAt), clock);
        // A job carries no odometer unit of its own: its readings are written as miles.
        if (row.startMileage)
            subtitle += QStringLiteral(" \u00b7 Start ")
                + platform::json::doubleText(*row.startMileage) + QStringLiteral(" mi");
        // Fuel and AdBlue carry the same words for start and end, and only their position after
        // "Start" or "End" tells them apart. Keep the start group ahead of the end group.
        if (row.startFuel)
            subtitle += QStringLiteral(" \u00b7 Fuel ") + *row.startFuel;
        if (row.startAdblue)
            subtitle += QStringLiteral(" \u00b7 AdBlue ") + *row.startAdblue;
        if (row.endMileage)
            subtitle += QStringLiteral(" \u00b7 End ") + platform::json::doubleText(*row.endMileage)
                + QStringLiteral(" mi");
        if (row.endFuel)
            subtitle += QStringLiteral(" \u00b7 Fuel ") + *row.endFuel;
        if (row.endAdblue)
            subtitle += QStringLiteral(" \u00b7 AdBlue ") + *row.endAdblue;
        view.rows.append({kind + kOfficeReportDot + row.vehicleRegistration, subtitle,
                          moduleReportJobStatus(row.status)});
    }
    return view;
}

// Gives the date range and length of a request, with one date when it begins and ends on the same
// day.
QString holidaySubtitle(const HolidayReportRow &row, const CompanyClock &clock)
{
    QString text = clock.formatDate(row.startAt);
    const QString end = clock.formatDate(row.endAt);
    // Compares the formatted dates rather than the instants, so a request from 09:00 to 17:00 on
    // one day shows a single date instead of the same date twice.
    if (end != text)
        text += QStringLiteral(" \u2013 ") + end;
    text += kOfficeReportDot;
    // No day count means an open-ended request; the early return also guards the dereference
    // below.
    if (!row.days)
        return text + QStringLiteral("Open-ended");
    return text + DriverAvailabilityPresentation::formatDayCount(*row.days)
        + QStringLiteral(" days");
}

View holidays(const HolidayReport &report, const CompanyClock &clock)
{
    View view
        = moduleReportView(QStringLiteral("Requests"), report.rows.size(),
                           QString::number(report.pendingCount()) + QStringLiteral(" pending"),
                           ReportCsvExporters::holidays(report), QStringLiteral("holidays"));
    // The day count and date range come from holidaySubtitle(), and the status takes the trailing
    // place, as in the compliance and incident lists.
    for (const HolidayReportRow &row : report.rows)
        view.rows.append({row.driverName + kOfficeReportDot + row.typeName,
                          holidaySubtitle(row, clock),
                          DriverAvailabilityPresentation::statusLabel(row.status)});
    return view;
}

} // namespace ModuleReportPresentation
