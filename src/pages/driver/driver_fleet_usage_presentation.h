#pragma once

#include <QString>
#include <optional>

#include "fleet/fleet_usage_event.h"
#include "fleet/fleet_usage_repository.h"
#include "fleet/odometer_unit.h"

// What the driver types into the record dialog of the fleet-usage log.
struct DriverFleetUsageForm
{
    FleetUsageEventType type = FleetUsageEventType::fuelPurchase;
    QString vehicleId;
    QString odometer;
    QString litres;
    QString cost;
    QString notes;
};

// The rules and texts of the driver's fleet-usage log.
class DriverFleetUsagePresentation
{
public:
    DriverFleetUsagePresentation() = delete;

    static QString typeLabel(FleetUsageEventType type);
    static QString typeIcon(FleetUsageEventType type);
    // "Total cost" for a fuel purchase, else "Cost".
    static QString costLabel(FleetUsageEventType type);

    // Save is offered only once a vehicle is chosen and the odometer reads.
    static bool canSave(const DriverFleetUsageForm &form);
    // The event the form records at the given time, or none while it cannot be saved. A litres
    // or cost text that does not read as a number is left out; the id is "fleet-" and the
    // epoch microseconds of the time.
    static std::optional<FleetUsageEventDraft> draftFrom(const DriverFleetUsageForm &form,
                                                         const platform::DateTime &now);
    // "fleet-" followed by the epoch microseconds.
    static QString clientOperationId(const platform::DateTime &now);

    // The type and the registration, else the vehicle id.
    static QString rowTitle(const FleetUsageEvent &event);
    // The odometer with the vehicle's unit when known, the event time in device time and the
    // receipt mark.
    static QString rowSubtitle(const FleetUsageEvent &event, std::optional<OdometerUnit> unit);
    // "2025-02-03 09:05:00.000" in the device's zone.
    static QString eventDateText(const platform::DateTime &eventDate);
};
