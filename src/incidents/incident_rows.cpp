/*
 * Builds the incident records from the JSON rows of the backend, one function for each kind of
 * record. The choice of column reader carries the rule for each field: required readers for what a
 * record cannot do without, optional ones for what may be absent, and readers with a default where
 * absence has a fixed meaning. Each function stands alone, works on a single row and keeps no
 * state. Status and event texts go through their own parsers, which fall back to a default value
 * for a text they do not know.
 */
#include "incidents/incident_rows.h"

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"

namespace SupabaseRowMappers {

namespace {

using StrictColumns::boolOr;
using StrictColumns::dateTime;
using StrictColumns::intOr;
using StrictColumns::optionalBool;
using StrictColumns::optionalDouble;
using StrictColumns::optionalInt32;
using StrictColumns::optionalText;
using StrictColumns::requiredInt;
using StrictColumns::requiredText;

// Used for the moments that may be absent, which end up in optional fields. The times a record
// must have, such as created_at, go through dateTime instead.
std::optional<platform::DateTime> incidentTolerantInstant(const Json &row, const char *name)
{
    return StrictColumns::tolerantInstant(row, name);
}

} // namespace

// displayTitle and reporterName are left unset, as the row has no columns for them;
// IncidentDisplayNames::named fills them afterwards.
Incident incidentFromRow(const Json &row)
{
    Incident incident;
    incident.id = requiredText(row, "id");
    incident.companyId = requiredText(row, "company_id");
    incident.reportedBy = requiredText(row, "reported_by");
    incident.incidentTypeId = requiredText(row, "incident_type_id");
    // The status is read as optional text because the parser accepts none: a row without a status
    // becomes a draft.
    incident.status = incidentStatusFromString(optionalText(row, "status"));
    incident.occurredAt = dateTime(row, "occurred_at");
    incident.vehicleId = optionalText(row, "vehicle_id");
    incident.shiftId = optionalText(row, "shift_id");
    incident.locationDescription = optionalText(row, "location_description");
    incident.latitude = optionalDouble(row, "latitude");
    incident.longitude = optionalDouble(row, "longitude");
    incident.locationAccuracy = optionalDouble(row, "location_accuracy");
    // The capture time is read apart from the coordinates, and nothing here checks that they come
    // together. Code that uses the position has to test each field by itself.
    incident.locationCapturedAt = incidentTolerantInstant(row, "location_captured_at");
    incident.description = optionalText(row, "description");
    incident.weather = optionalText(row, "weather");
    incident.roadConditions = optionalText(row, "road_conditions");
    incident.speedKmh = optionalInt32(row, "speed_kmh");
    // An absent flag counts as no. The incident holds a plain bool, so the unanswered state that a
    // draft can keep is lost here.
    incident.emergencyServicesAttended = boolOr(row, "emergency_services_attended", false);
    incident.passengersInvolved = boolOr(row, "passengers_involved", false);
    incident.injuriesDescription = optionalText(row, "injuries_description");
    incident.immediateActions = optionalText(row, "immediate_actions");
    incident.officeNotes = optionalText(row, "office_notes");
    incident.assignedInvestigatorId = optionalText(row, "assigned_investigator_id");
    // These three moments are read independently of the status, so a closed incident is not
    // guaranteed to have closedAt set.
    incident.resolvedAt = incidentTolerantInstant(row, "resolved_at");
    incident.closedAt = incidentTolerantInstant(row, "closed_at");
    incident.archivedAt = incidentTolerantInstant(row, "archived_at");
    incident.createdAt = dateTime(row, "created_at");
    incident.updatedAt = dateTime(row, "updated_at");
    return incident;
}

// Serves active and inactive types alike; narrowing the list to active ones is not done here.
IncidentType incidentTypeFromRow(const Json &row)
{
    IncidentType type;
    type.id = requiredText(row, "id");
    type.companyId = requiredText(row, "company_id");
    type.typeKey = requiredText(row, "type_key");
    type.name = requiredText(row, "name");
    type.description = optionalText(row, "description");
    // Passed on without a default of its own, unlike active below.
    type.isBuiltin = optionalBool(row, "is_builtin");
    // A type counts as active unless the row says otherwise, so leaving the column out does not
    // hide it.
    type.active = boolOr(row, "active", true);
    // Types without an order get 0 and so tie with one another; a sort by this field needs a
    // second key to be predictable.
    type.displayOrder = intOr(row, "display_order", 0);
    type.createdAt = dateTime(row, "created_at");
    type.updatedAt = dateTime(row, "updated_at");
    return type;
}

// authorDisplayName stays unset, so IncidentDisplayNames::authorOf shows the author's id until the
// note has been through named.
IncidentNote incidentNoteFromRow(const Json &row)
{
    IncidentNote note;
    note.id = requiredText(row, "id");
    note.companyId = requiredText(row, "company_id");
    note.incidentId = requiredText(row, "incident_id");
    note.authorId = requiredText(row, "author_id");
    note.body = requiredText(row, "body");
    // Without the column a note counts as an ordinary one, not as an investigation note.
    note.isInvestigationNote = boolOr(row, "is_investigation_note", false);
    note.createdAt = dateTime(row, "created_at");
    return note;
}

// Only the name is required of the person's details. Insurance and contact data are optional,
// since a report may be made without them.
IncidentThirdParty incidentThirdPartyFromRow(const Json &row)
{
    IncidentThirdParty party;
    party.id = requiredText(row, "id");
    party.companyId = requiredText(row, "company_id");
    party.incidentId = requiredText(row, "incident_id");
    party.name = requiredText(row, "name");
    party.vehicleRegistration = optionalText(row, "vehicle_registration");
    party.insuranceCompany = optionalText(row, "insurance_company");
    party.policyNumber = optionalText(row, "policy_number");
    party.telephone = optionalText(row, "telephone");
    party.email = optionalText(row, "email");
    party.address = optionalText(row, "address");
    party.notes = optionalText(row, "notes");
    party.createdAt = dateTime(row, "created_at");
    party.updatedAt = dateTime(row, "updated_at");
    return party;
}

// A witness may be recorded by name alone, with the statement and contact details absent.
IncidentWitness incidentWitnessFromRow(const Json &row)
{
    IncidentWitness witness;
    witness.id = requiredText(row, "id");
    witness.companyId = requiredText(row, "company_id");
    witness.incidentId = requiredText(row, "incident_id");
    witness.name = requiredText(row, "name");
    witness.telephone = optionalText(row, "telephone");
    witness.email = optionalText(row, "email");
    witness.statement = optionalText(row, "statement");
    // Has no default here, in contrast to the note's flag, which falls back to false.
    witness.isInternal = optionalBool(row, "is_internal");
    witness.createdAt = dateTime(row, "created_at");
    witness.updatedAt = dateTime(row, "updated_at");
    return witness;
}

// Reads only the description of the file. Its content stays in storage, under the path taken from
// storage_path.
IncidentAttachment incidentAttachmentFromRow(const Json &row)
{
    IncidentAttachment attachment;
    attachment.id = requiredText(row, "id");
    attachment.companyId = requiredText(row, "company_id");
    attachment.incidentId = requiredText(row, "incident_id");
    attachment.storagePath = requiredText(row, "storage_path");
    attachment.originalFilename = requiredText(row, "original_filename");
    attachment.mimeType = requiredText(row, "mime_type");
    // The size is required and has no fallback, so the zero the struct starts with is always
    // replaced by the row's value.
    attachment.fileSizeBytes = requiredInt(row, "file_size_bytes");
    attachment.uploadedBy = requiredText(row, "uploaded_by");
    attachment.uploadedAt = dateTime(row, "uploaded_at");
    return attachment;
}

// The actor's name comes from the row itself, so history entries need no pass through
// IncidentDisplayNames.
IncidentHistoryEntry incidentHistoryFromRow(const Json &row)
{
    IncidentHistoryEntry entry;
    entry.id = requiredText(row, "id");
    entry.companyId = requiredText(row, "company_id");
    entry.incidentId = requiredText(row, "incident_id");
    // An event type this code does not know becomes created, so an entry titled that way is not
    // necessarily the first in the history.
    entry.eventType = incidentHistoryEventTypeFromString(optionalText(row, "event_type"));
    // Both status texts stay raw: parsing them would turn an unknown status into draft and
    // misstate what changed.
    entry.previousStatus = optionalText(row, "previous_status");
    entry.newStatus = optionalText(row, "new_status");
    entry.actorId = optionalText(row, "actor_id");
    entry.actorName = optionalText(row, "actor_name");
    entry.notes = optionalText(row, "notes");
    entry.occurredAt = dateTime(row, "occurred_at");
    return entry;
}

// Takes the single result object of the dashboard call, not a table row. An object holding only
// "open": 3 gives openCount 3 and zero for the other seven counts.
IncidentDashboardSummary incidentDashboardFromRow(const Json &result)
{
    IncidentDashboardSummary summary;
    summary.openCount = intOr(result, "open", 0);
    summary.underInvestigationCount = intOr(result, "under_investigation", 0);
    summary.awaitingInformationCount = intOr(result, "awaiting_information", 0);
    summary.resolvedCount = intOr(result, "resolved", 0);
    summary.closedCount = intOr(result, "closed", 0);
    // The key names do not follow one pattern: the last two carry a _count ending and the others
    // do not, so they cannot be derived from the field names.
    summary.thisMonthCount = intOr(result, "this_month", 0);
    summary.nearMissCount = intOr(result, "near_miss_count", 0);
    summary.injuryCount = intOr(result, "injury_count", 0);
    return summary;
}

} // namespace SupabaseRowMappers
