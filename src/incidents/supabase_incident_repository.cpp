/*
 * Turns incident operations into calls of named server functions and maps the answers to the app's
 * types. A method first checks the caller's profile where it asks for one, then builds a Json of
 * p_ parameters, passes it with m_scope through RepositoryCall::inWorkplace, and awaits listCall,
 * objectCall or writeCall with the row mapper for its result. Writes that answer with an incident
 * go through incidentWrite, so they share one mapper. m_scope is the only shared state, and no
 * method reads it after its await.
 */
#include "incidents/supabase_incident_repository.h"

#include "backend/repository_call.h"
#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"
#include "incidents/incident_rows.h"

namespace {

using RepositoryCall::listCall;
using RepositoryCall::objectCall;
using RepositoryCall::writeCall;
using SupabaseRowMappers::StrictColumns::orNull;

// Puts each filter under its parameter name, set or not, so the server function gets the same
// eight keys on each call. A filter with only driverId "d1" gives p_driver_id "d1", null for the
// six other optional entries and the plain bool for p_include_archived.
Json listParams(const IncidentFilter &filter)
{
    // The status has its own test because the enum value must become its wire text before it can
    // be sent; Json() is the null for an unset status.
    return Json{
        {"p_driver_id", orNull(filter.driverId)},
        {"p_vehicle_id", orNull(filter.vehicleId)},
        {"p_status", filter.status ? Json(IncidentStatusX::wireValue(*filter.status)) : Json()},
        {"p_incident_type_id", orNull(filter.incidentTypeId)},
        {"p_from", orNull(filter.from)},
        {"p_to", orNull(filter.to)},
        {"p_depot_id", orNull(filter.depotId)},
        {"p_include_archived", filter.includeArchived}};
}

// Awaits a write whose answer is one incident. As a coroutine it takes both arguments by value:
// they live in its own frame while it is suspended, where references would tie it to the caller's
// temporaries.
QCoro::Task<Incident> incidentWrite(QString function, Json params)
{
    const Incident incident = co_await writeCall(std::move(function), std::move(params),
                                                 &SupabaseRowMappers::incidentFromRow);
    co_return incident;
}

} // namespace

// Parameters are built before the await: an initializer list must not live across a suspension.

SupabaseIncidentRepository::SupabaseIncidentRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

// The filter comes by value so that the coroutine owns it, and listParams reads it before the
// await, so nothing of it is needed on resumption.
QCoro::Task<QList<Incident>> SupabaseIncidentRepository::listIncidents(IncidentFilter filter)
{
    Json params = listParams(filter);
    const QList<Incident> incidents = co_await listCall(
        QStringLiteral("list_incidents"), RepositoryCall::inWorkplace(m_scope, std::move(params)),
        &SupabaseRowMappers::incidentFromRow);
    // A const local is copied into the task's result; QList shares its data implicitly, so this
    // costs a reference count and not a copy of the rows.
    co_return incidents;
}

// Narrows listIncidents to the driver in scope by setting driverId and leaving the rest of the
// filter at its defaults. Both lists therefore use one server function and one mapper, and the
// caller has no say in whose incidents are asked for.
QCoro::Task<QList<Incident>> SupabaseIncidentRepository::listMyIncidents()
{
    // Comes first so that a check that throws ends the coroutine before a request is started.
    m_scope.requireDriverProfile();
    IncidentFilter filter;
    filter.driverId = m_scope.requireProfile().id;
    const QList<Incident> incidents = co_await listIncidents(std::move(filter));
    co_return incidents;
}

// includeInactive is passed on for the server function to apply; the returned list is not filtered
// again here.
QCoro::Task<QList<IncidentType>> SupabaseIncidentRepository::listIncidentTypes(bool includeInactive)
{
    Json params{{"p_include_inactive", includeInactive}};
    const QList<IncidentType> types
        = co_await listCall(QStringLiteral("list_incident_types"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::incidentTypeFromRow);
    co_return types;
}

// Saves the report's fields, always with the status draft; submitting is the separate call
// submitIncident. A draft without an id sends p_id as null.
QCoro::Task<Incident> SupabaseIncidentRepository::upsertIncident(IncidentDraft draft)
{
    // Eight entries are a fixed null, among them the vehicle, shift, position readings, speed and
    // office notes: a draft cannot set them through this call, but their keys are still sent.
    Json params{{"p_id", orNull(draft.id)},
                {"p_incident_type_id", orNull(draft.incidentTypeId)},
                {"p_occurred_at", SupabaseRowMappers::instantText(draft.occurredAt)},
                {"p_vehicle_id", nullptr},
                {"p_shift_id", nullptr},
                {"p_location_description", orNull(draft.locationDescription)},
                {"p_latitude", nullptr},
                {"p_longitude", nullptr},
                {"p_location_accuracy", nullptr},
                {"p_location_captured_at", nullptr},
                {"p_description", orNull(draft.description)},
                {"p_weather", orNull(draft.weather)},
                {"p_road_conditions", orNull(draft.roadConditions)},
                {"p_speed_kmh", nullptr},
                {"p_emergency_services_attended",
                 SupabaseRowMappers::StrictColumns::orNull(draft.emergencyServicesAttended)},
                {"p_passengers_involved",
                 SupabaseRowMappers::StrictColumns::orNull(draft.passengersInvolved)},
                {"p_injuries_description", orNull(draft.injuriesDescription)},
                {"p_immediate_actions", orNull(draft.immediateActions)},
                {"p_office_notes", nullptr},
                {"p_status", IncidentStatusX::wireValue(IncidentStatus::draft)}};
    const Incident incident = co_await incidentWrite(
        QStringLiteral("upsert_incident"), RepositoryCall::inWorkplace(m_scope, std::move(params)));
    co_return incident;
}

// Sends only the id, so edits not yet saved through upsertIncident are not part of this call.
QCoro::Task<Incident> SupabaseIncidentRepository::submitIncident(QString incidentId)
{
    m_scope.requireDriverProfile();
    Json params{{"p_incident_id", incidentId}};
    const Incident incident = co_await incidentWrite(
        QStringLiteral("submit_incident"), RepositoryCall::inWorkplace(m_scope, std::move(params)));
    co_return incident;
}

// The new status is sent as given; whether the change from the current one is allowed is not
// decided here. Missing notes go out as null.
QCoro::Task<Incident> SupabaseIncidentRepository::updateIncidentStatus(QString incidentId,
                                                                       std::optional<QString> notes,
                                                                       IncidentStatus status)
{
    m_scope.requireOfficeProfile();
    Json params{{"p_incident_id", incidentId},
                {"p_status", IncidentStatusX::wireValue(status)},
                {"p_notes", orNull(notes)}};
    const Incident incident
        = co_await incidentWrite(QStringLiteral("update_incident_status"),
                                 RepositoryCall::inWorkplace(m_scope, std::move(params)));
    co_return incident;
}

QCoro::Task<Incident> SupabaseIncidentRepository::archiveIncident(QString incidentId)
{
    m_scope.requireOfficeProfile();
    Json params{{"p_incident_id", incidentId}};
    const Incident incident
        = co_await incidentWrite(QStringLiteral("archive_incident"),
                                 RepositoryCall::inWorkplace(m_scope, std::move(params)));
    co_return incident;
}

// Calls writeCall directly because the answer is a note row, while incidentWrite is bound to
// incidentFromRow. The body is sent unchanged, even when it is empty.
QCoro::Task<IncidentNote> SupabaseIncidentRepository::addNote(QString incidentId, QString body,
                                                              bool investigationNote)
{
    m_scope.requireOfficeProfile();
    Json params{{"p_incident_id", incidentId},
                {"p_body", body},
                {"p_is_investigation_note", investigationNote}};
    const IncidentNote note
        = co_await writeCall(QStringLiteral("add_incident_note"),
                             RepositoryCall::inWorkplace(m_scope, std::move(params)),
                             &SupabaseRowMappers::incidentNoteFromRow);
    co_return note;
}

// Maps rows with the same incidentNoteFromRow as addNote, so a change to the note's columns
// touches both.
QCoro::Task<QList<IncidentNote>> SupabaseIncidentRepository::listNotes(QString incidentId)
{
    Json params{{"p_incident_id", incidentId}};
    const QList<IncidentNote> notes
        = co_await listCall(QStringLiteral("list_incident_notes"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::incidentNoteFromRow);
    co_return notes;
}

QCoro::Task<QList<IncidentHistoryEntry>> SupabaseIncidentRepository::listHistory(QString incidentId)
{
    Json params{{"p_incident_id", incidentId}};
    const QList<IncidentHistoryEntry> history
        = co_await listCall(QStringLiteral("list_incident_history"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::incidentHistoryFromRow);
    co_return history;
}

QCoro::Task<QList<IncidentThirdParty>>
SupabaseIncidentRepository::listThirdParties(QString incidentId)
{
    Json params{{"p_incident_id", incidentId}};
    const QList<IncidentThirdParty> parties
        = co_await listCall(QStringLiteral("list_incident_third_parties"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::incidentThirdPartyFromRow);
    co_return parties;
}

QCoro::Task<QList<IncidentWitness>> SupabaseIncidentRepository::listWitnesses(QString incidentId)
{
    Json params{{"p_incident_id", incidentId}};
    const QList<IncidentWitness> witnesses
        = co_await listCall(QStringLiteral("list_incident_witnesses"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::incidentWitnessFromRow);
    co_return witnesses;
}

QCoro::Task<QList<IncidentAttachment>>
SupabaseIncidentRepository::listAttachments(QString incidentId)
{
    Json params{{"p_incident_id", incidentId}};
    const QList<IncidentAttachment> attachments
        = co_await listCall(QStringLiteral("list_incident_attachments"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::incidentAttachmentFromRow);
    co_return attachments;
}

// Uses objectCall because the answer is one summary and not a list of rows. Each bound may be
// missing on its own: with from set and to unset, p_from carries the instant and p_to is null.
QCoro::Task<IncidentDashboardSummary>
SupabaseIncidentRepository::getDashboardSummary(std::optional<platform::DateTime> from,
                                                std::optional<platform::DateTime> to)
{
    m_scope.requireOfficeProfile();
    Json params{{"p_from", orNull(from)}, {"p_to", orNull(to)}};
    const IncidentDashboardSummary summary
        = co_await objectCall(QStringLiteral("get_incident_dashboard_summary"),
                              RepositoryCall::inWorkplace(m_scope, std::move(params)),
                              &SupabaseRowMappers::incidentDashboardFromRow);
    co_return summary;
}
