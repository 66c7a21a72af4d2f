#include "incidents/incident_history_entry.h"

namespace {

struct EventTexts
{
    IncidentHistoryEventType type;
    const char *name;
    const char *wire; // null: no wire value of its own
};

constexpr EventTexts incidentHistoryEntryEvents[] = {
    {IncidentHistoryEventType::created, "created", nullptr},
    {IncidentHistoryEventType::updated, "updated", "updated"},
    {IncidentHistoryEventType::submitted, "submitted", "submitted"},
    {IncidentHistoryEventType::statusChanged, "statusChanged", "status_changed"},
    {IncidentHistoryEventType::evidenceUploaded, "evidenceUploaded", "evidence_uploaded"},
    {IncidentHistoryEventType::witnessAdded, "witnessAdded", "witness_added"},
    {IncidentHistoryEventType::witnessUpdated, "witnessUpdated", "witness_updated"},
    {IncidentHistoryEventType::thirdPartyAdded, "thirdPartyAdded", "third_party_added"},
    {IncidentHistoryEventType::thirdPartyUpdated, "thirdPartyUpdated", "third_party_updated"},
    {IncidentHistoryEventType::noteAdded, "noteAdded", "note_added"},
    {IncidentHistoryEventType::investigatorAssigned, "investigatorAssigned",
     "investigator_assigned"},
    {IncidentHistoryEventType::informationRequested, "informationRequested",
     "information_requested"},
    {IncidentHistoryEventType::resolved, "resolved", "resolved"},
    {IncidentHistoryEventType::closed, "closed", "closed"},
    {IncidentHistoryEventType::archived, "archived", "archived"},
};

} // namespace

namespace IncidentHistoryEventTypeX {

QString name(IncidentHistoryEventType type)
{
    for (const EventTexts &entry : incidentHistoryEntryEvents) {
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    }
    return {};
}

} // namespace IncidentHistoryEventTypeX

IncidentHistoryEventType incidentHistoryEventTypeFromString(const std::optional<QString> &text)
{
    if (text) {
        for (const EventTexts &entry : incidentHistoryEntryEvents) {
            if (entry.wire && *text == QLatin1String(entry.wire))
                return entry.type;
        }
    }
    return IncidentHistoryEventType::created;
}
