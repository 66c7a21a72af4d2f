#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "checks/defect.h"
#include "checks/walkaround_check.h"
#include "fleet/driver_home_primary_action.h"
#include "fleet/driver_vehicle_availability.h"
#include "fleet/fleet_usage_event.h"
#include "fleet/level_readings.h"
#include "fleet/shift_vehicle_usage.h"
#include "fleet/vehicle.h"
#include "fleet/vehicle_defect_state.h"
#include "fleet/vehicle_document.h"
#include "rota/shift.h"
#include "rota/timeline_item.h"
#include "time/company_clock.h"
#include "workplace/company.h"

// Everything one load of the driver's vehicle tab read, about the vehicle it picked.
struct DriverVehicleHubData
{
    CompanyClock clock = CompanyClock::forTimezone();
    Company company;
    QList<Shift> todaysShifts;
    // Whatever shift it belongs to.
    std::optional<ShiftVehicleUsage> activeUsage;
    QList<WalkaroundCheck> checks;
    QList<Defect> openDefects;
    QList<VehicleDocument> documents;
    QList<FleetUsageEvent> fleetEvents;
    QList<ShiftVehicleUsage> vehicleUsages;
    std::optional<Vehicle> vehicle;
    std::optional<DriverVehicleAvailability> availability;

    std::optional<FuelLevelReading> fuelLevel() const;
    // Newest first, at most eight.
    QList<TimelineItem> recentActivity() const;
};

// What the vehicle choice may go on beside the active use, the shifts and the fleet.
struct DriverVehicleSelectionOptions
{
    QList<WalkaroundCheck> checks{};
    std::optional<CompanyClock> clock{};
    QSet<QString> completedPlimsorraVehicleIds{};
    std::optional<QString> driverId{};
    // The home's snapshot waits for a check before it trusts the vehicle in use.
    bool includeActiveUsageBeforePlimsorra = true;
};

// The rules of the driver's vehicle tab: which vehicle it is about, whether that vehicle is fit
// to drive, and the texts of its cards. Pure: "now" is always the company clock's.
class DriverVehiclePresentation
{
public:
    DriverVehiclePresentation() = delete;

    using SelectionOptions = DriverVehicleSelectionOptions;

    // The vehicle in use on one of the shifts, else the driver's latest check today, else the
    // single completed vehicle, else the first shift's assigned vehicle.
    static std::optional<Vehicle>
    resolveSelectedVehicle(const std::optional<ShiftVehicleUsage> &activeUsage,
                           const QList<Shift> &shifts, const QHash<QString, Vehicle> &vehiclesById,
                           const SelectionOptions &options = {});
    static std::optional<Vehicle> latestTodaysPlimsorraVehicle(
        const QList<WalkaroundCheck> &checks, const std::optional<CompanyClock> &clock,
        const std::optional<QString> &driverId, const QHash<QString, Vehicle> &vehiclesById);
    static QSet<QString>
    todaysCompletedPlimsorraVehicleIds(const QList<WalkaroundCheck> &checks,
                                       const std::optional<CompanyClock> &clock,
                                       const std::optional<QString> &driverId);
    static std::optional<DriverVehicleAvailability>
    availabilityForVehicle(const std::optional<QString> &vehicleId,
                           const QHash<QString, DriverVehicleAvailability> &noticesByVehicleId);
    // "Continue Plimsorra" for an active use of the shift without a check yet.
    static DriverHomePrimaryAction
    primaryPlimSorraAction(const std::optional<ShiftVehicleUsage> &activeUsage,
                           const std::optional<QString> &shiftId);

    static int openDefectCountForVehicle(const QList<Defect> &defects,
                                         const std::optional<QString> &vehicleId);
    static int criticalOpenDefectCountForVehicle(const QList<Defect> &defects,
                                                 const std::optional<QString> &vehicleId);
    static bool isOpenDefect(const Defect &defect);
    // A vehicle whose MOT has run out is no more fit to drive than one out of service.
    static bool healthIsRoadworthy(const std::optional<DriverVehicleAvailability> &notice,
                                   int criticalOpenDefects, const std::optional<Vehicle> &vehicle,
                                   bool motOverdue = false);
    static QString readyForServiceLabel(const std::optional<DriverVehicleAvailability> &notice,
                                        int criticalOpenDefects, const Vehicle &vehicle,
                                        bool motOverdue = false);
    // Whether the expiry that motRemainingLabel reads has passed ("MOT: overdue").
    static bool isMotOverdue(const CompanyClock &clock, const QList<VehicleDocument> &documents,
                             const std::optional<Vehicle> &vehicle);
    static QString healthHeadline(int openDefects, const std::optional<Vehicle> &vehicle);
    // Clear only when the vehicle is fit to drive and has no open defect: a roadworthy vehicle
    // with minor defects still asks the driver to look.
    static VehicleDefectTone healthTone(int openDefects, bool roadworthy);
    // The one line the home and the vehicle pages give a vehicle: its office-set status first
    // (blocked, restricted), then its open defects, counted as the vehicle tab counts them.
    static VehicleDefectState defectState(const Vehicle &vehicle, int openDefects);
    static QString todayPlimSorraCheckLabel(const QList<WalkaroundCheck> &checks,
                                            const CompanyClock &clock, const Company &company,
                                            const std::optional<QString> &vehicleId);
    static std::optional<WalkaroundCheck>
    latestCheckForVehicle(const std::optional<QString> &vehicleId,
                          const QList<WalkaroundCheck> &checks);
    static std::optional<QString> lastInspectionLabel(const QList<WalkaroundCheck> &checks,
                                                      const CompanyClock &clock,
                                                      const std::optional<QString> &vehicleId);
    static std::optional<QString> motRemainingLabel(const CompanyClock &clock,
                                                    const QList<VehicleDocument> &documents,
                                                    const std::optional<Vehicle> &vehicle);
    static std::optional<QString> vehicleFleetLabel(const std::optional<Vehicle> &vehicle);
    // "Your vehicle" without one.
    static QString vehicleDisplayName(const std::optional<Vehicle> &vehicle);
    static std::optional<QString> depotLabel(const QList<Shift> &shifts);
    static QString formatSyncedAgo(const CompanyClock &clock, const platform::DateTime &time);

private:
    static bool
    _isSecondaryAvailabilityOverlay(const std::optional<DriverVehicleAvailability> &notice);
    static bool _isSameDay(const CompanyClock &clock, const platform::DateTime &time);
    static std::optional<VehicleDocument> _documentFor(const QList<VehicleDocument> &documents);
    static std::optional<qint64> _motDaysRemaining(const CompanyClock &clock,
                                                   const QList<VehicleDocument> &documents,
                                                   const std::optional<Vehicle> &vehicle);
};
