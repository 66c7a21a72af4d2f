#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "attendance/attendance_record.h"
#include "checks/defect.h"
#include "checks/walkaround_check.h"
#include "fleet/level_readings.h"
#include "fleet/shift_vehicle_usage.h"
#include "platform/time/date_time.h"
#include "reports/report_date_range.h"
#include "rota/driver_hours_summary.h"

// One expected shift of the attendance report.
struct AttendanceReportRow
{
    QString shiftId;
    QString driverId;
    QString driverName;
    std::optional<QString> depotName;
    platform::DateTime scheduledStart;
    platform::DateTime scheduledEnd;
    std::optional<platform::DateTime> actualStart;
    std::optional<platform::DateTime> actualEnd;
    AttendanceStatus status = AttendanceStatus::expected;
    int lateMinutes = 0; // beyond grace; 0 when not late
    std::optional<AttendanceMethod> checkInMethod;
    bool officeAdjusted = false;
    std::optional<OvertimeStatus> overtimeStatus;
    std::optional<QString> manualStartReason;
    std::optional<QString> manualEndReason;
    std::optional<platform::DateTime> overtimeRequestedEnd;
    std::optional<QString> overtimeReasonKey;
    std::optional<QString> overtimeDetails;

    // The late reason as shown and written: empty unless the row is late by a minute or more.
    QString lateReasonLabel() const;
    // Clocked in, not out, past its scheduled end and no longer merely expected.
    bool isMissingCheckOut(const platform::DateTime &now) const;
    // From the stored record alone: its stored status, no lateness.
    static AttendanceReportRow fromAttendance(const AttendanceRecord &record);

    bool operator==(const AttendanceReportRow &) const = default;
};

struct AttendanceReportSummary
{
    int total = 0;
    int onTime = 0;
    int late = 0;
    int missed = 0;
    int completed = 0;
    int totalLateMinutes = 0;

    bool operator==(const AttendanceReportSummary &) const = default;
};

struct AttendanceReport
{
    ReportDateRange range;
    QList<AttendanceReportRow> rows; // earliest scheduled start first
    AttendanceReportSummary summary;
};

struct DriverHoursShiftRecord
{
    QString shiftId;
    platform::DateTime scheduledStart;
    platform::DateTime scheduledEnd;
    std::optional<platform::DateTime> actualStart;
    std::optional<platform::DateTime> actualEnd;
    std::optional<QString> depotName;
    DriverHoursSummary summary;

    bool operator==(const DriverHoursShiftRecord &) const = default;
};

struct DriverHoursReportRow
{
    QString driverId;
    QString driverName;
    DriverHoursSummary summary;
    QList<DriverHoursShiftRecord> shifts; // newest scheduled start first
    int incompleteAttendance = 0;
};

struct DriverHoursReport
{
    static inline const QString kDisclaimer = QStringLiteral(
        "Operational hours derived from attendance — review before payroll use. Not an "
        "authoritative payroll calculation.");

    ReportDateRange range;
    QList<DriverHoursReportRow> rows; // by driver name, character-code order
    DriverHoursSummary total;
    QString disclaimer = kDisclaimer;
};

// One use expected to have a walkaround, or one submitted check.
struct WalkaroundComplianceRow
{
    WalkaroundComplianceState state = WalkaroundComplianceState::missing;
    QString label;
    QString driverName;
    QString registration;
    std::optional<QString> depotName;
    std::optional<QString> shiftId;
    std::optional<QString> checkId; // none for a missing row
    std::optional<QString> usageId;
    platform::DateTime occurredAt;
    QList<TyreTreadReading> tyreTreadDepths;

    bool operator==(const WalkaroundComplianceRow &) const = default;
};

struct WalkaroundComplianceSummary
{
    int expected = 0; // vehicle uses in scope
    int completed = 0; // checks linked to those uses; may exceed expected
    int missing = 0;
    int passed = 0;
    int withDefects = 0;

    bool operator==(const WalkaroundComplianceSummary &) const = default;
};

struct WalkaroundComplianceReport
{
    ReportDateRange range;
    QList<WalkaroundComplianceRow> rows; // newest first
    WalkaroundComplianceSummary summary;
};

struct DefectReportRow
{
    Defect defect;
    int ageDays = 0; // whole days from its report to now
};

struct DefectReportSummary
{
    int open = 0;
    int criticalOpen = 0;
    int raisedInPeriod = 0;
    int resolvedInPeriod = 0;
    std::optional<double> averageOpenAgeDays; // none without an open defect

    bool operator==(const DefectReportSummary &) const = default;
};

struct DefectReport
{
    ReportDateRange range;
    QList<DefectReportRow> rows; // newest report first
    DefectReportSummary summary;
};

struct VehicleUsageReportRow
{
    ShiftVehicleUsage usage;
    QStringList plannedVehicleIds; // the related shift's assigned vehicles
    std::optional<QString> depotName;
};

struct VehicleUsageReportSummary
{
    int sessions = 0;
    int active = 0;
    int completed = 0;
    int vehicles = 0; // distinct

    bool operator==(const VehicleUsageReportSummary &) const = default;
};

struct VehicleUsageReport
{
    ReportDateRange range;
    QList<VehicleUsageReportRow> rows; // newest start first
    VehicleUsageReportSummary summary;
};

// Written to files by its name.
enum class MileageFlag { none, backwards, missing, suspicious };

namespace MileageFlagX {
QString name(MileageFlag flag);
} // namespace MileageFlagX

struct MileageReportRow
{
    QString vehicleId;
    QString registration;
    double mileage = 0; // in the vehicle's own unit; 0 for a missing reading
    platform::DateTime capturedAt;
    QString source; // "walkaround", "usage_start" or "usage_end"
    QString driverName;
    std::optional<QString> checkId;
    std::optional<QString> usageId;
    std::optional<double> deltaFromPrevious;
    MileageFlag flag = MileageFlag::none;
    std::optional<FuelLevelReading> fuelLevel;
    std::optional<AdBlueLevelReading> adblueLevel;

    bool operator==(const MileageReportRow &) const = default;
};

struct MileageVehicleSummary
{
    QString registration;
    int readingCount = 0;

    bool operator==(const MileageVehicleSummary &) const = default;
};

struct MileageReport
{
    ReportDateRange range;
    QList<MileageReportRow> rows; // newest first
    QList<MileageVehicleSummary> vehicleSummaries; // by registration
};

enum class ManagementInsightKind {
    repeatedLateArrivals,
    missingCheckOut,
    walkaroundCompliance,
    repeatedDefects,
    outOfServiceOpenDefects,
    highDefectVehicles,
};

// One plain-language finding for managers; every number in it is a plain count of report rows.
struct ManagementInsight
{
    ManagementInsightKind kind = ManagementInsightKind::walkaroundCompliance;
    QString title;
    QString detail;
    std::optional<QString> entityId; // the vehicle, for the vehicle kinds

    bool operator==(const ManagementInsight &) const = default;
};

// A defect still needs work unless it is repaired, verified or closed.
bool isDefectOpen(const Defect &defect);
// A check raised defects when it says so or names any.
bool checkHasDefects(const WalkaroundCheck &check);
