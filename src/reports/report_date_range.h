#pragma once

#include <QString>
#include <optional>

#include "attendance/attendance_record.h"
#include "checks/defect.h"
#include "platform/time/date_time.h"
#include "time/company_clock.h"
#include "time/company_date_time.h"

// How a walkaround compliance row stands. Written to files by its name.
enum class WalkaroundComplianceState { passed, defects, missing };

namespace WalkaroundComplianceStateX {
QString name(WalkaroundComplianceState state);
} // namespace WalkaroundComplianceStateX

// One period of company time: start inclusive (always a company-local midnight), end
// exclusive. Both bounds carry the company zone, so their calendar fields are company-local.
class ReportDateRange
{
public:
    // Throws ArgumentError when end is not after start.
    ReportDateRange(CompanyDateTime start, CompanyDateTime end, QString label);

    const CompanyDateTime &start() const { return m_start; }
    const CompanyDateTime &end() const { return m_end; }
    const QString &label() const { return m_label; }

    bool contains(const platform::DateTime &instant) const
    {
        const qint64 micros = instant.microsecondsSinceEpoch();
        return micros >= m_startMicros && micros < m_endMicros;
    }
    bool contains(const CompanyDateTime &instant) const { return contains(instant.instant()); }

    // The date part of export file names: the day key of a one-day period, else the first day
    // key, "_to_" and the key of the last day inside the period.
    QString filenameSegment() const;

    bool operator==(const ReportDateRange &other) const
    {
        return m_start == other.m_start && m_end == other.m_end && m_label == other.m_label;
    }

private:
    CompanyDateTime m_start;
    CompanyDateTime m_end;
    QString m_label;
    qint64 m_startMicros;
    qint64 m_endMicros;
};

// The ways an office user picks a period. Report screens start on thisWeek.
enum class ReportPeriodPreset { today, thisWeek, thisMonth, custom };

// Turns a preset into a concrete period on the company's clock. Day and week ends are fixed
// elapsed durations after a local midnight; month bounds are calendar midnights.
class ReportDateRangeResolver
{
public:
    explicit ReportDateRangeResolver(CompanyClock clock)
        : m_clock(std::move(clock))
    { }

    const CompanyClock &clock() const { return m_clock; }

    // Custom days count by their company-local calendar day, whatever their time of day; a
    // missing one is today. Throws ArgumentError "Custom range end must be on or after start"
    // when the last day lies before the first.
    ReportDateRange
    resolve(ReportPeriodPreset preset, const platform::DateTime &now,
            const std::optional<platform::DateTime> &customStartLocal = std::nullopt,
            const std::optional<platform::DateTime> &customEndLocalInclusive = std::nullopt) const;

private:
    CompanyClock m_clock;
};

// Optional narrowing of a report; an unset field does not narrow. Each calculator reads only the
// fields that apply to it.
struct ReportFilters
{
    std::optional<QString> driverId;
    std::optional<QString> depotId;
    std::optional<QString> vehicleId;
    std::optional<AttendanceStatus> attendanceStatus;
    std::optional<DefectSeverity> defectSeverity;
    std::optional<DefectStatus> defectStatus;
    std::optional<WalkaroundComplianceState> complianceState;

    // A set value replaces the field; a clear flag empties it whatever value is given.
    struct Changes
    {
        std::optional<QString> driverId{};
        std::optional<QString> depotId{};
        std::optional<QString> vehicleId{};
        std::optional<AttendanceStatus> attendanceStatus{};
        std::optional<DefectSeverity> defectSeverity{};
        std::optional<DefectStatus> defectStatus{};
        std::optional<WalkaroundComplianceState> complianceState{};
        bool clearDriver = false;
        bool clearDepot = false;
        bool clearVehicle = false;
        bool clearAttendanceStatus = false;
        bool clearDefectSeverity = false;
        bool clearDefectStatus = false;
        bool clearComplianceState = false;
    };
    ReportFilters copyWith(const Changes &changes) const;
    ReportFilters copyWith() const { return *this; }

    bool operator==(const ReportFilters &) const = default;
};
