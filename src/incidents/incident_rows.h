#pragma once

#include "incidents/incident.h"
#include "incidents/incident_attachment.h"
#include "incidents/incident_dashboard_summary.h"
#include "incidents/incident_history_entry.h"
#include "incidents/incident_note.h"
#include "incidents/incident_third_party.h"
#include "incidents/incident_type.h"
#include "incidents/incident_witness.h"
#include "platform/json/json.h"

// Readers of the incident server functions' results. Strict about kinds (see StrictColumns):
// a failure is a TypeError, or a FormatError for a required instant that does not parse,
// while the instants that the office fills in later (captured, resolved, closed, archived)
// read as null when they do not parse.
namespace SupabaseRowMappers {

Incident incidentFromRow(const Json &row);
IncidentType incidentTypeFromRow(const Json &row);
IncidentNote incidentNoteFromRow(const Json &row);
IncidentThirdParty incidentThirdPartyFromRow(const Json &row);
IncidentWitness incidentWitnessFromRow(const Json &row);
IncidentAttachment incidentAttachmentFromRow(const Json &row);
IncidentHistoryEntry incidentHistoryFromRow(const Json &row);
// The dashboard function's object: the eight counts, each a number cut toward zero, 0 when
// absent or null; its other keys are not read.
IncidentDashboardSummary incidentDashboardFromRow(const Json &result);

} // namespace SupabaseRowMappers
