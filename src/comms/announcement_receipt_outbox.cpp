#include "comms/announcement_receipt_outbox.h"

#include "platform/json/json.h"

using OutboxJson::enumIndex;
using OutboxJson::optionalText;
using OutboxJson::RecordOutbox;
using OutboxJson::requiredInstant;
using OutboxJson::requiredText;
using OutboxJson::textOrNull;

QString PendingAnnouncementReceipt::operationIdFor(PendingAnnouncementReceiptAction action,
                                                   const QString &announcementId,
                                                   const QString &versionId)
{
    const QString prefix = action == PendingAnnouncementReceiptAction::acknowledge
        ? QStringLiteral("ack_")
        : QStringLiteral("view_");
    return prefix + announcementId + QLatin1Char('_') + versionId;
}

Json PendingAnnouncementReceipt::toJson() const
{
    Json json = Json::object();
    json["clientOperationId"] = clientOperationId;
    json["companyId"] = companyId;
    json["driverId"] = driverId;
    json["announcementId"] = announcementId;
    json["versionId"] = versionId;
    json["action"]
        = action == PendingAnnouncementReceiptAction::acknowledge ? "acknowledge" : "view";
    json["enqueuedAt"] = enqueuedAt.toIso8601String();
    json["wordingSnapshot"] = textOrNull(wordingSnapshot);
    return json;
}

PendingAnnouncementReceipt PendingAnnouncementReceipt::fromJson(const Json &json)
{
    PendingAnnouncementReceipt receipt;
    receipt.clientOperationId = requiredText(json, "clientOperationId");
    receipt.companyId = requiredText(json, "companyId");
    receipt.driverId = requiredText(json, "driverId");
    receipt.announcementId = requiredText(json, "announcementId");
    receipt.versionId = requiredText(json, "versionId");
    receipt.action = static_cast<PendingAnnouncementReceiptAction>(
        enumIndex(json, "action", {"view", "acknowledge"}));
    receipt.enqueuedAt = requiredInstant(json, "enqueuedAt");
    receipt.wordingSnapshot = optionalText(json, "wordingSnapshot");
    return receipt;
}

AnnouncementReceiptOutbox::AnnouncementReceiptOutbox(
    std::shared_ptr<platform::PreferencesStore> store)
    : RecordOutbox(preferenceKeyName, std::move(store))
{ }
