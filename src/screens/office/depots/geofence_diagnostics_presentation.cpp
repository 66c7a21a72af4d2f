/*
 * Turns depots, verification zones and attendance diagnostics into the lists, labels and sentences
 * shown for geofence diagnostics. The functions keep no state and touch no widgets: they take
 * their data as arguments and return new values. The depot that shownDepot() picks, or none, can
 * be passed straight on to problems().
 */
#include "screens/office/depots/geofence_diagnostics_presentation.h"

#include <algorithm>

#include "screens/office/depots/office_depots_presentation.h"
#include "sites/boundary_number_text.h"
#include "sites/geofence_configuration_validator.h"

namespace GeofenceDiagnosticsPresentation {

// Filters into a new list and sorts that, so the caller's list is untouched. The stable sort keeps
// depots of the same name in their incoming order.
QList<Depot> activeDepotsByName(const QList<Depot> &depots)
{
    QList<Depot> active;
    for (const Depot &depot : depots) {
        if (depot.active)
            active.append(depot);
    }
    // QString's own order compares code units, which puts upper-case letters first.
    std::stable_sort(active.begin(), active.end(),
                     [](const Depot &a, const Depot &b) { return a.name < b.name; });
    return active;
}

std::optional<Depot> shownDepot(const QList<Depot> &depots, const std::optional<QString> &chosenId)
{
    if (chosenId) {
        for (const Depot &depot : depots) {
            if (depot.id == *chosenId)
                return depot;
        }
    }
    // Also reached when the chosen id is no longer listed. The check has to come before first(),
    // which needs a non-empty list.
    if (depots.isEmpty())
        return std::nullopt;
    return depots.first();
}

QStringList problems(const Company &company, const std::optional<Depot> &depot,
                     const QList<DepotVerificationZone> &zones)
{
    // Must come first, because the validator call below dereferences the depot.
    if (!depot)
        return {QStringLiteral("No active depots configured.")};
    return GeofenceConfigurationValidator::validate(company, *depot, zones);
}

QString recordedHeading(const platform::DateTime &recordedAt)
{
    return QStringLiteral("Recorded ") + platform::time::deviceTimestampText(recordedAt);
}

GeofenceDiagnosticFacts diagnosticFacts(const GeofenceAttendanceDiagnostic &snapshot)
{
    GeofenceDiagnosticFacts out;
    out.heading = recordedHeading(snapshot.recordedAt);
    // Skips a value that is none, so the snapshot's missing facts leave no row. Rows appear in the
    // order of the calls below.
    const auto add
        = [&out](const char *label, const std::optional<QString> &value, bool alert = false) {
              if (value)
                  out.facts.append({QString::fromLatin1(label), *value, alert});
          };
    add("Shift ID", snapshot.shiftId);
    add("Depot ID", snapshot.depotId);
    add("Permission", snapshot.permissionState);
    // The count is a plain number with no "none" state, so zero is left out here by hand.
    if (snapshot.activeZoneCount > 0)
        add("Active zones", QString::number(snapshot.activeZoneCount));
    if (snapshot.registeredMonitorCount > 0)
        add("Registered monitors", QString::number(snapshot.registeredMonitorCount));
    // A rounded accuracy of 12 reads "~12 m".
    if (snapshot.accuracyMetresRounded)
        add("Accuracy (rounded)", QStringLiteral("~%1 m").arg(*snapshot.accuracyMetresRounded));
    add("Zone match", snapshot.zoneMatchSummary);
    add("Last event", snapshot.lastEventSummary);
    add("verify_arrival", snapshot.lastRpcStatus);
    add("RPC message", snapshot.lastRpcMessage);
    add("Safe error", snapshot.lastError, true);
    add("Configuration", snapshot.configurationSummary);
    return out;
}

// Takes positions 1 to 5. A history of three entries gives two, and one of a single entry or none
// gives an empty list.
QList<GeofenceAttendanceDiagnostic>
recentHistory(const QList<GeofenceAttendanceDiagnostic> &history)
{
    // The newest entry is the latest snapshot, shown in its own section.
    return history.mid(1, 5);
}

// A polygon with radius 0 still gets its label, while a depot of another type with radius 0 does
// not.
QString legacyGeofenceLabel(const Depot &depot)
{
    // The depot's own boundary, named as the depots list names it: a drawn perimeter is that
    // perimeter whatever radius the row still carries.
    if (depot.geofenceType == DepotGeofenceType::polygon || depot.geofenceRadiusMetres > 0)
        return OfficeDepotsPresentation::geofenceLabel(depot);
    return QStringLiteral("Not configured");
}

QString zoneDetail(const DepotVerificationZone &zone)
{
    // The three values go into one arg() call, which fills them in a single pass, so a percent
    // sign inside the id is not taken for a placeholder.
    return QStringLiteral("%1 · %2 m · ID %3")
        .arg(depotGeofenceTypeName(zone.geofenceType),
             BoundaryNumberText::wholeMetres(zone.geofenceRadiusMetres), zone.id);
}

} // namespace GeofenceDiagnosticsPresentation
