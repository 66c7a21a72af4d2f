/*
 * Gives a pending receipt its stable id and carries it to and from the JSON kept in the
 * preferences store. The id is what outboxKey hands to the record outbox, and toJson and fromJson
 * must agree on each key name, since entries written earlier are read back later.
 */
#include "comms/announcement_receipt_outbox.h"

#include "backend/strict_columns.h"
#include "backend/wire_value_table.h"
#include "platform/json/json.h"

namespace {

// Used for both writing and reading. These texts end up in stored entries, so a changed one would
// no longer match what a device already holds.
constexpr WireValue<PendingAnnouncementReceiptAction> kPendingAnnouncementReceiptActionWire[] = {
    {PendingAnnouncementReceiptAction::view, "view"},
    {PendingAnnouncementReceiptAction::acknowledge, "acknowledge"},
};

} // namespace

QString PendingAnnouncementReceipt::operationIdFor(PendingAnnouncementReceiptAction action,
                                                   const QString &announcementId,
                                                   const QString &versionId)
{
    // Built from the arguments alone, so a retry gets the same id: acknowledging "a1" at version
    // "v2" gives "ack_a1_v2". Viewing it gives "view_a1_v2", so the two are held side by side.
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
    json["action"] = wireTableText(kPendingAnnouncementReceiptActionWire, action);
    json["enqueuedAt"] = enqueuedAt.toIso8601String();
    json["wordingSnapshot"] = SupabaseRowMappers::StrictColumns::orNull(wordingSnapshot);
    return json;
}

PendingAnnouncementReceipt PendingAnnouncementReceipt::fromJson(const Json &json)
{
    PendingAnnouncementReceipt receipt;
    // Taken as stored, not rebuilt through operationIdFor.
    receipt.clientOperationId = OutboxJson::requiredText(json, "clientOperationId");
    receipt.companyId = OutboxJson::requiredText(json, "companyId");
    receipt.driverId = OutboxJson::requiredText(json, "driverId");
    receipt.announcementId = OutboxJson::requiredText(json, "announcementId");
    receipt.versionId = OutboxJson::requiredText(json, "versionId");
    // An action text that matches neither table entry is read as a view, so it cannot turn into an
    // acknowledgement the driver did not give.
    receipt.action = wireTableMatch(kPendingAnnouncementReceiptActionWire,
                                    OutboxJson::enumText(json, "action"))
                         .value_or(PendingAnnouncementReceiptAction::view);
    receipt.enqueuedAt = OutboxJson::requiredInstant(json, "enqueuedAt");
    receipt.wordingSnapshot = OutboxJson::optionalText(json, "wordingSnapshot");
    return receipt;
}

// The key is a static member, so it can be handed to the base constructor; an ordinary member
// would not exist yet at that point.
AnnouncementReceiptOutbox::AnnouncementReceiptOutbox(
    std::shared_ptr<platform::PreferencesStore> store)
    : RecordOutbox(preferenceKeyName, std::move(store))
{ }
