#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// A witness of an incident.
struct IncidentWitness
{
    QString id;
    QString companyId;
    QString incidentId;
    QString name;
    std::optional<QString> telephone;
    std::optional<QString> email;
    std::optional<QString> statement;
    // One of the workplace's own people.
    std::optional<bool> isInternal;
    platform::DateTime createdAt;
    platform::DateTime updatedAt;
};
