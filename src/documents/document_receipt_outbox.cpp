/*
 * Turns waiting document views and acknowledgements into JSON and back for an outbox kept in the
 * preferences store. The queue itself is the work of the RecordOutbox base; this code gives it the
 * record format and the key to store under. Reading and writing must agree on the key names and on
 * the type texts, which both take from one table.
 */
#include "documents/document_receipt_outbox.h"

#include "backend/strict_columns.h"
#include "backend/wire_value_table.h"
#include "platform/json/json.h"

namespace {

// These texts end up in stored records, so changing one would make records already waiting with
// the old text read back as views.
constexpr WireValue<PendingDocumentReceiptType> kPendingDocumentReceiptTypeWire[] = {
    {PendingDocumentReceiptType::viewed, "viewed"},
    {PendingDocumentReceiptType::acknowledged, "acknowledged"},
};

} // namespace

Json PendingDocumentReceiptAction::toJson() const
{
    Json json = Json::object();
    json["documentId"] = documentId;
    json["companyId"] = companyId;
    json["driverId"] = driverId;
    json["type"] = wireTableText(kPendingDocumentReceiptTypeWire, type);
    json["enqueuedAt"] = enqueuedAt.toUtcIsoString();
    // The key is written even without a text, as null, so a view and an acknowledgement have the
    // same shape.
    json["acknowledgementText"] = SupabaseRowMappers::StrictColumns::orNull(acknowledgementText);
    return json;
}

PendingDocumentReceiptAction PendingDocumentReceiptAction::fromJson(const Json &json)
{
    PendingDocumentReceiptAction action;
    action.documentId = OutboxJson::requiredText(json, "documentId");
    action.companyId = OutboxJson::requiredText(json, "companyId");
    action.driverId = OutboxJson::requiredText(json, "driverId");
    // A type text outside the table becomes a view, so an unknown entry is never taken for an
    // acknowledgement the driver did not give.
    action.type
        = wireTableMatch(kPendingDocumentReceiptTypeWire, OutboxJson::enumText(json, "type"))
              .value_or(PendingDocumentReceiptType::viewed);
    action.enqueuedAt = OutboxJson::requiredInstant(json, "enqueuedAt");
    action.acknowledgementText = OutboxJson::optionalText(json, "acknowledgementText");
    return action;
}

DocumentReceiptOutbox::DocumentReceiptOutbox(std::shared_ptr<platform::PreferencesStore> store)
    : RecordOutbox(preferenceKeyName, std::move(store))
{ }
