#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// What happened to a vehicle document.
enum class VehicleDocumentHistoryEventType {
    created,
    updated,
    uploaded,
    replaced,
    expired,
    archived,
    restored,
    visibilityChanged,
};

// Exact match of a wire value ("visibility_changed"); anything else, and no text, is created.
VehicleDocumentHistoryEventType
vehicleDocumentHistoryEventTypeFromString(const std::optional<QString> &text);

// One event of a vehicle document's history.
struct VehicleDocumentHistoryEntry
{
    QString id;
    QString companyId;
    QString documentId;
    VehicleDocumentHistoryEventType eventType = VehicleDocumentHistoryEventType::created;
    // Status wire texts as the backend gives them, not parsed.
    std::optional<QString> previousStatus;
    std::optional<QString> newStatus;
    std::optional<QString> actorId;
    std::optional<QString> actorName;
    std::optional<QString> notes;
    platform::DateTime occurredAt;
};
