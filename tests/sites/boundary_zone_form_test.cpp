/*
 * Boundary forms hold their numbers as typed text, and these tests check how BoundaryZoneRules
 * turns them into stored zones, refusals, a status line and back into forms. The table tests give
 * each row a fresh copy of zoneFormCircle(), apply one edit to it and pass it to the rules, so
 * rows can't affect each other. A save answers with an outcome that holds either a refusal text or
 * a zone. Verification zones and clock-out zones are tested apart because their radius limits and
 * refusal texts differ.
 */
#include "sites/boundary_zone_form.h"

#include <gtest/gtest.h>

#include "sites/polygon_geometry.h"

namespace boundary_zone_form_test {

QList<GeoCoordinate> zoneFormSquare()
{
    // The corners run in order round the edge, so neighbours in the list form the sides and the
    // shape doesn't cross itself. Other tests depend on this order when they cut the list short or
    // shuffle it.
    return {{50.7980, -1.0910}, {50.7983, -1.0910}, {50.7983, -1.0906}, {50.7980, -1.0906}};
}

BoundaryZoneForm zoneFormCircle()
{
    // The spaces round the name and latitude are deliberate, since saves are expected to yield
    // "Stand 1" and 50.798. Radius, tolerance and boundary type stay at the form's own defaults,
    // which the rows expecting a circle of 150 rely on.
    BoundaryZoneForm form;
    form.name = QStringLiteral("  Stand 1  ");
    form.latitude = QStringLiteral(" 50.798000 ");
    form.longitude = QStringLiteral("-1.091000");
    return form;
}

TEST(BoundaryZoneRules, VerificationZoneSavesRefuseOrBuildAsTheEditorStoresThem)
{
    struct Case
    {
        const char *name;
        // A plain function pointer accepts only lambdas without captures, so an edit can depend on
        // nothing but the form it is given.
        void (*edit)(BoundaryZoneForm &);
        // An empty refusal marks a row that must save. Radius and tolerance are compared only for
        // those rows, so the zeros in refused rows are fillers.
        QString refusal;
        double radius;
        double tolerance;
    };
    const Case cases[] = {
        {"a name of only spaces", [](BoundaryZoneForm &f) { f.name = QStringLiteral("   "); },
         QStringLiteral("Enter a zone name."), 0, 0},
        {"no centre", [](BoundaryZoneForm &f) { f.latitude.clear(); },
         QStringLiteral("Set a centre location for this zone."), 0, 0},
        {"radius 20", [](BoundaryZoneForm &f) { f.radius = QStringLiteral("20"); },
         QStringLiteral("Radius must be between 25 and 5000 metres."), 0, 0},
        {"a circle's tolerance 35 is saved as 20",
         [](BoundaryZoneForm &f) { f.tolerance = QStringLiteral("35"); }, QString(), 150, 20},
        {"a blank radius is 150", [](BoundaryZoneForm &f) { f.radius = QStringLiteral(" "); },
         QString(), 150, 20},
        {"a two-point shape",
         [](BoundaryZoneForm &f) {
             // Two corners are one short of the three a perimeter needs, so the save must be
             // refused even though the form still has a valid centre.
             f.geofenceType = DepotGeofenceType::polygon;
             f.vertices = zoneFormSquare().mid(0, 2);
         },
         QStringLiteral("Add at least 3 boundary points to create a perimeter."), 0, 0},
        {"a shape with a blank tolerance",
         [](BoundaryZoneForm &f) {
             f.geofenceType = DepotGeofenceType::polygon;
             f.vertices = zoneFormSquare();
             f.tolerance.clear();
             // The typed 900 is a circle's radius. The row expects 150, which shows that a shape
             // doesn't take over what was left in the radius box, while the cleared tolerance
             // falls back to 20.
             f.radius = QStringLiteral("900");
         },
         QString(), 150, 20},
        {"a shape keeps a typed tolerance",
         [](BoundaryZoneForm &f) {
             f.geofenceType = DepotGeofenceType::polygon;
             f.vertices = zoneFormSquare();
             // A shape keeps even a negative tolerance as typed, whereas the circle row above
             // turns 35 into 20.
             f.tolerance = QStringLiteral("-4");
         },
         QString(), 150, -4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BoundaryZoneForm form = zoneFormCircle();
        c.edit(form);
        // Passing no zone to edit makes this a new zone, which is why an empty id and sort order 0
        // are expected further down.
        const BoundaryZoneOutcome<DepotVerificationZone> outcome
            = BoundaryZoneRules::verificationZone(form, AttendanceBoundaryUse::clockIn,
                                                  std::nullopt, QStringLiteral("c1"),
                                                  QStringLiteral("d1"));
        EXPECT_EQ(outcome.refusal, c.refusal);
        // Refused rows end here, because their outcome must hold no zone and the checks below read
        // one.
        if (!c.refusal.isEmpty()) {
            EXPECT_FALSE(outcome.zone);
            continue;
        }
        // A fatal assertion is needed before the optional is dereferenced. It leaves the whole
        // test, so later rows don't run after such a failure.
        ASSERT_TRUE(outcome.zone);
        EXPECT_EQ(outcome.zone->name, QStringLiteral("Stand 1"));
        EXPECT_EQ(outcome.zone->geofenceRadiusMetres, c.radius);
        EXPECT_EQ(outcome.zone->geofenceToleranceMetres, c.tolerance);
        EXPECT_EQ(outcome.zone->companyId, QStringLiteral("c1"));
        EXPECT_EQ(outcome.zone->depotId, QStringLiteral("d1"));
        EXPECT_TRUE(outcome.zone->id.isEmpty());
        EXPECT_EQ(outcome.zone->sortOrder, 0);
        if (form.geofenceType == DepotGeofenceType::polygon) {
            // The form still carries the typed centre 50.798, -1.091 when its type is a shape.
            // Comparing with the centroid of the corners proves that the typed centre is replaced.
            const GeoCoordinate centroid = PolygonGeometry::centroidOf(zoneFormSquare());
            EXPECT_DOUBLE_EQ(outcome.zone->latitude, centroid.latitude);
            EXPECT_DOUBLE_EQ(outcome.zone->longitude, centroid.longitude);
            EXPECT_EQ(outcome.zone->geofencePolygon, zoneFormSquare());
        } else {
            EXPECT_DOUBLE_EQ(outcome.zone->latitude, 50.798);
            EXPECT_TRUE(outcome.zone->geofencePolygon.isEmpty());
        }
    }
}

TEST(BoundaryZoneRules, AnEditedVerificationZoneKeepsItsIdAndOrderButBecomesGpsOnly)
{
    DepotVerificationZone editing;
    editing.id = QStringLiteral("z9");
    editing.sortOrder = 4;
    // The mode, both flags and the "ble" capability all differ from the GPS-only result expected
    // below, so copying any of them over from the edited zone would fail the test. The id and sort
    // order are the values that must survive.
    editing.verificationMode = DepotVerificationMode::geofenceOrBluetooth;
    editing.bluetoothVerificationEnabled = true;
    editing.depotDeviceVerificationEnabled = true;
    editing.verificationCapabilities = {QStringLiteral("gps"), QStringLiteral("ble")};
    BoundaryZoneForm form = zoneFormCircle();
    // The switch is turned off in the form, and the saved zone must follow it.
    form.active = false;
    const BoundaryZoneOutcome<DepotVerificationZone> outcome = BoundaryZoneRules::verificationZone(
        form, AttendanceBoundaryUse::clockOut, editing, QStringLiteral("c1"), QStringLiteral("d1"));
    ASSERT_TRUE(outcome.zone);
    EXPECT_EQ(outcome.zone->id, QStringLiteral("z9"));
    EXPECT_EQ(outcome.zone->sortOrder, 4);
    EXPECT_EQ(outcome.zone->verificationMode, DepotVerificationMode::geofenceOnly);
    EXPECT_FALSE(outcome.zone->bluetoothVerificationEnabled);
    EXPECT_FALSE(outcome.zone->depotDeviceVerificationEnabled);
    EXPECT_EQ(outcome.zone->verificationCapabilities, QStringList{QStringLiteral("gps")});
    EXPECT_EQ(outcome.zone->attendanceUse, AttendanceBoundaryUse::clockOut);
    EXPECT_FALSE(outcome.zone->active);
}

TEST(BoundaryZoneRules, ClockOutZoneSavesKeepAnyRadiusAndAskForACentre)
{
    struct Case
    {
        const char *name;
        void (*edit)(BoundaryZoneForm &);
        QString refusal;
        double radius;
        double tolerance;
    };
    // Clock-out zones have no lower limit at 25 metres: a radius of 10 is kept here, while a
    // verification zone refuses 20. The circle tolerance is still replaced by 20.
    const Case cases[] = {
        {"radius 10 is kept", [](BoundaryZoneForm &f) { f.radius = QStringLiteral("10"); },
         QString(), 10, 20},
        {"a blank radius is 150 and tolerance 40 is still 20",
         [](BoundaryZoneForm &f) {
             f.radius.clear();
             f.tolerance = QStringLiteral("40");
         },
         QString(), 150, 20},
        {"no centre", [](BoundaryZoneForm &f) { f.longitude = QStringLiteral("east"); },
         QStringLiteral("Set a centre for this zone."), 0, 0},
        {"no name", [](BoundaryZoneForm &f) { f.name.clear(); },
         QStringLiteral("Enter a zone name."), 0, 0},
        {"a crossing shape",
         [](BoundaryZoneForm &f) {
             const QList<GeoCoordinate> s = zoneFormSquare();
             f.geofenceType = DepotGeofenceType::polygon;
             // Swapping the middle corners makes the path run along one diagonal, back along a
             // side and then along the other diagonal. The two diagonals cross, although the four
             // points are the same as in the valid square.
             f.vertices = {s[0], s[2], s[1], s[3]};
         },
         QStringLiteral("The perimeter crosses itself. Adjust the boundary points."), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BoundaryZoneForm form = zoneFormCircle();
        c.edit(form);
        const BoundaryZoneOutcome<JobClockOutZone> outcome
            = BoundaryZoneRules::clockOutZone(form, QStringLiteral("j1"), QStringLiteral("c1"));
        EXPECT_EQ(outcome.refusal, c.refusal);
        if (!c.refusal.isEmpty())
            continue;
        ASSERT_TRUE(outcome.zone);
        // The id handed in as the first argument becomes the id of the zone.
        EXPECT_EQ(outcome.zone->id, QStringLiteral("j1"));
        EXPECT_EQ(outcome.zone->geofenceRadiusMetres, c.radius);
        EXPECT_EQ(outcome.zone->geofenceToleranceMetres, c.tolerance);
    }
}

TEST(BoundaryZoneRules, TheStatusRowFollowsTheBoundaryType)
{
    struct Case
    {
        const char *name;
        void (*edit)(BoundaryZoneForm &);
        bool configured;
        // The summary is checked beside the configured flag because the two must agree: a size or
        // point count when the boundary is complete, a prompt when it isn't. A radius of 149.6 is
        // shown rounded as 150.
        QString summary;
    };
    const Case cases[] = {
        {"a circle", [](BoundaryZoneForm &) {}, true, QStringLiteral("Circle · 150 m")},
        {"a circle of 149.6", [](BoundaryZoneForm &f) { f.radius = QStringLiteral("149.6"); }, true,
         QStringLiteral("Circle · 150 m")},
        {"a blank radius without a centre",
         [](BoundaryZoneForm &f) {
             f.radius.clear();
             f.latitude.clear();
         },
         false, QStringLiteral("Set a centre on the map.")},
        {"a shape of 2",
         [](BoundaryZoneForm &f) {
             f.geofenceType = DepotGeofenceType::polygon;
             f.vertices = zoneFormSquare().mid(0, 2);
         },
         false, QStringLiteral("Draw the zone boundary on the map.")},
        {"a shape of 4",
         [](BoundaryZoneForm &f) {
             f.geofenceType = DepotGeofenceType::polygon;
             f.vertices = zoneFormSquare();
         },
         true, QStringLiteral("Custom shape (4 points)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BoundaryZoneForm form = zoneFormCircle();
        c.edit(form);
        EXPECT_EQ(BoundaryZoneRules::locationConfigured(form), c.configured);
        // The prompt passed in is the text expected for an unfinished shape. A circle without a
        // centre gets a sentence of its own instead.
        EXPECT_EQ(BoundaryZoneRules::locationSummary(
                      form, QStringLiteral("Draw the zone boundary on the map.")),
                  c.summary);
    }
}

TEST(BoundaryZoneRules, FormsStartFromTheTemplateOrTheDefaults)
{
    // The empty optional is written with its type so that the call asks for a verification zone
    // form. With nothing to copy, the coordinates stay empty rather than becoming "0.000000".
    const BoundaryZoneForm blank
        = BoundaryZoneRules::formFor(std::optional<DepotVerificationZone>{});
    EXPECT_TRUE(blank.latitude.isEmpty());
    EXPECT_EQ(blank.radius, QStringLiteral("150"));
    EXPECT_EQ(blank.tolerance, QStringLiteral("20"));
    EXPECT_EQ(blank.geofenceType, DepotGeofenceType::radius);

    JobClockOutZone zone;
    zone.name = QStringLiteral("Quarry Lane");
    zone.latitude = 53.8;
    zone.longitude = -1.55;
    // Both metre values have fractions to show the rounding to whole metres: 149.6 becomes "150"
    // and 12.4 becomes "12". Coordinates keep six decimals.
    zone.geofenceRadiusMetres = 149.6;
    zone.geofenceToleranceMetres = 12.4;
    // The second argument is a suggested name, used only when there is no zone to copy from, as
    // the last check shows with "Tipper".
    const BoundaryZoneForm edited = BoundaryZoneRules::formFor(zone, QStringLiteral("ignored"));
    EXPECT_EQ(edited.name, QStringLiteral("Quarry Lane"));
    EXPECT_EQ(edited.latitude, QStringLiteral("53.800000"));
    EXPECT_EQ(edited.longitude, QStringLiteral("-1.550000"));
    EXPECT_EQ(edited.radius, QStringLiteral("150"));
    EXPECT_EQ(edited.tolerance, QStringLiteral("12"));
    EXPECT_EQ(BoundaryZoneRules::formFor(std::nullopt, QStringLiteral("Tipper")).name,
              QStringLiteral("Tipper"));
}

} // namespace boundary_zone_form_test
