/*
 * Converts a pending submission to and from JSON and ties the outbox to its preference key. toJson
 * and fromJson have to agree on every key they share, or entries already stored stop loading.
 */
#include "fleet/fleet_usage_submission_outbox.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<PendingFleetUsageAction> kPendingFleetUsageActionWire[] = {
    {PendingFleetUsageAction::upsertEvent, "upsertEvent"},
};

} // namespace

Json PendingFleetUsageSubmission::toJson() const
{
    Json json = Json::object();
    json["clientOperationId"] = clientOperationId;
    json["companyId"] = companyId;
    json["driverId"] = driverId;
    json["action"] = wireTableText(kPendingFleetUsageActionWire, action);
    json["payload"] = payload;
    // Written in UTC, so the stored instant does not shift when the device changes time zone.
    json["enqueuedAt"] = enqueuedAt.toUtcIsoString();
    return json;
}

PendingFleetUsageSubmission PendingFleetUsageSubmission::fromJson(const Json &json)
{
    PendingFleetUsageSubmission submission;
    submission.clientOperationId = OutboxJson::requiredText(json, "clientOperationId");
    submission.companyId = OutboxJson::requiredText(json, "companyId");
    submission.driverId = OutboxJson::requiredText(json, "driverId");
    // The enum has a single value, so it is set without consulting the stored text; a second
    // action would have to be read here.
    submission.action = PendingFleetUsageAction::upsertEvent;
    submission.payload = OutboxJson::requiredObject(json, "payload");
    submission.enqueuedAt = OutboxJson::requiredInstant(json, "enqueuedAt");
    return submission;
}

FleetUsageSubmissionOutbox::FleetUsageSubmissionOutbox(
    std::shared_ptr<platform::PreferencesStore> store)
    : RecordOutbox(preferenceKeyName, std::move(store))
{ }
