#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "attendance/attendance_record.h"
#include "checks/defect.h"
#include "checks/walkaround_check.h"
#include "documents/driver_note.h"
#include "fleet/fleet_usage_event.h"
#include "fleet/shift_vehicle_usage.h"
#include "fleet/vehicle_document_history_entry.h"
#include "incidents/incident.h"
#include "rota/mileage_history_entry.h"
#include "rota/shift.h"
#include "rota/timeline_item.h"

// Incident type names by type id: an incident row carries only the id.
using IncidentTypeNames = QHash<QString, QString>;

// What a vehicle's activity may add beside its checks, defects and usages.
struct VehicleTimelineExtras
{
    QList<Incident> incidents;
    QList<VehicleDocumentHistoryEntry> documentHistory; // all of them are the vehicle's
    QList<FleetUsageEvent> fleetEvents;
    IncidentTypeNames incidentTypeNames;
};

// Merges already loaded records into the activity timelines of a driver and of a vehicle, and
// a vehicle's mileage history. Times are shown as given (callers pass UTC instants as read).
// Entries with equal times keep the order in which they are made.
class TimelineBuilder
{
public:
    TimelineBuilder() = delete;

    // How many entries the driver's vehicle hub shows.
    static constexpr int kVehicleHubEntryCount = 8;

    // All records are the driver's, filtered by the caller. Newest first.
    static QList<TimelineItem>
    forDriver(const QList<AttendanceRecord> &records, const QList<WalkaroundCheck> &checks,
              const QList<Defect> &defects, const QList<DriverNote> &notes,
              const QList<Incident> &incidents, const QList<Shift> &shifts,
              const QList<ShiftVehicleUsage> &usages,
              const IncidentTypeNames &incidentTypeNames = {});

    // Only records of the vehicle are used. Newest first.
    static QList<TimelineItem> forVehicle(const QList<WalkaroundCheck> &checks,
                                          const QList<Defect> &defects,
                                          const QList<ShiftVehicleUsage> &usages,
                                          const QString &vehicleId,
                                          const VehicleTimelineExtras &extras = {});

    // Walkaround readings and usage start and end readings, newest first; a reading below the
    // one before it in time is flagged. End-of-use readings checks show only through the end
    // reading of the usage they belong to.
    static QList<MileageHistoryEntry> mileageHistory(const QList<WalkaroundCheck> &checks,
                                                     const QList<ShiftVehicleUsage> &usages,
                                                     const QString &vehicleId);
};
