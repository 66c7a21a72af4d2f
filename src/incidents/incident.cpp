/*
 * Translates incident statuses between the enum, the wire texts the backend uses and the labels
 * people read. One table serves both wire directions and the list of values, while the labels have
 * a switch of their own. A new status therefore needs a row in the table as well as a case in the
 * switch.
 */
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

// The list is built from the table on the first call and shared afterwards, so the returned
// reference stays valid until the program ends.
const QList<IncidentStatus> &values()
{
    static const QList<IncidentStatus> all = wireTableValues(kIncidentStatusWire);
    return all;
}

QString wireValue(IncidentStatus status)
{
    return wireTableText(kIncidentStatusWire, status);
}

QString label(IncidentStatus status)
{
    switch (status) {
    case IncidentStatus::draft:
        return QStringLiteral("Draft");
    case IncidentStatus::submitted:
        return QStringLiteral("Submitted");
    case IncidentStatus::underReview:
        return QStringLiteral("Under review");
    case IncidentStatus::investigation:
        return QStringLiteral("Investigation");
    case IncidentStatus::awaitingInformation:
        return QStringLiteral("Awaiting information");
    case IncidentStatus::resolved:
        return QStringLiteral("Resolved");
    case IncidentStatus::closed:
        return QStringLiteral("Closed");
    case IncidentStatus::archived:
        return QStringLiteral("Archived");
    }
    // Reached only by a value outside the enum, and gives the same fallback as the parser below.
    return QStringLiteral("Draft");
}

} // namespace IncidentStatusX

IncidentStatus incidentStatusFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kIncidentStatusWire, text).value_or(IncidentStatus::draft);
}
