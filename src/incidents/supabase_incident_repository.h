/*
 * Implements IncidentRepository with coroutines that each lead to one server function call, made
 * for the workplace in m_scope. Arguments are taken by value because a task can outlive the
 * expression that started it, and a reference could then dangle. Nothing is cached, so each call
 * asks the server again.
 */
#pragma once

#include "backend/company_scope.h"
#include "incidents/incident_repository.h"

// The incident server functions; no table is read or written directly.
class SupabaseIncidentRepository final : public IncidentRepository
{
public:
    explicit SupabaseIncidentRepository(CompanyScope scope);

    QCoro::Task<QList<Incident>> listIncidents(IncidentFilter filter) override;
    QCoro::Task<QList<Incident>> listMyIncidents() override;
    QCoro::Task<QList<IncidentType>> listIncidentTypes(bool includeInactive) override;
    // Sends the status draft whatever the incident's status was before; other statuses go through
    // the two methods below.
    QCoro::Task<Incident> upsertIncident(IncidentDraft draft) override;
    QCoro::Task<Incident> submitIncident(QString incidentId) override;
    QCoro::Task<Incident> updateIncidentStatus(QString incidentId, std::optional<QString> notes,
                                               IncidentStatus status) override;
    QCoro::Task<Incident> archiveIncident(QString incidentId) override;
    QCoro::Task<IncidentNote> addNote(QString incidentId, QString body,
                                      bool investigationNote) override;
    QCoro::Task<QList<IncidentNote>> listNotes(QString incidentId) override;
    QCoro::Task<QList<IncidentHistoryEntry>> listHistory(QString incidentId) override;
    QCoro::Task<QList<IncidentThirdParty>> listThirdParties(QString incidentId) override;
    QCoro::Task<QList<IncidentWitness>> listWitnesses(QString incidentId) override;
    QCoro::Task<QList<IncidentAttachment>> listAttachments(QString incidentId) override;
    QCoro::Task<IncidentDashboardSummary>
    getDashboardSummary(std::optional<platform::DateTime> from,
                        std::optional<platform::DateTime> to) override;

private:
    // Set in the constructor and not reassigned; it supplies both the profile checks and the
    // workplace for each call.
    CompanyScope m_scope;
};
