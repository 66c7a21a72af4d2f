#pragma once

#include <QString>
#include <optional>

#include "platform/json/json.h"
#include "platform/time/date_time.h"

// An incident report as the driver filled in the form; saved as a draft until submitted.
struct IncidentDraft
{
    std::optional<QString> id; // none: the backend creates a new report
    std::optional<QString> incidentTypeId;
    platform::DateTime occurredAt;
    std::optional<QString> locationDescription;
    std::optional<QString> description;
    std::optional<QString> weather;
    std::optional<QString> roadConditions;
    std::optional<QString> injuriesDescription;
    std::optional<QString> immediateActions;
    std::optional<bool> emergencyServicesAttended;
    std::optional<bool> passengersInvolved;

    // The form as an offline queue keeps it: the texts trimmed, the time as UTC ISO-8601.
    Json toPayload() const;
    // Reads what toPayload wrote; a missing or malformed time throws FormatError, a value of
    // another kind TypeError, so a spoilt record is never sent with made-up fields.
    static IncidentDraft fromPayload(const Json &payload);

    bool operator==(const IncidentDraft &) const = default;
};
