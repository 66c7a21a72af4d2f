#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "attendance/attendance_record.h"
#include "attendance/live_operations_state.h"
#include "checks/defect.h"
#include "checks/walkaround_check.h"
#include "comms/alert.h"
#include "devices/depot_device.h"
#include "fleet/shift_vehicle_usage.h"
#include "fleet/vehicle.h"
#include "rota/shift.h"
#include "sites/depot.h"
#include "time/company_clock.h"
#include "time/company_date_time.h"
#include "workplace/company.h"

// One snapshot of the company's day for the live operations board. Built once per load and
// never changed; every "now" of its rules is the load's moment, not the wall clock at render.
class LiveOpsData
{
public:
    // What the board's reads return, in load order.
    struct Reads
    {
        QList<Shift> shifts; // the day's, any status, any order
        QList<AttendanceRecord> attendance; // a later record of a shift replaces an earlier one
        QList<Alert> openAlerts; // newest detection first
        QList<Depot> depots;
        QList<DepotDevice> devices;
        QList<WalkaroundCheck> checks; // newest submission first
        QList<Vehicle> vehicles;
        QList<Defect> openDefects; // newest report first
        QList<ShiftVehicleUsage> activeUsages; // newest start first
    };

    // Drops cancelled shifts, orders the rest by scheduled start and keys the rest by id.
    LiveOpsData(CompanyClock clock, Company company, CompanyDateTime now, Reads reads);

    const CompanyClock &clock() const { return m_clock; }
    const Company &company() const { return m_company; }
    const CompanyDateTime &now() const { return m_now; }
    const QList<Shift> &shifts() const { return m_shifts; }
    const QHash<QString, AttendanceRecord> &attendanceByShiftId() const { return m_attendance; }
    const QList<Alert> &openAlerts() const { return m_openAlerts; }
    const QHash<QString, Depot> &depotsById() const { return m_depots; }
    const QList<DepotDevice> &devices() const { return m_devices; }
    const QList<WalkaroundCheck> &checks() const { return m_checks; }
    const QHash<QString, Vehicle> &vehiclesById() const { return m_vehicles; }
    const QHash<QString, QList<Defect>> &openDefectsByVehicleId() const { return m_defects; }

    QList<ShiftVehicleUsage> activeUsagesFor(const QString &driverId) const;
    // The depot's grace when the depot is loaded, else the company default.
    int graceFor(const Shift &shift) const;
    // The driver's latest full walkaround among the loaded checks, of any day.
    std::optional<WalkaroundCheck> latestCheckFor(const QString &driverId) const;
    // The shift's open alerts and every open alert of its driver, in the loaded order.
    QList<Alert> alertsFor(const Shift &shift) const;
    int lateMinutesFor(const Shift &shift) const;
    QString latenessLabelFor(const Shift &shift) const; // "7m", "1h 5m", or empty
    QString lateReasonFor(const Shift &shift) const; // empty unless late

    // The depot's name, or its id when the depot is not loaded.
    QString depotNameOf(const QString &depotId) const;
    // Online at the load's moment: a heartbeat at most 300 s before it.
    bool isOnline(const DepotDevice &device) const { return device.isOnline(m_now); }
    // "Depot · Online · Last heartbeat DD/MM/YYYY HH:MM"; no heartbeat, no last part.
    QString deviceStatusLine(const DepotDevice &device) const;

private:
    CompanyClock m_clock;
    Company m_company;
    CompanyDateTime m_now;
    QList<Shift> m_shifts;
    QHash<QString, AttendanceRecord> m_attendance;
    QList<Alert> m_openAlerts;
    QHash<QString, Depot> m_depots;
    QList<DepotDevice> m_devices;
    QList<WalkaroundCheck> m_checks;
    QHash<QString, Vehicle> m_vehicles;
    QHash<QString, QList<Defect>> m_defects;
    QHash<QString, QList<ShiftVehicleUsage>> m_usages;
};

using LiveOpsDataPtr = std::shared_ptr<const LiveOpsData>;

// The colour of a live state's badge (ARGB).
quint32 liveStateColor(LiveOperationalState state);

// What one row of the board shows for one shift, derived afresh on every rebuild.
class LiveShiftPresentation
{
public:
    static LiveShiftPresentation of(const Shift &shift, const LiveOpsData &data);

    Shift shift;
    LiveOperationalState state = LiveOperationalState::expected;
    std::optional<AttendanceRecord> attendance;
    QList<Alert> alerts;
    QString inUseRegistrations;
    QString assignedRegistrations;
    bool vehicleMismatch = false;
    std::optional<WalkaroundCheck> latestCheck;
    QList<Vehicle> vehicles;
    QList<Vehicle> outOfServiceVehicles;
    int openDefectCount = 0;
    bool hasCriticalDefect = false;

    QString shiftTimes() const { return m_shiftTimes; }
    QString summaryLine() const;
    QString depotLabel() const;
    std::optional<QString> vehicleLabel() const;
    QString walkaroundLabel() const;
    std::optional<QString> arrivalLabel() const { return m_arrival; }
    // Red at 6 % for an out-of-service vehicle or a critical defect, else amber at 8 % for an
    // alert or a late, not-arrived or missed state, else none (ARGB).
    std::optional<quint32> rowTint() const;
    QString stateLabel() const;

private:
    QString m_shiftTimes;
    std::optional<QString> m_arrival;
};
