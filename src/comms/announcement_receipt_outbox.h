#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "backend/record_outbox.h"
#include "platform/json/json_fwd.h"
#include "platform/time/date_time.h"

enum class PendingAnnouncementReceiptAction { view, acknowledge };

// An announcement view or acknowledgement whose call failed, waiting to be sent again.
struct PendingAnnouncementReceipt
{
    QString clientOperationId; // see operationIdFor
    QString companyId;
    QString driverId;
    QString announcementId;
    QString versionId; // the published version that was shown
    PendingAnnouncementReceiptAction action = PendingAnnouncementReceiptAction::view;
    platform::DateTime enqueuedAt; // written as held
    std::optional<QString> wordingSnapshot; // acknowledgements only

    // "view_<announcement>_<version>" or "ack_<announcement>_<version>": one entry per action
    // and version, however often the driver tries.
    static QString operationIdFor(PendingAnnouncementReceiptAction action,
                                  const QString &announcementId, const QString &versionId);

    const QString &outboxKey() const { return clientOperationId; }
    Json toJson() const;
    static PendingAnnouncementReceipt fromJson(const Json &json);

    bool operator==(const PendingAnnouncementReceipt &) const = default;
};

class AnnouncementReceiptOutbox : public RecordOutbox<PendingAnnouncementReceipt>
{
public:
    static inline const QString preferenceKeyName
        = QStringLiteral("announcement_receipt_outbox_v1");

    explicit AnnouncementReceiptOutbox(std::shared_ptr<platform::PreferencesStore> store);
};
