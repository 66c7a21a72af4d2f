#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

enum class AvailabilityHistoryEventType {
    draftCreated, // the fallback; it has no wire text of its own
    submitted,
    edited,
    approved,
    rejected,
    moreInformationRequested,
    cancelled,
    officeRecorded,
    conflictOverride,
    attachmentAdded,
    attachmentReplaced,
    returnToWorkLinked,
    archived,
    restored,
};

// Exact match of a wire value ("more_information_requested"); anything else is draftCreated.
AvailabilityHistoryEventType
availabilityHistoryEventTypeFromString(const std::optional<QString> &text);
// The value's own name ("moreInformationRequested"), which the history list shows.
QString availabilityHistoryEventTypeName(AvailabilityHistoryEventType type);

struct AvailabilityHistoryEntry
{
    QString requestId;
    AvailabilityHistoryEventType eventType = AvailabilityHistoryEventType::draftCreated;
    std::optional<QString> actorId;
    std::optional<QString> actorName;
    platform::DateTime occurredAt; // as sent

    bool operator==(const AvailabilityHistoryEntry &) const = default;
};
