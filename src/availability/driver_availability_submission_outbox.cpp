#include "availability/driver_availability_submission_outbox.h"

using OutboxJson::enumIndex;
using OutboxJson::optionalText;
using OutboxJson::RecordOutbox;
using OutboxJson::requiredInstant;
using OutboxJson::requiredObject;
using OutboxJson::requiredText;
using OutboxJson::textOrNull;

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
    json["requestId"] = textOrNull(requestId);
    return json;
}

PendingAvailabilitySubmission PendingAvailabilitySubmission::fromJson(const Json &json)
{
    PendingAvailabilitySubmission submission;
    submission.clientOperationId = requiredText(json, "clientOperationId");
    submission.companyId = requiredText(json, "companyId");
    submission.driverId = requiredText(json, "driverId");
    submission.action = static_cast<PendingAvailabilityAction>(
        enumIndex(json, "action", {"saveDraft", "submit", "cancel"}));
    submission.payload = requiredObject(json, "payload");
    submission.enqueuedAt = requiredInstant(json, "enqueuedAt");
    submission.requestId = optionalText(json, "requestId");
    return submission;
}

DriverAvailabilitySubmissionOutbox::DriverAvailabilitySubmissionOutbox(
    std::shared_ptr<platform::PreferencesStore> store)
    : RecordOutbox(preferenceKeyName, std::move(store))
{ }
