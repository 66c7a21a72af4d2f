#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/fleet_usage_alert.h"
#include "fleet/fleet_usage_dashboard_summary.h"
#include "fleet/fleet_usage_event.h"
#include "fleet/vehicle_mileage.h"

// A running-cost event as the driver entered it; each submission names itself with a client
// operation id.
struct FleetUsageEventDraft
{
    QString vehicleId;
    FleetUsageEventType eventType = FleetUsageEventType::fuelPurchase;
    platform::DateTime eventDate;
    double odometer = 0;
    QString clientOperationId;
    std::optional<QString> notes;
    std::optional<double> fuelLitres;
    std::optional<double> fuelTotalCost;
    std::optional<double> adblueCost;
    std::optional<double> evCost;
    std::optional<double> otherCost;
    std::optional<FleetOtherCostSubtype> otherCostSubtype;
};

// A reading to record against a vehicle, with what it belongs to.
struct MileageRecording
{
    QString vehicleId;
    double mileage = 0;
    MileageHistorySource source = MileageHistorySource::walkaround;
    std::optional<QString> fleetUsageEventId;
    std::optional<QString> walkaroundCheckId;
    std::optional<QString> shiftVehicleUsageId;
    // The driver confirmed an implausible reading, and why.
    bool overrideConfirmed = false;
    std::optional<QString> overrideReason;
};

// Running-cost events, the mileage ledger with its plausibility check, usage alerts and the
// office dashboard, through server functions. Role checks fail before anything is sent. The
// single-record operations fail with a StateError carrying the sentence to show; the two lists
// pass the backend's failure on as raised.
class FleetUsageRepository
{
public:
    virtual ~FleetUsageRepository() = default;

    // Drivers only; always a new event.
    virtual QCoro::Task<FleetUsageEvent> upsertEvent(FleetUsageEventDraft event) = 0;
    virtual QCoro::Task<QList<FleetUsageEvent>> listEvents(std::optional<QString> vehicleId,
                                                           bool ownEventsOnly)
        = 0;
    virtual QCoro::Task<VehicleMileageHistoryEntry> recordMileage(MileageRecording recording) = 0;
    // Drivers only.
    virtual QCoro::Task<MileageValidationResult> validateMileage(QString vehicleId, double mileage)
        = 0;
    // Office only, as are the acknowledgement and the dashboard.
    virtual QCoro::Task<QList<FleetUsageAlert>> listAlerts(FleetUsageAlertStatus status) = 0;
    virtual QCoro::Task<FleetUsageAlert> acknowledgeAlert(QString alertId) = 0;
    virtual QCoro::Task<FleetUsageDashboardSummary> getDashboardSummary() = 0;
};
