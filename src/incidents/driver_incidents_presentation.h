#pragma once

#include <QList>
#include <QString>

#include "incidents/incident.h"
#include "incidents/incident_type.h"

// The driver's incident filters, in the order the selector shows them.
enum class DriverIncidentFilter { open, drafts, closed };

// The rules of the driver's incident list. Dates are read in the device's zone.
class DriverIncidentsPresentation
{
public:
    DriverIncidentsPresentation() = delete;

    static QString filterLabel(DriverIncidentFilter filter);
    static bool matches(const Incident &incident, DriverIncidentFilter filter);
    static QList<Incident> filtered(const QList<Incident> &incidents, DriverIncidentFilter filter);

    // Callers pass an empty list while loading and after a failed load.
    static QString overviewHeadline(DriverIncidentFilter filter, bool loading,
                                    const QList<Incident> &incidents);
    static QString overviewSubtitle(DriverIncidentFilter filter, bool loading,
                                    const QList<Incident> &incidents);
    // The open filter tells a driver who never reported anything apart from one whose reports
    // are all elsewhere.
    static QString emptyText(DriverIncidentFilter filter, bool hasAnyIncident);

    static QString statusLabel(IncidentStatus status);
    // "Submitted · 14/03/2025".
    static QString incidentMeta(const Incident &incident);
    // When it happened as the driver reads it, in the device's zone: "14/03/2025 08:30".
    static QString occurredAtText(const platform::DateTime &occurredAt);
    // The incident records carry no type name, so the tile looks it up among the types.
    static QString incidentTitle(const Incident &incident, const QList<IncidentType> &types);
};
