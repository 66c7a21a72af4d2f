#pragma once

#include <QString>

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
};
