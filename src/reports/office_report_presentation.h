#pragma once

#include <QList>
#include <QString>
#include <QTime>
#include <optional>

#include "platform/time/date_time.h"
#include "reports/report_models.h"
#include "reports/report_service.h"
#include "time/company_clock.h"

// What the office report pages show, as pure rules of the loaded figures.

// One summary tile of the reports hub.
struct ReportsHubTile
{
    QString title;
    QString value;
    QString caption;
    QString icon;
    QString route;

    bool operator==(const ReportsHubTile &) const = default;
};

namespace ReportsHubPresentation {
// part of whole as a whole percentage, halves rounded up; "0%" when whole is 0.
QString wholePercent(int part, int whole);
// Arrived (on time plus late) of the expected shifts, or completed ones when none arrived.
QString attendancePercent(const AttendanceReportSummary &summary);
// Every report's tile in the hub's order; tyre tread only when the company records it.
QList<ReportsHubTile> tiles(const ReportsHubSnapshot &snapshot);
// Three columns on a desktop page of at least 1,100 wide, else two.
int tileColumns(int availableWidth, bool desktopChrome);
} // namespace ReportsHubPresentation

namespace AttendanceReportPresentation {
// One decimal: "66.7%"; "0.0%" without expected shifts.
QString percentText(const AttendanceReportSummary &summary);
double percentage(const AttendanceReportSummary &summary);
int pendingOvertimeCount(const QList<AttendanceReportRow> &rows);
QString overtimeBannerText(int pendingCount);
// "DD/MM/YYYY HH:MM" of the scheduled start; the actual start as HH:MM or an em dash.
QString scheduledText(const AttendanceReportRow &row, const CompanyClock &clock);
QString actualStartText(const AttendanceReportRow &row, const CompanyClock &clock);
QString depotText(const AttendanceReportRow &row);
// The list layout's line under the driver's name.
QString listSubtitle(const AttendanceReportRow &row, const CompanyClock &clock);
} // namespace AttendanceReportPresentation

namespace OvertimeReportPresentation {
// The request's reason: its reason key (and details), else the manual end reason, else
// "Late clock-out".
QString reasonText(const AttendanceReportRow &row);
// "Approved", "Declined", "Pending" or empty.
QString statusWord(const std::optional<OvertimeStatus> &status);
QString rowSubtitle(const AttendanceReportRow &row, const CompanyClock &clock, bool actionable);
// Decided requests newest first, by requested end, else scheduled end.
QList<AttendanceReportRow> decidedRows(const QList<AttendanceReportRow> &rows);
} // namespace OvertimeReportPresentation

// What the overtime dialog closes with.
struct OfficeOvertimeDecisionResult
{
    bool approve = false;
    std::optional<platform::DateTime> paidEnd; // only when approving
    std::optional<QString> note; // trimmed; none when blank

    bool operator==(const OfficeOvertimeDecisionResult &) const = default;
};

// The paid finish being edited in the overtime dialog, on quarter hours of company time.
namespace OvertimePaidFinish {
// The requested (else scheduled) end snapped to the quarter hour, never at or before the
// actual start.
platform::DateTime initial(const AttendanceReportRow &row);
// The picked calendar day at the paid finish's company-local hour and minute.
platform::DateTime withDay(const platform::DateTime &paidEnd, const QDate &day,
                           const CompanyClock &clock);
// The picked time snapped to the quarter hour on the paid finish's day; a finish not after the
// actual start moves to the next day (a finish after midnight).
platform::DateTime withTime(const platform::DateTime &paidEnd, const QTime &picked,
                            const std::optional<platform::DateTime> &actualStart,
                            const CompanyClock &clock);
// The time the picker opens on: the paid finish's company-local time, snapped.
QTime pickerTime(const platform::DateTime &paidEnd, const CompanyClock &clock);
// "Pays 45m after the scheduled finish." or the no-extra line.
QString paysText(const platform::DateTime &paidEnd, const platform::DateTime &scheduledEnd);
OfficeOvertimeDecisionResult result(bool approve, const platform::DateTime &paidEnd,
                                    const QString &note);
} // namespace OvertimePaidFinish

namespace WalkaroundReportPresentation {
// "Passed", "Defect" or "Missing".
QString stateLabel(WalkaroundComplianceState state);
// Completed of expected with one decimal: "66.7%"; "0.0%" when nothing was expected.
QString compliancePercent(const WalkaroundComplianceSummary &summary);
// Driver, registration and state; the tread readings on a second line when there are any.
QString rowSubtitle(const WalkaroundComplianceRow &row);
QString rowTime(const WalkaroundComplianceRow &row, const CompanyClock &clock);
} // namespace WalkaroundReportPresentation

namespace DefectReportPresentation {
// Category, severity and age: "Lights · Major · 0d open".
QString rowSubtitle(const DefectReportRow &row);
} // namespace DefectReportPresentation

namespace HoursReportPresentation {
// "06:00–14:00" in company time.
QString scheduledText(const DriverHoursShiftRecord &record, const CompanyClock &clock);
// "No check-in", "06:58–14:02", or "06:58–…" while still clocked in.
QString actualText(const DriverHoursShiftRecord &record, const CompanyClock &clock);
// The narrow list's line under a shift: scheduled, actual and the depot when named.
QString recordSubtitle(const DriverHoursShiftRecord &record, const CompanyClock &clock);
// "Scheduled 8h 0m · Net 7h 30m".
QString driverSubtitle(const DriverHoursReportRow &row);
} // namespace HoursReportPresentation

namespace MileageReportPresentation {
// The registration and the reading as the CSV writes it: "AB12 CDE · 12345.0".
QString rowTitle(const MileageReportRow &row);
// Driver, source key, date and time, the signed distance when known, then the fluids.
QString rowSubtitle(const MileageReportRow &row, const CompanyClock &clock);
// The chip's label; empty for an unflagged reading.
QString flagLabel(MileageFlag flag);
} // namespace MileageReportPresentation

namespace VehicleUsageReportPresentation {
// Driver, depot and status; the planned vehicles on a second line when the shift has any.
QString rowSubtitle(const VehicleUsageReportRow &row);
// Whole minutes of a finished use ("95m"), an em dash while it is open.
QString durationText(const ShiftVehicleUsage &usage);
} // namespace VehicleUsageReportPresentation

// The six module reports one page shows, in the hub's order.
enum class OfficeModuleReportKind { holidays, jobs, fuelLogs, tyreTread, incidents, compliance };

namespace ModuleReportPresentation {
// The fixed texts of one kind's page.
struct Copy
{
    QString title;
    QString description;
    QString loadingText;
    QString emptyText;
    QString icon;
};

struct RowView
{
    QString title;
    QString subtitle;
    std::optional<QString> trailing;

    bool operator==(const RowView &) const = default;
};

// One loaded report, ready to show and to save: the CSV is built once, at load.
struct View
{
    QString kpiLabel;
    QString kpiValue;
    QString kpiCaption;
    QString csv;
    QString filePrefix;
    QList<RowView> rows;
};

Copy copyOf(OfficeModuleReportKind kind);
// The kind a module report route opens; none for any other location.
std::optional<OfficeModuleReportKind> kindForRoute(const QString &path);

View compliance(const ComplianceExpiryReport &report, const CompanyClock &clock);
View incidents(const IncidentReport &report, const CompanyClock &clock);
View tyreTread(const TyreTreadReport &report, const CompanyClock &clock);
View fuelLogs(const FuelLogReport &report, const CompanyClock &clock);
View jobs(const JobsReport &report, const CompanyClock &clock);
View holidays(const HolidayReport &report, const CompanyClock &clock);
// The dates (one when start and end share a day) and the days or "Open-ended".
QString holidaySubtitle(const HolidayReportRow &row, const CompanyClock &clock);
} // namespace ModuleReportPresentation
