#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// One completion of a maintenance item other than a PMI (those are PmiCompletionRecord).
struct MaintenanceCompletionRecord
{
    QString id;
    QString companyId;
    QString maintenanceItemId;
    platform::DateTime completedDate; // a calendar day
    std::optional<qint64> odometerAtCompletion;
    // Free text, not an enumeration.
    std::optional<QString> result;
    std::optional<QString> externalProviderId;
    std::optional<QString> advisories;
    std::optional<QString> notes;
    std::optional<QString> certificateStoragePath;
    std::optional<QString> certificateFilename;
    platform::DateTime completedAt;

    bool operator==(const MaintenanceCompletionRecord &) const = default;
};
