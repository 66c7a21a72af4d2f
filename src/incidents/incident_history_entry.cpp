/*
 * Maps the event types of an incident's history to their names and reads them from the backend's
 * wire texts. Two separate tables are needed because the spellings differ: names are in camel case
 * and wire texts in snake case. The path runs one way, from wire text to enum to shown name, and
 * no function here gives a wire text back. A new event type needs a row in both tables.
 */
#include "incidents/incident_history_entry.h"

#include "backend/wire_value_table.h"

namespace {

// Lists every event type, created included, because this table is searched by value and has no
// fallback of its own.
constexpr WireValue<IncidentHistoryEventType> kIncidentHistoryEventTypeNames[] = {
    {IncidentHistoryEventType::created, "created"},
    {IncidentHistoryEventType::updated, "updated"},
    {IncidentHistoryEventType::submitted, "submitted"},
    {IncidentHistoryEventType::statusChanged, "statusChanged"},
    {IncidentHistoryEventType::evidenceUploaded, "evidenceUploaded"},
    {IncidentHistoryEventType::witnessAdded, "witnessAdded"},
    {IncidentHistoryEventType::witnessUpdated, "witnessUpdated"},
    {IncidentHistoryEventType::thirdPartyAdded, "thirdPartyAdded"},
    {IncidentHistoryEventType::thirdPartyUpdated, "thirdPartyUpdated"},
    {IncidentHistoryEventType::noteAdded, "noteAdded"},
    {IncidentHistoryEventType::investigatorAssigned, "investigatorAssigned"},
    {IncidentHistoryEventType::informationRequested, "informationRequested"},
    {IncidentHistoryEventType::resolved, "resolved"},
    {IncidentHistoryEventType::closed, "closed"},
    {IncidentHistoryEventType::archived, "archived"},
};

// created has no wire text of its own: it is what anything unlisted reads as.
constexpr WireValue<IncidentHistoryEventType> kIncidentHistoryEventTypeWire[] = {
    {IncidentHistoryEventType::updated, "updated"},
    {IncidentHistoryEventType::submitted, "submitted"},
    {IncidentHistoryEventType::statusChanged, "status_changed"},
    {IncidentHistoryEventType::evidenceUploaded, "evidence_uploaded"},
    {IncidentHistoryEventType::witnessAdded, "witness_added"},
    {IncidentHistoryEventType::witnessUpdated, "witness_updated"},
    {IncidentHistoryEventType::thirdPartyAdded, "third_party_added"},
    {IncidentHistoryEventType::thirdPartyUpdated, "third_party_updated"},
    {IncidentHistoryEventType::noteAdded, "note_added"},
    {IncidentHistoryEventType::investigatorAssigned, "investigator_assigned"},
    {IncidentHistoryEventType::informationRequested, "information_requested"},
    {IncidentHistoryEventType::resolved, "resolved"},
    {IncidentHistoryEventType::closed, "closed"},
    {IncidentHistoryEventType::archived, "archived"},
};

} // namespace

namespace IncidentHistoryEventTypeX {

// Borrows the wire table lookup to get a name, so statusChanged gives "statusChanged" and not
// "status_changed".
QString name(IncidentHistoryEventType type)
{
    return wireTableText(kIncidentHistoryEventTypeNames, type);
}

} // namespace IncidentHistoryEventTypeX

// The text "status_changed" gives statusChanged, but the name "statusChanged" is not in the wire
// table and gives created. The text "created" is not listed either and reaches the right value
// through the fallback.
IncidentHistoryEventType incidentHistoryEventTypeFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kIncidentHistoryEventTypeWire, text)
        .value_or(IncidentHistoryEventType::created);
}
