#include "incidents/incident_draft.h"

#include "platform/errors/errors.h"

namespace {

Json trimmedOrNull(const std::optional<QString> &text)
{
    return text ? Json(text->trimmed()) : Json();
}

Json flagOrNull(const std::optional<bool> &flag)
{
    return flag ? Json(*flag) : Json();
}

std::optional<QString> optionalText(const Json &payload, const char *key)
{
    const auto found = payload.find(key);
    if (found == payload.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw platform::TypeError(QStringLiteral("Expected text for ") + QLatin1String(key)
                                  + QLatin1Char('.'));
    return QString::fromStdString(found->get<std::string>());
}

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
    Json payload = Json::object();
    payload["id"] = id ? Json(*id) : Json();
    payload["incidentTypeId"] = incidentTypeId ? Json(*incidentTypeId) : Json();
    payload["occurredAt"] = occurredAt.toUtcIsoString();
    payload["locationDescription"] = trimmedOrNull(locationDescription);
    payload["description"] = trimmedOrNull(description);
    payload["weather"] = trimmedOrNull(weather);
    payload["roadConditions"] = trimmedOrNull(roadConditions);
    payload["injuriesDescription"] = trimmedOrNull(injuriesDescription);
    payload["immediateActions"] = trimmedOrNull(immediateActions);
    payload["emergencyServicesAttended"] = flagOrNull(emergencyServicesAttended);
    payload["passengersInvolved"] = flagOrNull(passengersInvolved);
    return payload;
}

IncidentDraft IncidentDraft::fromPayload(const Json &payload)
{
    if (!payload.is_object())
        throw platform::TypeError(QStringLiteral("Expected an incident form object."));
    IncidentDraft draft;
    draft.id = optionalText(payload, "id");
    draft.incidentTypeId = optionalText(payload, "incidentTypeId");
    const std::optional<QString> occurredAt = optionalText(payload, "occurredAt");
    const std::optional<platform::DateTime> parsed
        = occurredAt ? platform::DateTime::parseIso8601(*occurredAt) : std::nullopt;
    if (!parsed)
        throw platform::FormatError(QStringLiteral("The incident form has no valid time."));
    draft.occurredAt = *parsed;
    draft.locationDescription = optionalText(payload, "locationDescription");
    draft.description = optionalText(payload, "description");
    draft.weather = optionalText(payload, "weather");
    draft.roadConditions = optionalText(payload, "roadConditions");
    draft.injuriesDescription = optionalText(payload, "injuriesDescription");
    draft.immediateActions = optionalText(payload, "immediateActions");
    draft.emergencyServicesAttended = optionalFlag(payload, "emergencyServicesAttended");
    draft.passengersInvolved = optionalFlag(payload, "passengersInvolved");
    return draft;
}
