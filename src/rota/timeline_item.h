#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// What a timeline entry records. The kinds live on the device only and their order carries no
// meaning: anything that depends on a kind (an icon, say) switches on the kind itself.
enum class TimelineEventKind {
    scheduledShift,
    checkIn,
    checkOut,
    attendanceAdjusted,
    shiftMissed,
    walkaroundCompleted,
    defectReported,
    vehicleUsageStarted,
    vehicleUsageEnded,
    usageAlert,
    fuelAdded,
    adblueAdded,
    evCharge,
    vehicleCost,
    mileageRecorded,
    mileageOverride,
    repairOpened,
    repairCompleted,
    pmiScheduled,
    pmiCompleted,
    pmiPassedWithAdvisories,
    pmiFailed,
    pmiVehicleRemovedFromService,
    pmiVehicleReturnedToService,
    vehicleStatusChanged,
    maintenanceScheduled,
    maintenanceCompleted,
    inspectionDue,
    motRenewal,
    insuranceRenewal,
    vehicleDocumentUploaded,
    vehicleDocumentReplaced,
    vehicleDocumentArchived,
    vehicleDocumentRestored,
    vehicleDocumentExpired,
    incidentReported,
    incidentClosed,
    officeNote,
    other,
};

// One entry of a vehicle's or driver's history; entries are ordered by occurredAt.
struct TimelineItem
{
    TimelineEventKind kind = TimelineEventKind::other;
    platform::DateTime occurredAt;
    QString title;
    std::optional<QString> detail;
    std::optional<QString> driverId;
    std::optional<QString> vehicleId;
    std::optional<QString> shiftId;
    std::optional<QString> checkId;
    std::optional<QString> defectId;
    std::optional<QString> severity; // "warning" or "critical" to emphasise the entry

    bool operator==(const TimelineItem &) const = default;
};
