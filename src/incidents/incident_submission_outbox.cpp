/*
 * Turns queued incident reports into JSON and back, and edits the stored list for a drain. toJson
 * and fromJson must agree on keys and kinds, since records written by one run of the app are read
 * by the next. revise and removeSent each read the whole list, change it and write it back without
 * suspending in between, so no other coroutine on the same thread can have its edit overwritten.
 */
#include "incidents/incident_submission_outbox.h"

#include "backend/strict_columns.h"
#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<PendingIncidentAction> kPendingIncidentActionWire[] = {
    {PendingIncidentAction::saveDraft, "saveDraft"},
    {PendingIncidentAction::submit, "submit"},
};

} // namespace

QString PendingIncidentSubmission::operationIdFor(PendingIncidentAction action,
                                                  const std::optional<QString> &incidentId,
                                                  const platform::DateTime &now)
{
    // The prefix must hold no dash but its last character, as the drain takes what follows the
    // first dash as the report's key.
    const QString prefix = action == PendingIncidentAction::submit ? QStringLiteral("submit-")
                                                                   : QStringLiteral("draft-");
    // An empty id counts as none: "a1" gives "submit-a1", while null or "" gives the time, as in
    // "submit-1700000000000".
    if (incidentId && !incidentId->isEmpty())
        return prefix + *incidentId;
    return prefix + QString::number(now.millisecondsSinceEpoch());
}

Json PendingIncidentSubmission::toJson() const
{
    Json json = Json::object();
    json["clientOperationId"] = clientOperationId;
    json["companyId"] = companyId;
    json["driverId"] = driverId;
    json["action"] = wireTableText(kPendingIncidentActionWire, action);
    json["payload"] = payload;
    json["enqueuedAt"] = enqueuedAt.toUtcIsoString();
    json["incidentId"] = SupabaseRowMappers::StrictColumns::orNull(incidentId);
    return json;
}

PendingIncidentSubmission PendingIncidentSubmission::fromJson(const Json &json)
{
    PendingIncidentSubmission submission;
    submission.clientOperationId = OutboxJson::requiredText(json, "clientOperationId");
    submission.companyId = OutboxJson::requiredText(json, "companyId");
    submission.driverId = OutboxJson::requiredText(json, "driverId");
    // An action text that is not in the table reads as a draft, so such a record is saved but not
    // submitted.
    submission.action
        = wireTableMatch(kPendingIncidentActionWire, OutboxJson::enumText(json, "action"))
              .value_or(PendingIncidentAction::saveDraft);
    submission.payload = OutboxJson::requiredObject(json, "payload");
    submission.enqueuedAt = OutboxJson::requiredInstant(json, "enqueuedAt");
    submission.incidentId = OutboxJson::optionalText(json, "incidentId");
    return submission;
}

// The base is initialised before m_store, so it gets its copy of the pointer before the move
// empties it.
IncidentSubmissionOutbox::IncidentSubmissionOutbox(
    std::shared_ptr<platform::PreferencesStore> store)
    : RecordOutbox(preferenceKeyName, store)
    , m_store(std::move(store))
{ }

QCoro::Task<>
IncidentSubmissionOutbox::revise(std::function<bool(PendingIncidentSubmission &)> change)
{
    QList<Json> objects = OutboxJson::readObjects(*m_store, preferenceKeyName);
    for (Json &object : objects) {
        // A record that cannot be read throws here, before anything is written, and leaves the
        // stored list as it was.
        PendingIncidentSubmission record = PendingIncidentSubmission::fromJson(object);
        // record is a copy, so edits made by a change that answers false are discarded and the
        // stored object stays untouched.
        if (change(record))
            object = record.toJson();
    }
    OutboxJson::writeObjects(*m_store, preferenceKeyName, objects);
    m_store->flush();
    co_return;
}

QCoro::Task<> IncidentSubmissionOutbox::removeSent(PendingIncidentSubmission sent)
{
    QList<Json> kept;
    for (const Json &object : OutboxJson::readObjects(*m_store, preferenceKeyName)) {
        bool isSent = false;
        try {
            const PendingIncidentSubmission record = PendingIncidentSubmission::fromJson(object);
            // The key alone is not enough: a report queued at 10:00:00 and again at 10:00:05 has
            // one key, and sending the first must leave the second.
            isSent = record.clientOperationId == sent.clientOperationId
                && record.enqueuedAt.isAtSameMomentAs(sent.enqueuedAt);
        } catch (const std::exception &) {
            // Not the record sent; the queue's next read sets it aside.
        }
        if (!isSent)
            kept.append(object);
    }
    OutboxJson::writeObjects(*m_store, preferenceKeyName, kept);
    co_return;
}
