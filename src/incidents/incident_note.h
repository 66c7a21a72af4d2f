#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// A note on an incident.
struct IncidentNote
{
    QString id;
    QString companyId;
    QString incidentId;
    QString authorId;
    QString body;
    bool isInvestigationNote = false;
    platform::DateTime createdAt;
    // The author's display name, never read from the note's row (IncidentDisplayNames fills it).
    std::optional<QString> authorDisplayName;
};
