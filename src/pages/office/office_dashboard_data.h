#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include "attendance/attendance_record.h"
#include "checks/defect.h"
#include "checks/walkaround_check.h"
#include "comms/alert.h"
#include "fleet/vehicle.h"
#include "maintenance/vehicle_maintenance_item.h"
#include "rota/shift.h"
#include "sites/depot.h"
#include "time/company_clock.h"
#include "workplace/company.h"

enum class OfficeDashboardAttentionSeverity { critical, warning, info };

struct OfficeDashboardAttentionItem
{
    QString title;
    QString subtitle; // may be empty
    QString icon; // Material Symbols name
    OfficeDashboardAttentionSeverity severity = OfficeDashboardAttentionSeverity::info;
    QString route;

    bool operator==(const OfficeDashboardAttentionItem &) const = default;
};

struct OfficeDashboardActivityEvent
{
    platform::DateTime time;
    QString icon;
    QString text;

    bool operator==(const OfficeDashboardActivityEvent &) const = default;
};

// One company day as the office dashboard shows it. Every figure, list and text is derived from
// the fields against the record's own `now`, never the wall clock, so one loaded record renders
// the same however long it stays on screen. Nothing is cached: views recompute on each call.
class OfficeDashboardData
{
public:
    struct Fields
    {
        CompanyClock clock = CompanyClock::forTimezone();
        Company company;
        platform::DateTime now;
        QList<Shift> shifts; // today's, not cancelled, ascending scheduled start
        // Keyed by shift id; a QMap keeps its own key order, so load order is kept beside it.
        QList<AttendanceRecord> attendance; // load order; a later record of a shift wins
        QList<Vehicle> vehicles;
        QList<WalkaroundCheck> checks; // today's, newest submission first
        QList<Defect> defects; // newest reported first
        QList<Depot> depots;
        QList<Alert> openAlerts; // newest detected first
        QList<VehicleMaintenanceItem> maintenanceItems; // no archived ones
    };

    explicit OfficeDashboardData(Fields fields);

    const CompanyClock &clock() const { return m_f.clock; }
    const Company &company() const { return m_f.company; }
    const platform::DateTime &now() const { return m_f.now; }
    const QList<Shift> &shifts() const { return m_f.shifts; }
    const QList<Vehicle> &vehicles() const { return m_f.vehicles; }
    const QList<WalkaroundCheck> &checks() const { return m_f.checks; }
    const QList<Defect> &defects() const { return m_f.defects; }
    const QList<Alert> &openAlerts() const { return m_f.openAlerts; }
    const QList<AttendanceRecord> &attendance() const { return m_f.attendance; }
    const QList<VehicleMaintenanceItem> &maintenanceItems() const { return m_f.maintenanceItems; }
    const AttendanceRecord *attendanceFor(const QString &shiftId) const;
    const Depot *depotFor(const std::optional<QString> &depotId) const;

    int outOfServiceVehicleCount() const;
    int checksTodayCount() const;
    int openDefectCount() const;
    int arrivedCount() const;
    QList<WalkaroundCheck> checksWithDefectsToday() const;
    QList<Defect> openCriticalDefects() const;

    QList<Shift> onShiftNow() const;
    QList<Shift> upcomingShifts() const;
    QList<Shift> operationShifts() const;
    QList<Shift> liveNowShifts() const;
    QList<Shift> restOfTodayShifts() const;
    bool isFinishedToday(const Shift &shift) const;
    bool isLiveNow(const Shift &shift) const;
    int liveNowRank(const Shift &shift) const;
    bool isClockedIn(const Shift &shift) const;

    QHash<QString, QString> registrationsById() const;
    QHash<QString, QList<Alert>> openAlertsByShiftId() const;
    int graceFor(const Shift &shift) const;
    int lateMinutesFor(const Shift &shift) const;
    QString latenessLabelFor(const Shift &shift) const;
    QString lateReasonFor(const Shift &shift) const;
    AttendanceStatus statusFor(const Shift &shift) const;

    static constexpr int attentionLimit = 8;
    static constexpr int activityLimit = 10;
    QList<OfficeDashboardAttentionItem> attentionItems() const;
    QList<OfficeDashboardActivityEvent> recentActivityEvents() const;

    QList<VehicleMaintenanceItem> upcomingMaintenance() const;
    // 0 for past due, 1 for the rest, against the record's today.
    int maintenanceRank(const VehicleMaintenanceItem &item) const;
    QString upcomingMaintenanceWhen(const VehicleMaintenanceItem &item) const;

    static bool isOpenDefect(const Defect &defect);

private:
    QDate today() const;

    Fields m_f;
    QHash<QString, int> m_attendanceIndex; // shift id -> index into m_f.attendance
    QHash<QString, int> m_depotIndex;
};
