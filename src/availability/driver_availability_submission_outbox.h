/*
 * Defines the record of one unsent availability change and the outbox that keeps such records
 * under a single preference key. The record supplies its own key and JSON conversion, which the
 * shared outbox template builds on.
 */
#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "backend/record_outbox.h"
#include "platform/json/json.h"
#include "platform/time/date_time.h"

enum class PendingAvailabilityAction { saveDraft, submit, cancel };

// An availability request change the driver could not send.
struct PendingAvailabilitySubmission
{
    QString clientOperationId;
    QString companyId;
    QString driverId;
    PendingAvailabilityAction action = PendingAvailabilityAction::saveDraft;
    // Starts as an empty object, not null, because fromJson reads this field as a required object.
    Json payload = Json::object();
    platform::DateTime enqueuedAt;
    std::optional<QString> requestId;

    const QString &outboxKey() const { return clientOperationId; }
    Json toJson() const;
    static PendingAvailabilitySubmission fromJson(const Json &json);

    bool operator==(const PendingAvailabilitySubmission &) const = default;
};

class DriverAvailabilitySubmissionOutbox : public RecordOutbox<PendingAvailabilitySubmission>
{
public:
    // Part of the stored data: under a changed key, records already saved would no longer be
    // found.
    static inline const QString preferenceKeyName
        = QStringLiteral("driver_availability_submission_outbox_v1");

    explicit DriverAvailabilitySubmissionOutbox(std::shared_ptr<platform::PreferencesStore> store);
};
