#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <utility>

#include "backend/record_outbox.h"
#include "platform/json/json_fwd.h"
#include "platform/time/date_time.h"

enum class PendingDocumentReceiptType { viewed, acknowledged };

// A document view or acknowledgement made offline, waiting to be sent.
struct PendingDocumentReceiptAction
{
    QString documentId;
    QString companyId;
    QString driverId;
    PendingDocumentReceiptType type = PendingDocumentReceiptType::viewed;
    platform::DateTime enqueuedAt;
    std::optional<QString> acknowledgementText; // acknowledgements only

    // One view and one acknowledgement of a document may wait side by side.
    std::pair<QString, PendingDocumentReceiptType> outboxKey() const { return {documentId, type}; }
    Json toJson() const;
    static PendingDocumentReceiptAction fromJson(const Json &json);

    bool operator==(const PendingDocumentReceiptAction &) const = default;
};

class DocumentReceiptOutbox : public RecordOutbox<PendingDocumentReceiptAction>
{
public:
    static inline const QString preferenceKeyName = QStringLiteral("document_receipt_outbox_v1");

    explicit DocumentReceiptOutbox(std::shared_ptr<platform::PreferencesStore> store);
};
