#include "incidents/incident.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<IncidentStatus> kIncidentStatusWire[] = {
    {IncidentStatus::draft, "draft"},
    {IncidentStatus::submitted, "submitted"},
    {IncidentStatus::underReview, "under_review"},
    {IncidentStatus::investigation, "investigation"},
    {IncidentStatus::awaitingInformation, "awaiting_information"},
    {IncidentStatus::resolved, "resolved"},
    {IncidentStatus::closed, "closed"},
    {IncidentStatus::archived, "archived"},
};

} // namespace

namespace IncidentStatusX {

const QList<IncidentStatus> &values()
{
    static const QList<IncidentStatus> all = wireTableValues(kIncidentStatusWire);
    return all;
}

QString wireValue(IncidentStatus status)
{
    return wireTableText(kIncidentStatusWire, status);
}

} // namespace IncidentStatusX

IncidentStatus incidentStatusFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kIncidentStatusWire, text).value_or(IncidentStatus::draft);
}
