#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// A rota shift that an availability request clashes with.
struct AvailabilityConflict
{
    QString id;
    QString requestId;
    QString shiftId;
    platform::DateTime shiftStart; // as sent
    std::optional<QString> depotName;
    std::optional<QString> shiftStatus; // the backend's status name, not parsed

    bool operator==(const AvailabilityConflict &) const = default;
};
