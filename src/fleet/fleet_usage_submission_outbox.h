/*
 * Declares the record of one unsent fleet usage event and the outbox that holds such records. The
 * record gives RecordOutbox its key, its JSON form in both directions and its equality.
 */
#pragma once

#include <QString>
#include <memory>

#include "backend/record_outbox.h"
#include "platform/json/json.h"
#include "platform/time/date_time.h"

enum class PendingFleetUsageAction { upsertEvent };

// A fleet-usage event the driver could not send.
struct PendingFleetUsageSubmission
{
    QString clientOperationId;
    QString companyId;
    QString driverId;
    PendingFleetUsageAction action = PendingFleetUsageAction::upsertEvent;
    // Starts as an empty object rather than null, because fromJson asks for an object.
    Json payload = Json::object();
    platform::DateTime enqueuedAt;

    // Returns a reference into the record, valid only as long as the record itself.
    const QString &outboxKey() const { return clientOperationId; }
    Json toJson() const;
    static PendingFleetUsageSubmission fromJson(const Json &json);

    bool operator==(const PendingFleetUsageSubmission &) const = default;
};

class FleetUsageSubmissionOutbox : public RecordOutbox<PendingFleetUsageSubmission>
{
public:
    // Submissions stored under one key are not found under another, so renaming it strands those
    // already saved.
    static inline const QString preferenceKeyName
        = QStringLiteral("fleet_usage_submission_outbox_v1");

    explicit FleetUsageSubmissionOutbox(std::shared_ptr<platform::PreferencesStore> store);
};
