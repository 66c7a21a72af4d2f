#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "attendance/attendance_record.h"
#include "comms/alert.h"
#include "fleet/shift_vehicle_usage.h"
#include "rota/shift.h"
#include "sites/depot.h"
#include "time/company_clock.h"
#include "time/company_date_time.h"
#include "workplace/app_user.h"
#include "workplace/company.h"

// The directory's account filter, in the order its control offers them.
enum class OfficeDriverActiveFilter { all, active, inactive };
// The directory's shift filter, likewise.
enum class OfficeDriverShiftFilter { all, onShift, late };

QString officeDriverActiveFilterLabel(OfficeDriverActiveFilter filter);
QString officeDriverShiftFilterLabel(OfficeDriverShiftFilter filter);

// Everything the drivers directory shows, loaded once per load and never changed: the drivers,
// today's shifts with their attendance, active vehicle uses, open alerts and depots. Every rule
// reads the time the load captured, not the wall clock, so statuses change only on reload.
class OfficeDriversListData
{
public:
    struct Parts
    {
        CompanyClock clock = CompanyClock::forTimezone();
        Company company{};
        CompanyDateTime now{platform::DateTime(), QTimeZone::utc()};
        QList<AppUser> drivers{};
        // Cancelled shifts already left out.
        QList<Shift> todayShifts{};
        QHash<QString, AttendanceRecord> attendanceByShiftId{};
        QHash<QString, ShiftVehicleUsage> activeUsageByDriverId{};
        QList<Alert> openAlerts{};
        QHash<QString, Depot> depotsById{};
    };

    explicit OfficeDriversListData(Parts parts);

    const CompanyClock &clock() const { return m_parts.clock; }
    const Company &company() const { return m_parts.company; }
    const CompanyDateTime &now() const { return m_parts.now; }
    const QList<AppUser> &drivers() const { return m_parts.drivers; }
    const QList<Shift> &todayShifts() const { return m_parts.todayShifts; }
    const QHash<QString, AttendanceRecord> &attendanceByShiftId() const
    {
        return m_parts.attendanceByShiftId;
    }
    const QHash<QString, ShiftVehicleUsage> &activeUsageByDriverId() const
    {
        return m_parts.activeUsageByDriverId;
    }
    const QList<Alert> &openAlerts() const { return m_parts.openAlerts; }
    const QHash<QString, Depot> &depotsById() const { return m_parts.depotsById; }

    // The shift a driver is about now: clocked in (the latest such), else in progress, else the
    // next to start, else the last; standby shifts only when there is nothing else, cancelled
    // ones only when there is nothing at all.
    // Today's span for the load: from the company-local start of the day holding now, exactly
    // 86,400 seconds long (so an hour short or over of the next midnight when clocks change).
    struct DaySpan
    {
        CompanyDateTime start;
        CompanyDateTime end;
    };
    static DaySpan todaySpan(const CompanyClock &clock, const CompanyDateTime &now);

    static std::optional<Shift>
    currentShiftAmong(const QList<Shift> &shifts,
                      const QHash<QString, AttendanceRecord> &attendance,
                      const platform::DateTime &now);

    std::optional<Shift> todayShiftFor(const QString &driverId) const;
    std::optional<AttendanceStatus> statusFor(const QString &driverId) const;
    // Kept by account, search (name and e-mail) and shift status, sorted by lower-cased name
    // in code-unit order.
    QList<AppUser> filteredDrivers(OfficeDriverActiveFilter activeFilter, const QString &search,
                                   OfficeDriverShiftFilter shiftFilter) const;
    int activeDriverCount() const;
    int openAlertCount(const QString &driverId) const;

private:
    Parts m_parts;
    // Today's shifts by driver, indexed once when the record is made.
    QHash<QString, QList<Shift>> m_shiftsByDriver;
    QHash<QString, int> m_alertCountByDriver;
};

// A tint as ARGB and the opacity it is drawn at; the view makes the colour.
struct OfficeDriverRowTint
{
    quint32 argb = 0;
    double opacity = 0;

    bool operator==(const OfficeDriverRowTint &) const = default;
};

// What one directory row shows besides the driver's own fields.
struct OfficeDriverRowContent
{
    QString initials;
    QStringList summaryParts;
    std::optional<AttendanceStatus> status;
    int alertCount = 0;
    std::optional<Shift> todayShift;

    // The parts joined by " · "; none without parts.
    std::optional<QString> summaryLine() const;

    static OfficeDriverRowContent from(const OfficeDriversListData &data, const AppUser &driver);
};

namespace OfficeDriversListPresentation {
// "?" for a blank name, else the first letters of the first and last words, upper-cased.
QString driverInitials(const QString &name);
// The overview card's subtitle; a none driver count means the load failed.
QString overviewSubtitle(std::optional<int> activeCount, std::optional<int> driverCount,
                         std::optional<int> shownCount, bool loading);
// Grey for an inactive account, red for a missed shift, amber for late or open alerts.
std::optional<OfficeDriverRowTint> driverRowTint(int alertCount, const AppUser &driver,
                                                 const std::optional<AttendanceStatus> &status);
} // namespace OfficeDriversListPresentation
