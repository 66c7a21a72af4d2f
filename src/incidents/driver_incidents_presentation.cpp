/*
 * Turns incidents into the texts and lists of the driver's incident screen. A filter decides which
 * statuses belong to it, the list is cut down by that rule, and the headline and subtitle are then
 * worded from the list they are handed. The functions keep no state and change nothing they are
 * given, so the order of calls matters only in that the list must be filtered before it is
 * counted. In the switches over the filter, open breaks out to the return below, which therefore
 * also serves as the default.
 */
#include "incidents/driver_incidents_presentation.h"

#include "availability/driver_availability_presentation.h"
#include "comms/driver_announcements_presentation.h"
#include "incidents/incident.h"

QString DriverIncidentsPresentation::filterLabel(DriverIncidentFilter filter)
{
    switch (filter) {
    case DriverIncidentFilter::drafts:
        return QStringLiteral("Drafts");
    case DriverIncidentFilter::closed:
        return QStringLiteral("Closed");
    case DriverIncidentFilter::open:
        break;
    }
    return QStringLiteral("Open");
}

// Every status falls under exactly one filter: draft under drafts, the three finished ones under
// closed, and whatever is left under open. A status added to the enum shows up as open until it is
// named here.
bool DriverIncidentsPresentation::matches(const Incident &incident, DriverIncidentFilter filter)
{
    const IncidentStatus status = incident.status;
    const bool finished = status == IncidentStatus::resolved || status == IncidentStatus::closed
        || status == IncidentStatus::archived;
    switch (filter) {
    case DriverIncidentFilter::drafts:
        return status == IncidentStatus::draft;
    case DriverIncidentFilter::closed:
        return finished;
    case DriverIncidentFilter::open:
        break;
    }
    // Open is defined by exclusion: underReview is neither draft nor finished, so it gives true
    // here, while archived is finished and gives false.
    return status != IncidentStatus::draft && !finished;
}

// Keeps the order of the input, so any sorting has to be done on the list passed in. No match
// gives an empty list.
QList<Incident> DriverIncidentsPresentation::filtered(const QList<Incident> &incidents,
                                                      DriverIncidentFilter filter)
{
    QList<Incident> kept;
    for (const Incident &incident : incidents) {
        if (matches(incident, filter))
            kept.append(incident);
    }
    return kept;
}

QString DriverIncidentsPresentation::overviewHeadline(DriverIncidentFilter filter, bool loading,
                                                      const QList<Incident> &incidents)
{
    // Checked before the count, because the list is still empty while loading and would otherwise
    // tell the driver that nothing is open.
    if (loading)
        return QStringLiteral("My incidents");
    // The list is counted as it comes and is not filtered here: passing the unfiltered incidents
    // would count drafts and closed ones as open too.
    const int count = int(incidents.size());
    switch (filter) {
    case DriverIncidentFilter::drafts:
        return DriverAnnouncementsPresentation::countHeadline(
            count, QStringLiteral("No drafts"), QStringLiteral("draft"), QStringLiteral("drafts"));
    case DriverIncidentFilter::closed:
        return DriverAnnouncementsPresentation::countHeadline(
            count, QStringLiteral("No closed incidents"), QStringLiteral("closed incident"),
            QStringLiteral("closed incidents"));
    case DriverIncidentFilter::open:
        break;
    }
    return DriverAnnouncementsPresentation::countHeadline(
        count, QStringLiteral("You're all caught up."), QStringLiteral("open incident"),
        QStringLiteral("open incidents"));
}

QString DriverIncidentsPresentation::overviewSubtitle(DriverIncidentFilter filter, bool loading,
                                                      const QList<Incident> &incidents)
{
    if (loading)
        return QStringLiteral("Loading incidents…");
    const bool empty = incidents.isEmpty();
    switch (filter) {
    case DriverIncidentFilter::drafts:
        return empty ? QStringLiteral("Unfinished reports you can still edit.")
                     : QStringLiteral("Tap a draft to finish and submit it.");
    case DriverIncidentFilter::closed:
        return empty ? QStringLiteral("Resolved and closed incidents will appear here.")
                     : QStringLiteral("Resolved, closed or archived incidents.");
    case DriverIncidentFilter::open:
        break;
    }
    return empty ? QStringLiteral("Incidents still with the office will appear here.")
                 : QStringLiteral("These reports are still being handled.");
}

// hasAnyIncident concerns the incidents under all filters, not the filtered list, and is read only
// for open.
QString DriverIncidentsPresentation::emptyText(DriverIncidentFilter filter, bool hasAnyIncident)
{
    switch (filter) {
    case DriverIncidentFilter::drafts:
        return QStringLiteral("No draft incidents.");
    case DriverIncidentFilter::closed:
        return QStringLiteral("No closed incidents.");
    case DriverIncidentFilter::open:
        break;
    }
    return hasAnyIncident ? QStringLiteral("No open incidents.")
                          : QStringLiteral("You have not reported any incidents yet.");
}

QString DriverIncidentsPresentation::statusLabel(IncidentStatus status)
{
    return IncidentStatusX::label(status);
}

QString DriverIncidentsPresentation::incidentMeta(const Incident &incident)
{
    return statusLabel(incident.status) + QStringLiteral(" · ")
        + DriverAvailabilityPresentation::formatDate(incident.occurredAt);
}

QString DriverIncidentsPresentation::occurredAtText(const platform::DateTime &occurredAt)
{
    // Converted once, before both the date and the clock time are taken, so the two agree: 23:30
    // UTC on 14 March reads as 00:30 on 15 March in a zone one hour ahead.
    const platform::DateTime local = occurredAt.toLocal();
    return DriverAvailabilityPresentation::formatDate(local) + QLatin1Char(' ')
        + QStringLiteral("%1:%2")
              .arg(local.hour(), 2, 10, QLatin1Char('0'))
              .arg(local.minute(), 2, 10, QLatin1Char('0'));
}

// A type whose name is blank is skipped like one with another id, so the tile is never left
// without a title. The name is returned as stored, since trimming is only used for the test.
QString DriverIncidentsPresentation::incidentTitle(const Incident &incident,
                                                   const QList<IncidentType> &types)
{
    for (const IncidentType &type : types) {
        if (type.id == incident.incidentTypeId && !type.name.trimmed().isEmpty())
            return type.name;
    }
    return QStringLiteral("Incident");
}
