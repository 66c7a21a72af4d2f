/*
 * Turns a pending availability change into JSON for the preferences store and back. Both
 * directions must use the same key names, and the action goes through one shared table of texts.
 */
#include "availability/driver_availability_submission_outbox.h"

#include "backend/strict_columns.h"
#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<PendingAvailabilityAction> kPendingAvailabilityActionWire[] = {
    {PendingAvailabilityAction::saveDraft, "saveDraft"},
    {PendingAvailabilityAction::submit, "submit"},
    {PendingAvailabilityAction::cancel, "cancel"},
};

} // namespace

Json PendingAvailabilitySubmission::toJson() const
{
    Json json = Json::object();
    json["clientOperationId"] = clientOperationId;
    json["companyId"] = companyId;
    json["driverId"] = driverId;
    json["action"] = wireTableText(kPendingAvailabilityActionWire, action);
    json["payload"] = payload;
    // Written in UTC, so the stored moment does not depend on the device's time zone.
    json["enqueuedAt"] = enqueuedAt.toUtcIsoString();
    // The key is written even when there is no request id yet.
    json["requestId"] = SupabaseRowMappers::StrictColumns::orNull(requestId);
    return json;
}

PendingAvailabilitySubmission PendingAvailabilitySubmission::fromJson(const Json &json)
{
    PendingAvailabilitySubmission submission;
    submission.clientOperationId = OutboxJson::requiredText(json, "clientOperationId");
    submission.companyId = OutboxJson::requiredText(json, "companyId");
    submission.driverId = OutboxJson::requiredText(json, "driverId");
    // An action text without a row in the table becomes saveDraft, so an unknown entry is read as
    // neither a submission nor a cancellation.
    submission.action
        = wireTableMatch(kPendingAvailabilityActionWire, OutboxJson::enumText(json, "action"))
              .value_or(PendingAvailabilityAction::saveDraft);
    submission.payload = OutboxJson::requiredObject(json, "payload");
    submission.enqueuedAt = OutboxJson::requiredInstant(json, "enqueuedAt");
    submission.requestId = OutboxJson::optionalText(json, "requestId");
    return submission;
}

// Only binds the shared record handling to this outbox's preference key and store.
DriverAvailabilitySubmissionOutbox::DriverAvailabilitySubmissionOutbox(
    std::shared_ptr<platform::PreferencesStore> store)
    : RecordOutbox(preferenceKeyName, std::move(store))
{ }
