/*
 * Checks fence geometry and zone matching with points given in metres from one fixed origin, so
 * expected distances can be read straight from the cases. The helpers build on each other: at()
 * makes coordinates, square() makes a ring from them, the depot builders wrap a circle or that
 * ring, and zoneNamed() derives zones from the circle depot. The polygon tests then go from
 * containment through validation to signed distance, monitoring envelope and centres. The later
 * tests cover how zones are sorted, filtered and matched, and when the depot's own fence stands in
 * for them. No state is shared, so the tests can run in any order.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

#include "sites/geofence_math.h"
#include "sites/polygon_geometry.h"
#include "sites/verification_zone_support.h"

namespace polygon_geometry_test {

namespace {

constexpr double kOriginLatitude = 51.5;
constexpr double kOriginLongitude = -0.12;
// Length of one degree along a meridian. It is built from the same earth radius as GeofenceMath,
// so metres turned into degrees here come back as the same metres when distances are computed from
// them.
constexpr double kMetresPerDegree = GeofenceMath::earthRadiusMetres * std::numbers::pi / 180.0;

// A position given in metres north and east of a fixed origin.
GeoCoordinate at(double northMetres, double eastMetres)
{
    // The latitude is worked out first because the length of a degree of longitude depends on it.
    // At 51.5 degrees the cosine is about 0.62, so 100 m east takes about 1.6 times as many
    // degrees as 100 m north.
    const double latitude = kOriginLatitude + northMetres / kMetresPerDegree;
    return {latitude,
            kOriginLongitude
                + eastMetres / (kMetresPerDegree * std::cos(latitude * std::numbers::pi / 180.0))};
}

// A 100 m square with its south-west corner at the origin.
QList<GeoCoordinate> square()
{
    // The corners run south-west, south-east, north-east, north-west. The first corner is not
    // repeated at the end: the edge back to it is implied.
    return {at(0, 0), at(0, 100), at(100, 100), at(100, 0)};
}

Depot circleDepot(double radius, double tolerance)
{
    Depot depot;
    depot.id = QStringLiteral("depot-1");
    depot.latitude = kOriginLatitude;
    depot.longitude = kOriginLongitude;
    depot.geofenceRadiusMetres = radius;
    depot.geofenceToleranceMetres = tolerance;
    return depot;
}

Depot polygonDepot(double tolerance)
{
    // The 150 m radius stays set although the fence is a polygon. A point 70.1 m south of the
    // square is still well within that circle, so a result of "outside" shows that the polygon
    // decides.
    Depot depot = circleDepot(150, tolerance);
    depot.geofenceType = DepotGeofenceType::polygon;
    depot.geofencePolygon = square();
    return depot;
}

DepotVerificationZone zoneNamed(const char *name, int sortOrder,
                                AttendanceBoundaryUse use = AttendanceBoundaryUse::both)
{
    // Each zone starts centred on the origin with a 150 m radius and 20 m tolerance, and the tests
    // then change just the fields they are about.
    DepotVerificationZone zone = DepotVerificationZone::fromDepotTemplate(
        circleDepot(150, 20), QString::fromUtf8(name), sortOrder);
    zone.attendanceUse = use;
    return zone;
}

TEST(PolygonGeometry, ContainmentAtTheBoundaryAndWithTheAccuracyAllowance)
{
    struct Case
    {
        const char *name;
        Depot depot;
        double accuracy;
        GeoCoordinate point;
        bool inside;
    };
    // The accuracy of the fix widens a fence by at most 50 m. For the polygon, tolerance 20 plus
    // min(80, 50) gives a reach of 70 m. For the circle the reach is 150 + 50 = 200 m; with the
    // tolerance added it would be 220 m and the 200.1 m case would flip. The -30 case sits at
    // 150.5 m, which would be inside if the sign of the accuracy were dropped.
    const Case cases[] = {
        {"0.4 m outside an edge snaps inside with no tolerance", polygonDepot(0), 0, at(-0.4, 50),
         true},
        {"0.6 m outside an edge is outside with no tolerance", polygonDepot(0), 0, at(-0.6, 50),
         false},
        {"well inside", polygonDepot(0), 0, at(50, 50), true},
        {"polygon: tolerance 20 plus at most 50 of an 80 m fix reaches 70 m", polygonDepot(20), 80,
         at(-69.9, 50), true},
        {"polygon: not 70.1 m", polygonDepot(20), 80, at(-70.1, 50), false},
        {"circle: radius 150 plus at most 50, the tolerance not added", circleDepot(150, 20), 80,
         at(199.9, 0), true},
        {"circle: not 200.1 m", circleDepot(150, 20), 80, at(200.1, 0), false},
        {"a negative accuracy adds nothing", circleDepot(150, 20), -30, at(150.5, 0), false},
        {"a circle edge with an exact fix", circleDepot(150, 20), 0, at(149.9, 0), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            GeofenceMath::isWithinDepot(c.depot, c.accuracy, c.point.latitude, c.point.longitude),
            c.inside);
    }
}

TEST(PolygonGeometry, FewerThanThreeVerticesContainNothing)
{
    const QList<GeoCoordinate> line{at(0, 0), at(0, 100)};
    // The point lies on the line between the two vertices, so distance cannot be the reason for
    // the refusal; the vertex count is.
    EXPECT_FALSE(PolygonGeometry::containsPoint(line, at(0, 50).latitude, at(0, 50).longitude, 5));
    EXPECT_FALSE(PolygonGeometry::containsPoint({}, kOriginLatitude, kOriginLongitude, 5));
}

TEST(PolygonGeometry, ValidationNamesTheFirstFailingCheck)
{
    using R = PolygonValidationResult;
    struct Case
    {
        const char *name;
        QList<GeoCoordinate> vertices;
        R expected;
    };
    // Several shapes fail more than one check, which fixes the order. The 1.5 m triangle covers
    // about 1 m², yet spacing is reported before area. In the closing edge case the last vertex is
    // 1 m from the first. In the doubling back case the edge from 60 to 30 m east lies on top of
    // the first edge. The last two triangles cover 10 × 4 / 2 = 20 m² and 10 × 6 / 2 = 30 m², so
    // the smallest accepted area lies between them. NaN needs its own case because every ordered
    // comparison with it is false.
    const Case cases[] = {
        {"a square", square(), R::valid},
        {"two points", {at(0, 0), at(0, 100)}, R::tooFewPoints},
        {"a latitude past the pole",
         {at(0, 0), at(0, 100), GeoCoordinate{90.0001, 0}},
         R::invalidCoordinates},
        {"a longitude that is not a number",
         {at(0, 0), at(0, 100), GeoCoordinate{51.5, std::numeric_limits<double>::quiet_NaN()}},
         R::invalidCoordinates},
        {"three points 1.5 m apart fail on spacing, not area",
         {at(0, 0), at(0, 1.5), at(1.3, 0.75)},
         R::pointsTooClose},
        {"the closing edge is checked too",
         {at(0, 0), at(0, 100), at(100, 100), at(1, 0)},
         R::pointsTooClose},
        {"a bow-tie", {at(0, 0), at(0, 100), at(100, 0), at(100, 100)}, R::selfIntersecting},
        {"an edge doubling back along another",
         {at(0, 0), at(0, 100), at(50, 100), at(0, 60), at(0, 30)},
         R::selfIntersecting},
        {"a triangle of about 20 m²", {at(0, 0), at(0, 10), at(4, 0)}, R::areaTooSmall},
        {"a triangle of about 30 m²", {at(0, 0), at(0, 10), at(6, 0)}, R::valid},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PolygonGeometry::validatePolygon(c.vertices), c.expected);
    }
    EXPECT_EQ(R::areaTooSmall.message,
              QStringLiteral("The perimeter area is too small. Add more boundary points."));
    EXPECT_EQ(R::selfIntersecting.message,
              QStringLiteral("The perimeter crosses itself. Adjust the boundary points."));
}

TEST(PolygonGeometry, FenceValidityOfZonesAndDepots)
{
    DepotVerificationZone circle = zoneNamed("Gate", 0);
    circle.geofenceRadiusMetres = 0;
    EXPECT_FALSE(PolygonGeometry::zoneHasValidGeofence(circle));
    // A tenth of a metre is enough for a fence to count as valid. The 25 m floor is a separate
    // rule, applied when a zone is validated for saving.
    circle.geofenceRadiusMetres = 0.1;
    EXPECT_TRUE(PolygonGeometry::zoneHasValidGeofence(circle));
    circle.latitude = 91;
    EXPECT_FALSE(PolygonGeometry::zoneHasValidGeofence(circle));

    Depot depot = polygonDepot(20);
    EXPECT_TRUE(PolygonGeometry::depotHasValidGeofence(depot));
    // The polygon itself is still sound, so the depot's own position of (0, 0) is what makes the
    // fence invalid, even for a depot that is not a circle.
    depot.latitude = 0;
    depot.longitude = 0;
    EXPECT_FALSE(PolygonGeometry::depotHasValidGeofence(depot)) << "centred exactly at (0, 0)";
}

TEST(PolygonGeometry, SignedDistanceIsNegativeInsideAPolygon)
{
    const Depot depot = polygonDepot(0);
    // This point is 10 m from the south edge and at least 50 m from the other three, so the
    // nearest edge gives -10.
    const GeoCoordinate inside = at(10, 50);
    const GeoCoordinate outside = at(-10, 50);
    EXPECT_NEAR(
        PolygonGeometry::signedDistanceToZoneMetres(depot, inside.latitude, inside.longitude), -10,
        0.01);
    EXPECT_NEAR(
        PolygonGeometry::signedDistanceToZoneMetres(depot, outside.latitude, outside.longitude), 10,
        0.01);
    // The distance is measured to the bare circle, 180 - 150 = 30 m. The 20 m tolerance is not
    // taken off.
    const GeoCoordinate beyondCircle = at(180, 0);
    EXPECT_NEAR(PolygonGeometry::signedDistanceToZoneMetres(
                    circleDepot(150, 20), beyondCircle.latitude, beyondCircle.longitude),
                30, 0.01);
}

TEST(PolygonGeometry, MonitoringEnvelopeClampsPolygonsButKeepsCircles)
{
    Depot small = polygonDepot(20);
    small.geofencePolygon = {at(-5, -5), at(-5, 5), at(5, 5), at(5, -5)}; // about 7 m corners
    // The corners plus the 20 m tolerance reach about 27 m, so the lower limit of 50 m applies.
    EXPECT_DOUBLE_EQ(PolygonGeometry::monitoringEnvelopeForDepot(small).radiusMetres, 50);

    const Depot square100 = polygonDepot(20);
    const GeofenceMonitoringEnvelope envelope
        = PolygonGeometry::monitoringEnvelopeForDepot(square100);
    const GeoCoordinate centre = PolygonGeometry::boundingBoxCenter(square100.geofencePolygon);
    // Exact equality holds because the envelope is centred on the bounding box, not on the depot's
    // position, which is the south-west corner of this square.
    EXPECT_EQ(envelope.latitude, centre.latitude);
    EXPECT_EQ(envelope.longitude, centre.longitude);
    // Half the diagonal of the square is about 70.7 m, and the tolerance brings it to about 90.7
    // m.
    EXPECT_NEAR(envelope.radiusMetres, 50 * std::sqrt(2.0) + 20, 0.05);

    Depot huge = polygonDepot(20);
    // Half the diagonal of this 30 km box is about 21 km, far above the upper limit of 10 km.
    huge.geofencePolygon = {at(0, 0), at(0, 30'000), at(30'000, 0)};
    EXPECT_DOUBLE_EQ(PolygonGeometry::monitoringEnvelopeForDepot(huge).radiusMetres, 10'000);

    // A 5 m circle keeps its radius: neither the 50 m lower limit nor the tolerance is applied to
    // it.
    const GeofenceMonitoringEnvelope circle
        = PolygonGeometry::monitoringEnvelopeForDepot(circleDepot(5, 20));
    EXPECT_EQ(circle, (GeofenceMonitoringEnvelope{kOriginLatitude, kOriginLongitude, 5}));
}

TEST(PolygonGeometry, CentresOfVertexLists)
{
    EXPECT_EQ(PolygonGeometry::centroidOf({}), (GeoCoordinate{0, 0}));
    EXPECT_EQ(PolygonGeometry::boundingBoxCenter({}), (GeoCoordinate{0, 0}));
    // The vertices are uneven so that the two centres differ. The means are 2 / 4 = 0.5 and 6 / 4
    // = 1.5, while the middle of the ranges 0 to 2 and 0 to 4 is (1, 2).
    const QList<GeoCoordinate> skewed{{0, 0}, {0, 4}, {2, 0}, {0, 2}};
    EXPECT_EQ(PolygonGeometry::centroidOf(skewed), (GeoCoordinate{0.5, 1.5}));
    EXPECT_EQ(PolygonGeometry::boundingBoxCenter(skewed), (GeoCoordinate{1, 2}));
}

TEST(VerificationZoneSupport, ActiveZonesBySortOrderThenNameIgnoringCase)
{
    DepotVerificationZone inactive = zoneNamed("Aardvark", 0);
    inactive.active = false;
    // "gamma" before "Out gate" is the pair that shows case is ignored, since a plain character
    // comparison puts capital letters first. "Alpha" before "beta" shows that the name breaks a
    // tie in sort order, as they are listed the other way round.
    const QList<DepotVerificationZone> zones{
        zoneNamed("beta", 1), zoneNamed("Alpha", 1), inactive, zoneNamed("gamma", 0),
        zoneNamed("Out gate", 0, AttendanceBoundaryUse::clockOut)};

    QStringList names;
    for (const DepotVerificationZone &zone : VerificationZoneSupport::activeZones(zones))
        names << zone.name;
    EXPECT_EQ(names, (QStringList{"gamma", "Out gate", "Alpha", "beta"}));

    names.clear();
    // Asking for clock-in drops the clock-out zone but keeps those whose use is both.
    for (const DepotVerificationZone &zone :
         VerificationZoneSupport::activeZones(zones, AttendanceBoundaryUse::clockIn))
        names << zone.name;
    EXPECT_EQ(names, (QStringList{"gamma", "Alpha", "beta"}));
}

TEST(VerificationZoneSupport, MatchingFallsBackToTheDepotOnlyWithoutActiveZones)
{
    const Depot depot = circleDepot(150, 20);
    const GeoCoordinate near = at(100, 0);
    const GeoCoordinate far = at(400, 0);

    const VerificationZoneMatch inside
        = VerificationZoneSupport::matchLocation(depot, {}, 10, near.latitude, near.longitude);
    EXPECT_TRUE(inside.matched);
    EXPECT_TRUE(inside.usedLegacyDepotFallback);
    EXPECT_FALSE(inside.zone.has_value());

    const VerificationZoneMatch outside
        = VerificationZoneSupport::matchLocation(depot, {}, 10, far.latitude, far.longitude);
    EXPECT_FALSE(outside.matched);
    // The fallback flag marks a match made through the depot, so it stays false on a miss even
    // though the distance was taken from the depot. That distance runs to the centre, 400 m, not
    // to the edge, 250 m away.
    EXPECT_FALSE(outside.usedLegacyDepotFallback);
    EXPECT_NEAR(outside.distanceMetres, 400, 0.01);

    // Inside the depot's circle, but its only active zone serves clock-in.
    const VerificationZoneMatch otherUse = VerificationZoneSupport::matchLocation(
        depot, {zoneNamed("In gate", 0, AttendanceBoundaryUse::clockIn)}, 10, near.latitude,
        near.longitude, AttendanceBoundaryUse::clockOut);
    EXPECT_FALSE(otherUse.matched);
    EXPECT_FALSE(otherUse.usedLegacyDepotFallback);
    // Zones are filtered by use before anything is measured, so no zone is left to be nearest and
    // the distance stays infinite.
    EXPECT_FALSE(otherUse.nearestZone.has_value());
    EXPECT_EQ(otherUse.distanceMetres, std::numeric_limits<double>::infinity());
}

TEST(VerificationZoneSupport, MatchingTakesTheFirstContainingZoneAndRemembersTheNearest)
{
    DepotVerificationZone invalid = zoneNamed("Broken", 0);
    invalid.geofenceRadiusMetres = 0;
    DepotVerificationZone yard = zoneNamed("Yard", 1);
    yard.geofenceRadiusMetres = 50;
    DepotVerificationZone gate = zoneNamed("Gate", 2);
    gate.latitude = at(300, 0).latitude;
    gate.geofenceRadiusMetres = 50;
    // The list is in reverse sort order on purpose, with the zero-radius zone first by sort order,
    // so the match must get past it to reach the others.
    const QList<DepotVerificationZone> zones{gate, yard, invalid};

    // The point is 20 m from the gate's centre, 30 m inside its 50 m circle. The reported distance
    // is that depth to the edge as a positive number.
    const GeoCoordinate atGate = at(280, 0);
    const VerificationZoneMatch matched = VerificationZoneSupport::matchLocation(
        circleDepot(150, 20), zones, 0, atGate.latitude, atGate.longitude);
    EXPECT_TRUE(matched.matched);
    ASSERT_TRUE(matched.zone.has_value());
    EXPECT_EQ(matched.zone->name, "Gate");
    EXPECT_EQ(matched.nearestZone->name, "Gate");
    EXPECT_NEAR(matched.distanceMetres, 30, 0.01);

    // The yard's edge is 120 - 50 = 70 m away and the gate's is 180 - 50 = 130 m away. The depot's
    // own 150 m circle does contain the point, but active zones rule out the fallback.
    const GeoCoordinate between = at(120, 0);
    const VerificationZoneMatch missed = VerificationZoneSupport::matchLocation(
        circleDepot(150, 20), zones, 0, between.latitude, between.longitude);
    EXPECT_FALSE(missed.matched);
    ASSERT_TRUE(missed.nearestZone.has_value());
    EXPECT_EQ(missed.nearestZone->name, "Yard");
    EXPECT_NEAR(missed.distanceMetres, 70, 0.01);
}

TEST(VerificationZoneSupport, MonitoringNeedsOneValidFence)
{
    Depot depot = circleDepot(150, 20);
    EXPECT_TRUE(VerificationZoneSupport::hasMonitoring(depot, {}));
    DepotVerificationZone broken = zoneNamed("Broken", 0);
    broken.geofenceRadiusMetres = 0;
    EXPECT_FALSE(VerificationZoneSupport::hasMonitoring(depot, {broken}))
        << "active zones replace the depot's own fence";
    EXPECT_TRUE(VerificationZoneSupport::hasMonitoring(depot, {broken, zoneNamed("Yard", 1)}));
    // With its one zone inactive the depot's own fence counts again, so it is moved to (0, 0) to
    // make that invalid as well.
    depot.latitude = 0;
    depot.longitude = 0;
    broken.active = false;
    EXPECT_FALSE(VerificationZoneSupport::hasMonitoring(depot, {broken}));
}

} // namespace

} // namespace polygon_geometry_test
