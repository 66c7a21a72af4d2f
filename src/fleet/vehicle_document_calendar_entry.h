#pragma once

#include <QString>

#include "fleet/vehicle_document.h"
#include "platform/time/date_time.h"

// One expiring document on the office expiry calendar.
struct VehicleDocumentCalendarEntry
{
    QString documentId;
    QString vehicleId;
    QString vehicleRegistration;
    QString documentTypeName;
    QString title;
    // A date without a time of day is device-local midnight here, unlike a document's own
    // expiry date.
    platform::DateTime expiryDate;
    VehicleDocumentStatus status = VehicleDocumentStatus::current;
};
