#include "incidents/incident_service.h"

#include <QHash>

#include "backend/repository_factory.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"

namespace {

const QString kNeverSaved = QStringLiteral("pending");

// What follows "submit-" or "draft-": the report's id, or the key of a report never saved. The
// draft and the submission of one report share it.
QString reportKeyOf(const QString &clientOperationId)
{
    const qsizetype dash = clientOperationId.indexOf(QLatin1Char('-'));
    return dash < 0 ? clientOperationId : clientOperationId.mid(dash + 1);
}

std::optional<QString> savedIdOf(const PendingIncidentSubmission &record,
                                 const IncidentDraft &draft)
{
    if (draft.id && !draft.id->isEmpty())
        return draft.id;
    if (record.incidentId && !record.incidentId->isEmpty() && *record.incidentId != kNeverSaved)
        return record.incidentId;
    return std::nullopt;
}

std::optional<QString> activeCompanyId(const CompanyScope &scope)
{
    try {
        return scope.requiredCompanyId();
    } catch (const platform::StateError &) {
        return std::nullopt;
    }
}

} // namespace

IncidentService::IncidentService()
    : IncidentService(RepositoryFactory::incidents(), platform::PlatformServices::preferences())
{ }

IncidentService::IncidentService(std::unique_ptr<IncidentRepository> repository,
                                 std::shared_ptr<platform::PreferencesStore> preferences,
                                 CompanyScope scope)
    : m_repository(std::move(repository))
    , m_outbox(std::move(preferences))
    , m_scope(std::move(scope))
{ }

QCoro::Task<QList<Incident>> IncidentService::listIncidents(std::optional<QString> driverId,
                                                            std::optional<QString> vehicleId,
                                                            std::optional<IncidentStatus> status,
                                                            std::optional<platform::DateTime> from,
                                                            std::optional<platform::DateTime> to,
                                                            bool includeArchived)
{
    IncidentFilter filter;
    filter.driverId = std::move(driverId);
    filter.vehicleId = std::move(vehicleId);
    filter.status = status;
    filter.from = from;
    filter.to = to;
    filter.includeArchived = includeArchived;
    const QList<Incident> incidents = co_await m_repository->listIncidents(std::move(filter));
    co_return incidents;
}

QCoro::Task<QList<Incident>> IncidentService::listMyIncidents()
{
    const QList<Incident> incidents = co_await m_repository->listMyIncidents();
    co_return incidents;
}

QCoro::Task<QList<IncidentType>> IncidentService::listIncidentTypes()
{
    const QList<IncidentType> types = co_await m_repository->listIncidentTypes(false);
    co_return types;
}

QCoro::Task<IncidentDashboardSummary> IncidentService::getDashboardSummary()
{
    const IncidentDashboardSummary summary
        = co_await m_repository->getDashboardSummary(std::nullopt, std::nullopt);
    co_return summary;
}

QCoro::Task<QList<IncidentHistoryEntry>> IncidentService::listHistory(QString incidentId)
{
    const QList<IncidentHistoryEntry> history = co_await m_repository->listHistory(incidentId);
    co_return history;
}

QCoro::Task<QList<IncidentNote>> IncidentService::listNotes(QString incidentId)
{
    const QList<IncidentNote> notes = co_await m_repository->listNotes(incidentId);
    co_return notes;
}

QCoro::Task<QList<IncidentThirdParty>> IncidentService::listThirdParties(QString incidentId)
{
    const QList<IncidentThirdParty> parties = co_await m_repository->listThirdParties(incidentId);
    co_return parties;
}

QCoro::Task<QList<IncidentWitness>> IncidentService::listWitnesses(QString incidentId)
{
    const QList<IncidentWitness> witnesses = co_await m_repository->listWitnesses(incidentId);
    co_return witnesses;
}

QCoro::Task<QList<IncidentAttachment>> IncidentService::listAttachments(QString incidentId)
{
    const QList<IncidentAttachment> attachments
        = co_await m_repository->listAttachments(incidentId);
    co_return attachments;
}

QCoro::Task<IncidentNote> IncidentService::addNote(QString body, QString incidentId)
{
    const IncidentNote note = co_await m_repository->addNote(incidentId, body, true);
    co_return note;
}

QCoro::Task<Incident> IncidentService::upsertIncident(IncidentDraft draft)
{
    const Incident incident = co_await m_repository->upsertIncident(std::move(draft));
    co_return incident;
}

QCoro::Task<Incident> IncidentService::submitIncident(QString incidentId)
{
    const Incident incident = co_await m_repository->submitIncident(incidentId);
    co_return incident;
}

QCoro::Task<Incident> IncidentService::updateIncidentStatus(QString incidentId,
                                                            IncidentStatus status)
{
    const Incident incident
        = co_await m_repository->updateIncidentStatus(incidentId, std::nullopt, status);
    co_return incident;
}

QCoro::Task<Incident> IncidentService::archiveIncident(QString incidentId)
{
    const Incident incident = co_await m_repository->archiveIncident(incidentId);
    co_return incident;
}

QCoro::Task<> IncidentService::queueSubmit(QString clientOperationId, QString companyId,
                                           QString driverId, QString incidentId, Json payload)
{
    PendingIncidentSubmission submission;
    submission.clientOperationId = std::move(clientOperationId);
    submission.companyId = std::move(companyId);
    submission.driverId = std::move(driverId);
    submission.action = PendingIncidentAction::submit;
    submission.payload = std::move(payload);
    submission.incidentId = std::move(incidentId);
    co_await queue(std::move(submission));
}

QCoro::Task<> IncidentService::queueDraftSubmission(QString clientOperationId, QString companyId,
                                                    QString driverId,
                                                    std::optional<QString> incidentId, Json payload)
{
    PendingIncidentSubmission submission;
    submission.clientOperationId = std::move(clientOperationId);
    submission.companyId = std::move(companyId);
    submission.driverId = std::move(driverId);
    submission.action = PendingIncidentAction::saveDraft;
    submission.payload = std::move(payload);
    submission.incidentId = std::move(incidentId);
    co_await queue(std::move(submission));
}

QCoro::Task<> IncidentService::queue(PendingIncidentSubmission submission)
{
    submission.enqueuedAt = platform::DateTime::nowUtc();
    co_await m_outbox.enqueue(std::move(submission));
}

QCoro::Task<int> IncidentService::drainSubmissionOutbox()
{
    const std::optional<AppUser> user = m_scope.currentProfile();
    const std::optional<QString> companyId = activeCompanyId(m_scope);
    if (!user || user->id.isEmpty() || !companyId)
        co_return 0;
    const QString driverId = user->id;

    const QList<PendingIncidentSubmission> queued = co_await m_outbox.pending();
    // Reports created during this pass, by report key, for the later records of the same report.
    QHash<QString, QString> created;
    int sent = 0;
    for (const PendingIncidentSubmission &record : queued) {
        if (record.driverId != driverId || record.companyId != *companyId)
            continue;
        IncidentDraft draft = IncidentDraft::fromPayload(record.payload);
        const QString reportKey = reportKeyOf(record.clientOperationId);
        std::optional<QString> savedId = savedIdOf(record, draft);
        if (!savedId && created.contains(reportKey))
            savedId = created.value(reportKey);
        draft.id = savedId;

        const Incident saved = co_await m_repository->upsertIncident(draft);
        if (!savedId) {
            created.insert(reportKey, saved.id);
            co_await adoptSavedId(driverId, reportKey, saved.id);
        }
        if (record.action == PendingIncidentAction::submit)
            co_await m_repository->submitIncident(saved.id);
        co_await m_outbox.remove(record.clientOperationId);
        ++sent;
    }
    co_return sent;
}

QCoro::Task<> IncidentService::adoptSavedId(QString driverId, QString reportKey, QString incidentId)
{
    const QList<PendingIncidentSubmission> queued = co_await m_outbox.pending();
    for (PendingIncidentSubmission record : queued) {
        if (record.driverId != driverId || reportKeyOf(record.clientOperationId) != reportKey)
            continue;
        record.payload["id"] = incidentId;
        record.incidentId = incidentId;
        co_await m_outbox.enqueue(std::move(record));
    }
}
