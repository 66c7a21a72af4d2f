#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "attendance/geofence_attendance_diagnostic.h"
#include "attendance/geofence_readiness.h"
#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "workplace/company.h"

// What one load of the geofence diagnostics page read.
struct GeofenceDiagnosticsData
{
    Company company;
    QList<Depot> depots; // the active ones, by name
    QHash<QString, QList<DepotVerificationZone>> zonesByDepot;
    std::optional<GeofenceAttendanceDiagnostic> latest;
    QList<GeofenceAttendanceDiagnostic> history; // newest first
    std::optional<GeofenceReadiness> readiness; // none when it could not be read
};

// One labelled value of a snapshot; alert values are drawn in red.
struct GeofenceDiagnosticFact
{
    QString label;
    QString value;
    bool alert = false;

    bool operator==(const GeofenceDiagnosticFact &) const = default;
};

struct GeofenceDiagnosticFacts
{
    QString heading;
    QList<GeofenceDiagnosticFact> facts;
};

// The diagnostics page's rules, apart from its widgets.
namespace GeofenceDiagnosticsPresentation {

// The active depots in plain character order of their names (upper case before lower case).
QList<Depot> activeDepotsByName(const QList<Depot> &depots);
// The chosen depot's reloaded record when it is still listed, else the first, else none.
std::optional<Depot> shownDepot(const QList<Depot> &depots, const std::optional<QString> &chosenId);
// The depot's problems, or the single sentence for no depot at all.
QStringList problems(const Company &company, const std::optional<Depot> &depot,
                     const QList<DepotVerificationZone> &zones);
// "Recorded " and the time in the computer's zone, with milliseconds and any microseconds.
QString recordedHeading(const platform::DateTime &recordedAt);
GeofenceDiagnosticFacts diagnosticFacts(const GeofenceAttendanceDiagnostic &snapshot);
// The snapshots the history section shows: the second to the sixth newest.
QList<GeofenceAttendanceDiagnostic>
recentHistory(const QList<GeofenceAttendanceDiagnostic> &history);
// "150 m radius" for a circle radius above 0, else "Not configured".
QString legacyGeofenceLabel(const Depot &depot);
// "radius · 150 m · ID <id>".
QString zoneDetail(const DepotVerificationZone &zone);

} // namespace GeofenceDiagnosticsPresentation
