#include "reports/office_report_presentation.h"

#include <algorithm>
#include <cmath>

#include "app/app_routes.h"
#include "attendance/hours_calculator.h"
#include "attendance/overtime_decision.h"
#include "attendance/shift_time_increment.h"
#include "rota/shift_formatters.h"

namespace {

const QString kOfficeReportDot = QStringLiteral(" \u00b7 ");

platform::DateTime officeReportOvertimeOrderKey(const AttendanceReportRow &row)
{
    return row.overtimeRequestedEnd.value_or(row.scheduledEnd);
}

} // namespace

namespace ReportsHubPresentation {

QString wholePercent(int part, int whole)
{
    if (whole == 0)
        return QStringLiteral("0%");
    const double percent = double(part) / double(whole) * 100.0;
    return QString::number(qint64(std::floor(percent + 0.5))) + QLatin1Char('%');
}

QString attendancePercent(const AttendanceReportSummary &summary)
{
    const int arrived = summary.onTime + summary.late;
    return wholePercent(arrived == 0 ? summary.completed : arrived, summary.total);
}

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

int tileColumns(int availableWidth, bool desktopChrome)
{
    return desktopChrome && availableWidth >= 1100 ? 3 : 2;
}

} // namespace ReportsHubPresentation

namespace AttendanceReportPresentation {

double percentage(const AttendanceReportSummary &summary)
{
    if (summary.total == 0)
        return 0.0;
    int attended = summary.onTime + summary.late;
    if (attended < 1)
        attended = summary.completed;
    return double(attended) / double(summary.total) * 100.0;
}

QString percentText(const AttendanceReportSummary &summary)
{
    return QString::number(percentage(summary), 'f', 1) + QLatin1Char('%');
}

int pendingOvertimeCount(const QList<AttendanceReportRow> &rows)
{
    return int(std::count_if(rows.begin(), rows.end(), [](const AttendanceReportRow &row) {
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

QString actualStartText(const AttendanceReportRow &row, const CompanyClock &clock)
{
    return row.actualStart ? clock.formatTime(*row.actualStart) : QStringLiteral("\u2014");
}

QString depotText(const AttendanceReportRow &row)
{
    return row.depotName.value_or(QStringLiteral("No depot"));
}

QString listSubtitle(const AttendanceReportRow &row, const CompanyClock &clock)
{
    QString text = depotText(row) + kOfficeReportDot + QStringLiteral("Scheduled ")
        + scheduledText(row, clock) + kOfficeReportDot + QStringLiteral("Actual ")
        + actualStartText(row, clock) + kOfficeReportDot
        + AttendanceFormatters::statusLabel(row.status);
    const QString reason = row.lateReasonLabel();
    if (!reason.isEmpty())
        text += kOfficeReportDot + reason;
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

QString reasonText(const AttendanceReportRow &row)
{
    if (row.overtimeReasonKey && !row.overtimeReasonKey->isEmpty())
        return OvertimeDecision::reasonLabel(row.overtimeDetails, row.overtimeReasonKey);
    return row.manualEndReason.value_or(QStringLiteral("Late clock-out"));
}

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

QString rowSubtitle(const AttendanceReportRow &row, const CompanyClock &clock, bool actionable)
{
    QString text = row.depotName.value_or(QStringLiteral("No depot")) + kOfficeReportDot
        + QStringLiteral("Scheduled ") + clock.formatTime(row.scheduledStart) + QChar(0x2013)
        + clock.formatTime(row.scheduledEnd);
    if (row.overtimeRequestedEnd)
        text += kOfficeReportDot + QStringLiteral("Signed out ")
            + clock.formatDateTime(*row.overtimeRequestedEnd);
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

QList<AttendanceReportRow> decidedRows(const QList<AttendanceReportRow> &rows)
{
    QList<AttendanceReportRow> decided;
    for (const AttendanceReportRow &row : rows) {
        if (row.overtimeStatus == OvertimeStatus::approved
            || row.overtimeStatus == OvertimeStatus::declined)
            decided.append(row);
    }
    std::stable_sort(decided.begin(), decided.end(),
                     [](const AttendanceReportRow &a, const AttendanceReportRow &b) {
                         return officeReportOvertimeOrderKey(b).isBefore(
                             officeReportOvertimeOrderKey(a));
                     });
    return decided;
}

} // namespace OvertimeReportPresentation

namespace OvertimePaidFinish {

platform::DateTime initial(const AttendanceReportRow &row)
{
    return OvertimeDecision::approvedActualEnd(row.actualStart,
                                               row.overtimeRequestedEnd.value_or(row.scheduledEnd));
}

platform::DateTime withDay(const platform::DateTime &paidEnd, const QDate &day,
                           const CompanyClock &clock)
{
    const CompanyDateTime local = clock.toLocal(paidEnd);
    return clock.combineLocal(day, local.hour(), local.minute()).instant();
}

QTime pickerTime(const platform::DateTime &paidEnd, const CompanyClock &clock)
{
    const CompanyDateTime local = clock.toLocal(paidEnd);
    const TimeOfDay snapped = ShiftTimeIncrement::snapTimeOfDay(local.hour(), local.minute());
    return QTime(snapped.hour, snapped.minute);
}

platform::DateTime withTime(const platform::DateTime &paidEnd, const QTime &picked,
                            const std::optional<platform::DateTime> &actualStart,
                            const CompanyClock &clock)
{
    const TimeOfDay snapped = ShiftTimeIncrement::snapTimeOfDay(picked.hour(), picked.minute());
    CompanyDateTime candidate
        = clock.combineLocal(clock.toLocal(paidEnd).date(), snapped.hour, snapped.minute);
    if (actualStart && !actualStart->isBefore(candidate.instant()))
        candidate = clock.addCalendarDays(candidate, 1);
    return candidate.instant();
}

QString paysText(const platform::DateTime &paidEnd, const platform::DateTime &scheduledEnd)
{
    const int extra = OvertimeDecision::extraMinutes(paidEnd, scheduledEnd);
    if (extra > 0)
        return QStringLiteral("Pays ") + HoursCalculator::formatMinutes(extra)
            + QStringLiteral(" after the scheduled finish.");
    return QStringLiteral("No extra paid time beyond the scheduled finish.");
}

OfficeOvertimeDecisionResult result(bool approve, const platform::DateTime &paidEnd,
                                    const QString &note)
{
    OfficeOvertimeDecisionResult decision;
    decision.approve = approve;
    if (approve)
        decision.paidEnd = paidEnd;
    const QString trimmed = note.trimmed();
    if (!trimmed.isEmpty())
        decision.note = trimmed;
    return decision;
}

} // namespace OvertimePaidFinish
