#include "availability/driver_availability_submission_outbox.h"

namespace {

const char *actionName(PendingAvailabilityAction action)
{
    switch (action) {
    case PendingAvailabilityAction::saveDraft:
        return "saveDraft";
    case PendingAvailabilityAction::submit:
        return "submit";
    case PendingAvailabilityAction::cancel:
        return "cancel";
    }
    return "saveDraft";
}

} // namespace

Json PendingAvailabilitySubmission::toJson() const
{
    Json json = Json::object();
    json["clientOperationId"] = clientOperationId;
    json["companyId"] = companyId;
    json["driverId"] = driverId;
    json["action"] = actionName(action);
    json["payload"] = payload;
    json["enqueuedAt"] = enqueuedAt.toUtcIsoString();
    json["requestId"] = OutboxJson::textOrNull(requestId);
    return json;
}

PendingAvailabilitySubmission PendingAvailabilitySubmission::fromJson(const Json &json)
{
    PendingAvailabilitySubmission submission;
    submission.clientOperationId = OutboxJson::requiredText(json, "clientOperationId");
    submission.companyId = OutboxJson::requiredText(json, "companyId");
    submission.driverId = OutboxJson::requiredText(json, "driverId");
    submission.action = static_cast<PendingAvailabilityAction>(
        OutboxJson::enumIndex(json, "action", {"saveDraft", "submit", "cancel"}));
    submission.payload = OutboxJson::requiredObject(json, "payload");
    submission.enqueuedAt = OutboxJson::requiredInstant(json, "enqueuedAt");
    submission.requestId = OutboxJson::optionalText(json, "requestId");
    return submission;
}

DriverAvailabilitySubmissionOutbox::DriverAvailabilitySubmissionOutbox(
    std::shared_ptr<platform::PreferencesStore> store)
    : RecordOutbox(preferenceKeyName, std::move(store))
{ }
