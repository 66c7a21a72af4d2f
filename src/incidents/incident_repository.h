#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "incidents/incident.h"
#include "incidents/incident_attachment.h"
#include "incidents/incident_dashboard_summary.h"
#include "incidents/incident_draft.h"
#include "incidents/incident_history_entry.h"
#include "incidents/incident_note.h"
#include "incidents/incident_third_party.h"
#include "incidents/incident_type.h"
#include "incidents/incident_witness.h"

// The office's incident list filters; absent ones do not narrow the list.
struct IncidentFilter
{
    std::optional<QString> driverId;
    std::optional<QString> vehicleId;
    std::optional<IncidentStatus> status;
    std::optional<QString> incidentTypeId;
    std::optional<platform::DateTime> from;
    std::optional<platform::DateTime> to;
    std::optional<QString> depotId;
    bool includeArchived = false;
};

// Incidents reported by drivers and handled by the office, all through server functions. Role
// checks fail before anything is sent. Writes fail with a StateError carrying the sentence to
// show; reads pass the backend's failure on as raised (a TypeError for an answer of the wrong
// shape). Who may change which incident is decided by the backend.
class IncidentRepository
{
public:
    virtual ~IncidentRepository() = default;

    virtual QCoro::Task<QList<Incident>> listIncidents(IncidentFilter filter) = 0;
    // Drivers only: their own reports.
    virtual QCoro::Task<QList<Incident>> listMyIncidents() = 0;
    virtual QCoro::Task<QList<IncidentType>> listIncidentTypes(bool includeInactive) = 0;

    // Saves the report as a draft; a draft without an id is a new report.
    virtual QCoro::Task<Incident> upsertIncident(IncidentDraft draft) = 0;
    // Drivers only.
    virtual QCoro::Task<Incident> submitIncident(QString incidentId) = 0;
    // Office only, as are the archive and notes.
    virtual QCoro::Task<Incident>
    updateIncidentStatus(QString incidentId, std::optional<QString> notes, IncidentStatus status)
        = 0;
    virtual QCoro::Task<Incident> archiveIncident(QString incidentId) = 0;
    virtual QCoro::Task<IncidentNote> addNote(QString incidentId, QString body,
                                              bool investigationNote)
        = 0;

    virtual QCoro::Task<QList<IncidentNote>> listNotes(QString incidentId) = 0;
    virtual QCoro::Task<QList<IncidentHistoryEntry>> listHistory(QString incidentId) = 0;
    virtual QCoro::Task<QList<IncidentThirdParty>> listThirdParties(QString incidentId) = 0;
    virtual QCoro::Task<QList<IncidentWitness>> listWitnesses(QString incidentId) = 0;
    virtual QCoro::Task<QList<IncidentAttachment>> listAttachments(QString incidentId) = 0;
    // Office only; no bounds: all time.
    virtual QCoro::Task<IncidentDashboardSummary>
    getDashboardSummary(std::optional<platform::DateTime> from,
                        std::optional<platform::DateTime> to)
        = 0;
};
