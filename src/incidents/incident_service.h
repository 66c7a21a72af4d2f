#pragma once

#include <QList>
#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "incidents/incident_repository.h"
#include "incidents/incident_submission_outbox.h"
#include "platform/storage/preferences_store.h"

// Incident reporting for both sides: drivers save and submit reports, or queue them while
// offline; the office lists, reads, annotates, moves and archives incidents. Repository
// failures pass through unchanged (mapped sentences for writes, the backend's error for reads).
class IncidentService
{
public:
    // Over the process's session and preferences store.
    IncidentService();
    IncidentService(std::unique_ptr<IncidentRepository> repository,
                    std::shared_ptr<platform::PreferencesStore> preferences,
                    CompanyScope scope = CompanyScope());

    QCoro::Task<QList<Incident>> listIncidents(std::optional<QString> driverId = std::nullopt,
                                               std::optional<QString> vehicleId = std::nullopt,
                                               std::optional<IncidentStatus> status = std::nullopt,
                                               std::optional<platform::DateTime> from
                                               = std::nullopt,
                                               std::optional<platform::DateTime> to = std::nullopt,
                                               bool includeArchived = false);
    QCoro::Task<QList<Incident>> listMyIncidents();
    // Active types only.
    QCoro::Task<QList<IncidentType>> listIncidentTypes();
    // All time.
    QCoro::Task<IncidentDashboardSummary> getDashboardSummary();
    QCoro::Task<QList<IncidentHistoryEntry>> listHistory(QString incidentId);
    QCoro::Task<QList<IncidentNote>> listNotes(QString incidentId);
    QCoro::Task<QList<IncidentThirdParty>> listThirdParties(QString incidentId);
    QCoro::Task<QList<IncidentWitness>> listWitnesses(QString incidentId);
    QCoro::Task<QList<IncidentAttachment>> listAttachments(QString incidentId);
    // An investigation note.
    QCoro::Task<IncidentNote> addNote(QString body, QString incidentId);

    // Saves the form as a draft: a new report when it has no id, else over that report.
    QCoro::Task<Incident> upsertIncident(IncidentDraft draft);
    QCoro::Task<Incident> submitIncident(QString incidentId);
    QCoro::Task<Incident> updateIncidentStatus(QString incidentId, IncidentStatus status);
    QCoro::Task<Incident> archiveIncident(QString incidentId);

    // Offline: keeps the form (IncidentDraft::toPayload) on the device, replacing a queued
    // record of the same client operation id. A form makes its id with
    // PendingIncidentSubmission::operationIdFor from the time the report was started, not the
    // time of each press, so pressing again while offline replaces the queued record instead of
    // queueing a second report. A submission of a report never saved has the incident id
    // "pending".
    QCoro::Task<> queueSubmit(QString clientOperationId, QString companyId, QString driverId,
                              QString incidentId, Json payload);
    QCoro::Task<> queueDraftSubmission(QString clientOperationId, QString companyId,
                                       QString driverId, std::optional<QString> incidentId,
                                       Json payload);

    // Sends the signed-in driver's queued reports of the active workplace in order: each saved
    // (and submitted, for a submission), then removed. Records of other drivers or workplaces
    // stay queued. Each record is judged on its own: a save the backend refuses is checked
    // against the incident (past its draft or gone: the record is dropped; still a draft: a
    // submission goes on to submit it), and a record refused for good is dropped, so neither
    // holds back the records behind it. A failure without an answer (the connection, the
    // server) ends the drain with that failure; what was sent stays removed. A never-saved
    // report is marked before its creating save goes out, and every queued record of the report
    // is given its id once known, so neither a lost answer nor the app stopping makes a second
    // report. Answers how many records were sent.
    QCoro::Task<int> drainSubmissionOutbox();

private:
    QCoro::Task<> queue(PendingIncidentSubmission submission);
    // The report an earlier creating save made with its answer lost, given to its records.
    QCoro::Task<std::optional<QString>> findLostCreate(QString driverId, QString reportKey);
    // None when the backend refused the form for good.
    QCoro::Task<std::optional<Incident>> createOnce(QString driverId, QString reportKey,
                                                    IncidentDraft draft);
    // After a refused save: whether the incident is still the driver's draft. Raises the save's
    // failure when it had no answer or the incident cannot be read.
    QCoro::Task<bool> isStillDraft(std::exception_ptr saveFailure, QString incidentId);
    QCoro::Task<> adoptSavedId(QString driverId, QString reportKey, QString incidentId);

    std::unique_ptr<IncidentRepository> m_repository;
    IncidentSubmissionOutbox m_outbox;
    CompanyScope m_scope;
};
