#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "backend/record_outbox.h"
#include "platform/json/json.h"
#include "platform/time/date_time.h"

enum class PendingIncidentAction { saveDraft, submit };

// An incident report (or its draft) the driver could not send, with the form as a JSON object.
struct PendingIncidentSubmission
{
    QString clientOperationId; // see operationIdFor
    QString companyId;
    QString driverId;
    PendingIncidentAction action = PendingIncidentAction::saveDraft;
    Json payload = Json::object();
    platform::DateTime enqueuedAt;
    // A submission: the report's id, or "pending" for a report never saved. A draft: its id or
    // nothing.
    std::optional<QString> incidentId;

    // "submit-" or "draft-", then the report's id, or the time in epoch milliseconds for a report
    // that has none yet.
    static QString operationIdFor(PendingIncidentAction action,
                                  const std::optional<QString> &incidentId,
                                  const platform::DateTime &now);

    const QString &outboxKey() const { return clientOperationId; }
    Json toJson() const;
    static PendingIncidentSubmission fromJson(const Json &json);

    bool operator==(const PendingIncidentSubmission &) const = default;
};

class IncidentSubmissionOutbox : public RecordOutbox<PendingIncidentSubmission>
{
public:
    static inline const QString preferenceKeyName = QStringLiteral("incident_submission_outbox_v1");

    explicit IncidentSubmissionOutbox(std::shared_ptr<platform::PreferencesStore> store);

    // Changes the records for which change answers true, each where it stands in the queue, and
    // puts the list on the disk before answering: what a drain records before it sends must
    // survive the app stopping right after the send. Fails as pending does.
    QCoro::Task<> revise(std::function<bool(PendingIncidentSubmission &)> change);

    // Removes the record a drain sent, but not one queued again under its key while it was being
    // sent (a later press of the same report): that one still has to go.
    QCoro::Task<> removeSent(PendingIncidentSubmission sent);

private:
    std::shared_ptr<platform::PreferencesStore> m_store;
};
