#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// A workplace's kind of vehicle document, with its own expiry rules.
struct VehicleDocumentType
{
    QString id;
    QString companyId;
    QString typeKey; // stable
    QString name;
    std::optional<QString> description;
    bool isBuiltin = false;
    // Documents of this type must carry an expiry date.
    bool requiresExpiry = true;
    // Default reminder lead time in days.
    int reminderDays = 30;
    bool active = true; // offered for new documents
    int displayOrder = 0;
    platform::DateTime createdAt;
    platform::DateTime updatedAt;
};
