#include "documents/document_receipt_outbox.h"

#include "platform/json/json.h"

Json PendingDocumentReceiptAction::toJson() const
{
    Json json = Json::object();
    json["documentId"] = documentId;
    json["companyId"] = companyId;
    json["driverId"] = driverId;
    json["type"] = type == PendingDocumentReceiptType::acknowledged ? "acknowledged" : "viewed";
    json["enqueuedAt"] = enqueuedAt.toUtcIsoString();
    json["acknowledgementText"] = OutboxJson::textOrNull(acknowledgementText);
    return json;
}

PendingDocumentReceiptAction PendingDocumentReceiptAction::fromJson(const Json &json)
{
    PendingDocumentReceiptAction action;
    action.documentId = OutboxJson::requiredText(json, "documentId");
    action.companyId = OutboxJson::requiredText(json, "companyId");
    action.driverId = OutboxJson::requiredText(json, "driverId");
    action.type = static_cast<PendingDocumentReceiptType>(
        OutboxJson::enumIndex(json, "type", {"viewed", "acknowledged"}));
    action.enqueuedAt = OutboxJson::requiredInstant(json, "enqueuedAt");
    action.acknowledgementText = OutboxJson::optionalText(json, "acknowledgementText");
    return action;
}

DocumentReceiptOutbox::DocumentReceiptOutbox(std::shared_ptr<platform::PreferencesStore> store)
    : RecordOutbox(preferenceKeyName, std::move(store))
{ }
