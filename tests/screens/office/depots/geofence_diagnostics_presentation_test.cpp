/*
 * Checks how geofence attendance snapshots and depots become display text, by calling the
 * presentation functions directly on hand-built values, with no widget, event loop or backend.
 * Snapshots go through diagnosticFacts for a heading with labelled facts and through recentHistory
 * for the earlier ones. Depots go through activeDepotsByName, whose result is what shownDepot
 * picks from. The last test ties the boundary wording to that of the depots list, so the two have
 * to change together.
 */
#include "screens/office/depots/geofence_diagnostics_presentation.h"
#include "screens/office/depots/office_depots_presentation.h"

#include <gtest/gtest.h>

namespace geofence_diagnostics_presentation_test {

namespace G = GeofenceDiagnosticsPresentation;
using platform::DateTime;

TEST(GeofenceDiagnosticsPresentation, FactsShowPresentFieldsInTheirOrder)
{
    GeofenceAttendanceDiagnostic full;
    full.recordedAt = DateTime::local(2026, 3, 4, 7, 5, 9, 250);
    full.shiftId = QStringLiteral("shift-1");
    full.depotId = QStringLiteral("depot-1");
    full.permissionState = QStringLiteral("backgroundAllowed");
    full.activeZoneCount = 2;
    full.registeredMonitorCount = 3;
    full.accuracyMetresRounded = 13;
    full.zoneMatchSummary = QStringLiteral("inside Yard");
    full.lastEventSummary = QStringLiteral("enter");
    full.lastRpcStatus = QStringLiteral("verified");
    full.lastRpcMessage = QStringLiteral("ok");
    full.lastError = QStringLiteral("timeout");
    full.configurationSummary = QStringLiteral("1 zone");
    // Copied from the full snapshot so that the two zeroed counts are the sole difference; a count
    // of zero is expected to drop its fact.
    GeofenceAttendanceDiagnostic zeroCounts = full;
    zeroCounts.activeZoneCount = 0;
    zeroCounts.registeredMonitorCount = 0;
    GeofenceAttendanceDiagnostic loneError;
    // The extra 125 microseconds lengthen the heading's fraction to six digits, .250125, where 250
    // ms alone gives .250.
    loneError.recordedAt = DateTime::local(2026, 3, 4, 7, 5, 9, 250, 125);
    loneError.lastError = QStringLiteral("Location timed out");

    // The loop binds to a data member of a temporary, which keeps the whole result alive until the
    // loop ends. A function returning a reference in its place would not.
    const auto labels = [](const GeofenceAttendanceDiagnostic &snapshot) {
        QStringList out;
        for (const GeofenceDiagnosticFact &fact : G::diagnosticFacts(snapshot).facts)
            out.append(fact.label);
        return out;
    };
    const QStringList all{
        "Shift ID",           "Depot ID",     "Permission", "Active zones",   "Registered monitors",
        "Accuracy (rounded)", "Zone match",   "Last event", "verify_arrival", "RPC message",
        "Safe error",         "Configuration"};
    EXPECT_EQ(labels(full), all);
    // Derived from the full list, so the ten labels left must also keep their order.
    QStringList withoutCounts = all;
    withoutCounts.removeAll(QStringLiteral("Active zones"));
    withoutCounts.removeAll(QStringLiteral("Registered monitors"));
    EXPECT_EQ(labels(zeroCounts), withoutCounts);
    // Index 5 counts in the order above; a fact added before the accuracy moves it.
    EXPECT_EQ(G::diagnosticFacts(full).facts.at(5).value, QStringLiteral("~13 m"));
    EXPECT_EQ(G::diagnosticFacts(full).heading, QStringLiteral("Recorded 2026-03-04 07:05:09.250"));

    const GeofenceDiagnosticFacts lone = G::diagnosticFacts(loneError);
    EXPECT_EQ(lone.heading, QStringLiteral("Recorded 2026-03-04 07:05:09.250125"));
    // Unset fields leave no placeholder behind: the one error, flagged as an alert, is the whole
    // list.
    const QList<GeofenceDiagnosticFact> expected{
        {QStringLiteral("Safe error"), QStringLiteral("Location timed out"), true}};
    EXPECT_EQ(lone.facts, expected);
    for (const GeofenceDiagnosticFact &fact : G::diagnosticFacts(full).facts)
        EXPECT_EQ(fact.alert, fact.label == QLatin1String("Safe error"))
            << fact.label.toStdString();
}

// Lists run newest first. Of seven snapshots the first is dropped, 2 to 6 are kept and 7 falls
// past the limit of five.
TEST(GeofenceDiagnosticsPresentation, HistoryLeavesOutTheNewestAndKeepsFive)
{
    const auto history = [](int size) {
        QList<GeofenceAttendanceDiagnostic> out;
        for (int index = 0; index < size; ++index) {
            GeofenceAttendanceDiagnostic snapshot;
            snapshot.shiftId = QString::number(index + 1);
            out.append(snapshot);
        }
        return out;
    };
    // Dereferences the shift ID unchecked, which holds because the builder above sets it on each
    // snapshot.
    const auto ids = [](const QList<GeofenceAttendanceDiagnostic> &list) {
        QStringList out;
        for (const auto &snapshot : list)
            out.append(*snapshot.shiftId);
        return out;
    };
    EXPECT_TRUE(G::recentHistory(history(0)).isEmpty());
    EXPECT_TRUE(G::recentHistory(history(1)).isEmpty());
    EXPECT_EQ(ids(G::recentHistory(history(7))), QStringList({"2", "3", "4", "5", "6"}));
}

TEST(GeofenceDiagnosticsPresentation, DepotsListActiveOnesUpperCaseFirstAndKeepTheChoice)
{
    const auto depot = [](const char *id, const char *name, bool active) {
        Depot d;
        d.id = QString::fromLatin1(id);
        d.name = QString::fromLatin1(name);
        d.active = active;
        return d;
    };
    // Names compare by character code, so "Z" sorts before "a". Inactive "Bravo" would come first
    // if it were not left out.
    const QList<Depot> listed
        = G::activeDepotsByName({depot("1", "alpha", true), depot("2", "Zulu", true),
                                 depot("3", "Bravo", false), depot("4", "bravo", true)});
    QStringList names;
    for (const Depot &d : listed)
        names.append(d.name);
    EXPECT_EQ(names, QStringList({"Zulu", "alpha", "bravo"}));
    EXPECT_EQ(G::shownDepot(listed, QStringLiteral("4"))->name, QStringLiteral("bravo"));
    // Depot 3 is inactive and so not in the list; a choice that is not listed falls back to the
    // first entry, as no choice does.
    EXPECT_EQ(G::shownDepot(listed, QStringLiteral("3"))->name, QStringLiteral("Zulu"));
    EXPECT_EQ(G::shownDepot(listed, std::nullopt)->name, QStringLiteral("Zulu"));
    EXPECT_FALSE(G::shownDepot({}, QStringLiteral("4")));
    EXPECT_EQ(G::problems(Company{}, std::nullopt, {}),
              QStringList{QStringLiteral("No active depots configured.")});

    Depot circle = depot("5", "Leeds", true);
    // Rounds to the nearest metre, 149.6 to 150; a radius of zero counts as no circle at all.
    circle.geofenceRadiusMetres = 149.6;
    EXPECT_EQ(G::legacyGeofenceLabel(circle), QStringLiteral("150 m radius"));
    circle.geofenceRadiusMetres = 0;
    EXPECT_EQ(G::legacyGeofenceLabel(circle), QStringLiteral("Not configured"));
}

TEST(GeofenceDiagnosticsPresentation, ADepotsOwnPerimeterIsNamedAsTheDepotsListNamesIt)
{
    // Andover in the demo: a drawn perimeter of its own and no circle. Diagnostics once called it
    // a 150 m radius (or nothing) while the depots list called it a custom perimeter.
    Depot perimeter;
    perimeter.id = QStringLiteral("6");
    perimeter.name = QStringLiteral("Andover");
    perimeter.geofenceType = DepotGeofenceType::polygon;
    // Set beside the polygon on purpose: the geofence type decides, so this must not read as a 150
    // m radius.
    perimeter.geofenceRadiusMetres = 150;
    perimeter.geofencePolygon
        = {{51.2060, -1.4595}, {51.2061, -1.4578}, {51.2047, -1.4576}, {51.2046, -1.4599}};
    // The first check keeps both screens in step, the second stops them from drifting together.
    EXPECT_EQ(G::legacyGeofenceLabel(perimeter),
              OfficeDepotsPresentation::geofenceLabel(perimeter));
    EXPECT_EQ(G::legacyGeofenceLabel(perimeter), QStringLiteral("Custom perimeter (4 points)"));
    perimeter.geofenceRadiusMetres = 0;
    EXPECT_EQ(G::legacyGeofenceLabel(perimeter), QStringLiteral("Custom perimeter (4 points)"));
}

} // namespace geofence_diagnostics_presentation_test
