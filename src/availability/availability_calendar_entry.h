#pragma once

#include <QString>
#include <optional>

#include "availability/driver_availability_request.h"
#include "platform/time/date_time.h"

// One request as a row of the availability calendar.
struct AvailabilityCalendarEntry
{
    QString requestId;
    QString driverId;
    QString driverName;
    QString typeName;
    AvailabilityRequestStatus status = AvailabilityRequestStatus::draft;
    platform::DateTime startAt; // as the backend sent it
    platform::DateTime endAt;
    bool allDay = true;
    std::optional<QString> depotName;
    bool hasConflict = false;

    bool operator==(const AvailabilityCalendarEntry &) const = default;
};
