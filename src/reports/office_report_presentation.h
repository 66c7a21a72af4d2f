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
