#include "documents/document_receipt_outbox.h"

#include "platform/json/json.h"

using OutboxJson::enumIndex;
using OutboxJson::optionalText;
using OutboxJson::RecordOutbox;
using OutboxJson::requiredInstant;
using OutboxJson::requiredText;
using OutboxJson::textOrNull;

Json PendingDocumentReceiptAction::toJson() const
{
    Json json = Json::object();
    json["documentId"] = documentId;
    json["companyId"] = companyId;
    json["driverId"] = driverId;
    json["type"] = type == PendingDocumentReceiptType::acknowledged ? "acknowledged" : "viewed";
    json["enqueuedAt"] = enqueuedAt.toUtcIsoString();
    json["acknowledgementText"] = textOrNull(acknowledgementText);
    return json;
}

PendingDocumentReceiptAction PendingDocumentReceiptAction::fromJson(const Json &json)
{
    PendingDocumentReceiptAction action;
    action.documentId = requiredText(json, "documentId");
    action.companyId = requiredText(json, "companyId");
    action.driverId = requiredText(json, "driverId");
    action.type = static_cast<PendingDocumentReceiptType>(
        enumIndex(json, "type", {"viewed", "acknowledged"}));
    action.enqueuedAt = requiredInstant(json, "enqueuedAt");
    action.acknowledgementText = optionalText(json, "acknowledgementText");
    return action;
}

DocumentReceiptOutbox::DocumentReceiptOutbox(std::shared_ptr<platform::PreferencesStore> store)
    : RecordOutbox(preferenceKeyName, std::move(store))
{ }
