#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// What happened to an incident report. Only ever read, never sent.
enum class IncidentHistoryEventType {
    created,
    updated,
    submitted,
    statusChanged,
    evidenceUploaded,
    witnessAdded,
    witnessUpdated,
    thirdPartyAdded,
    thirdPartyUpdated,
    noteAdded,
    investigatorAssigned,
    informationRequested,
    resolved,
    closed,
    archived,
};

namespace IncidentHistoryEventTypeX {
// The value's own name ("statusChanged"): screens show it as the entry's title.
QString name(IncidentHistoryEventType type);
} // namespace IncidentHistoryEventTypeX

// Exact match of a wire value ("status_changed"); anything else, and no text, is created.
IncidentHistoryEventType incidentHistoryEventTypeFromString(const std::optional<QString> &text);

// One event in an incident's history.
struct IncidentHistoryEntry
{
    QString id;
    QString companyId;
    QString incidentId;
    IncidentHistoryEventType eventType = IncidentHistoryEventType::created;
    // Status wire texts as the backend gives them, deliberately not parsed: an entry may name
    // a status this build does not know.
    std::optional<QString> previousStatus;
    std::optional<QString> newStatus;
    std::optional<QString> actorId;
    std::optional<QString> actorName;
    std::optional<QString> notes;
    platform::DateTime occurredAt;
};
