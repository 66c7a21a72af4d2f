#pragma once

#include <QList>

#include "availability/driver_availability_request.h"

// The signed-in driver's overview: requests awaiting review, in the backend's order.
struct DriverAvailabilitySummary
{
    QList<DriverAvailabilityRequest> pending;

    bool operator==(const DriverAvailabilitySummary &) const = default;
};
