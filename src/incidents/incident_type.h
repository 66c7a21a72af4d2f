#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// A kind of incident offered when reporting.
struct IncidentType
{
    QString id;
    QString companyId;
    QString typeKey; // stable
    QString name;
    std::optional<QString> description;
    std::optional<bool> isBuiltin;
    bool active = true; // offered for new reports
    int displayOrder = 0;
    platform::DateTime createdAt;
    platform::DateTime updatedAt;
};
