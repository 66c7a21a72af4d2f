/*
 * Writes an incident report to a JSON object and reads it back. The two directions share nothing
 * but the key names, so a key changed or added on one side has to follow on the other. Reading
 * stops with an exception at the first value it cannot accept, and no partly filled draft is
 * returned. A round trip need not compare equal to the original, since texts are trimmed on the
 * way out: " Wet " comes back as "Wet".
 */
#include "incidents/incident_draft.h"

#include "backend/strict_columns.h"
#include "platform/errors/errors.h"

namespace {

// A missing key and an explicit null both mean no text, whereas an empty string is kept as a
// present, empty value. A number or boolean is refused, not converted.
std::optional<QString> draftOptionalText(const Json &payload, const char *key)
{
    const auto found = payload.find(key);
    if (found == payload.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw platform::TypeError(QStringLiteral("Expected text for ") + QLatin1String(key)
                                  + QLatin1Char('.'));
    return QString::fromStdString(found->get<std::string>());
}

// Keeps three answers apart: yes, no and not answered. Only a JSON boolean counts, so 1 or "true"
// throws.
std::optional<bool> optionalFlag(const Json &payload, const char *key)
{
    const auto found = payload.find(key);
    if (found == payload.end() || found->is_null())
        return std::nullopt;
    if (!found->is_boolean())
        throw platform::TypeError(QStringLiteral("Expected yes or no for ") + QLatin1String(key)
                                  + QLatin1Char('.'));
    return found->get<bool>();
}

} // namespace

Json IncidentDraft::toPayload() const
{
    using SupabaseRowMappers::StrictColumns::orNull;
    const auto trimmed = [](const QString &text) { return text.trimmed(); };
    Json payload = Json::object();
    // Ids go out untouched; only what the driver typed is trimmed.
    payload["id"] = orNull(id);
    payload["incidentTypeId"] = orNull(incidentTypeId);
    payload["occurredAt"] = occurredAt.toUtcIsoString();
    payload["locationDescription"] = orNull(locationDescription, trimmed);
    payload["description"] = orNull(description, trimmed);
    payload["weather"] = orNull(weather, trimmed);
    payload["roadConditions"] = orNull(roadConditions, trimmed);
    payload["injuriesDescription"] = orNull(injuriesDescription, trimmed);
    payload["immediateActions"] = orNull(immediateActions, trimmed);
    payload["emergencyServicesAttended"] = orNull(emergencyServicesAttended);
    payload["passengersInvolved"] = orNull(passengersInvolved);
    return payload;
}

IncidentDraft IncidentDraft::fromPayload(const Json &payload)
{
    if (!payload.is_object())
        throw platform::TypeError(QStringLiteral("Expected an incident form object."));
    IncidentDraft draft;
    draft.id = draftOptionalText(payload, "id");
    draft.incidentTypeId = draftOptionalText(payload, "incidentTypeId");
    const std::optional<QString> occurredAt = draftOptionalText(payload, "occurredAt");
    const std::optional<platform::DateTime> parsed
        = occurredAt ? platform::DateTime::parseIso8601(*occurredAt) : std::nullopt;
    // A missing, null or unparsable time all arrive here as an empty optional. A time of another
    // JSON kind, such as a number, has already thrown a TypeError in draftOptionalText.
    if (!parsed)
        throw platform::FormatError(QStringLiteral("The incident form has no valid time."));
    draft.occurredAt = *parsed;
    draft.locationDescription = draftOptionalText(payload, "locationDescription");
    draft.description = draftOptionalText(payload, "description");
    draft.weather = draftOptionalText(payload, "weather");
    draft.roadConditions = draftOptionalText(payload, "roadConditions");
    draft.injuriesDescription = draftOptionalText(payload, "injuriesDescription");
    draft.immediateActions = draftOptionalText(payload, "immediateActions");
    draft.emergencyServicesAttended = optionalFlag(payload, "emergencyServicesAttended");
    draft.passengersInvolved = optionalFlag(payload, "passengersInvolved");
    return draft;
}
