/*
 * Decides whether a perimeter can serve as a fence, whether a position lies in it, how far away it
 * is and which circle stands for it. The crossing test and the ray cast work on plain degrees,
 * while edge distances and areas first go through project to get metres. containsPoint asks the
 * boundary test before the ray cast, and the signed distance of a polygon takes its sign from
 * containsPoint. Edges find their second vertex by index modulo the count, which supplies the
 * closing edge.
 */
#include "sites/polygon_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "sites/geofence_math.h"

namespace {

constexpr double kToRadians = std::numbers::pi / 180.0;
// Compared with a cross product in square degrees, not with a distance.
constexpr double kOrientationEpsilon = 1e-12;

// A position in metres on a local plane; each position uses the cosine of its own latitude.
struct PlanePoint
{
    double x;
    double y;
};

// A degree of latitude has one length everywhere, but a degree of longitude shrinks with the
// cosine: at latitude 60 it is half as long as at the equator.
PlanePoint project(double latitude, double longitude)
{
    const double y = latitude * kToRadians * GeofenceMath::earthRadiusMetres;
    const double x = longitude * kToRadians * GeofenceMath::earthRadiusMetres
        * std::cos(latitude * kToRadians);
    return {x, y};
}

PlanePoint project(const GeoCoordinate &coordinate)
{
    return project(coordinate.latitude, coordinate.longitude);
}

bool inRange(double latitude, double longitude)
{
    // Written so that NaN is out of range.
    return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180;
}

// 0 collinear, 1 one turn, 2 the other; on degrees, latitude and longitude as given.
int orientation(const GeoCoordinate &p, const GeoCoordinate &q, const GeoCoordinate &r)
{
    // Cross product of pq and qr with longitude as x. From (0, 0) east to longitude 1, then north
    // to latitude 1, v is 1 * 1 - 0 * 0 = 1, so a left turn gives 1.
    const double v = (q.longitude - p.longitude) * (r.latitude - q.latitude)
        - (q.latitude - p.latitude) * (r.longitude - q.longitude);
    if (std::abs(v) < kOrientationEpsilon)
        return 0;
    return v > 0 ? 1 : 2;
}

// The point lies within the bounding box of segment ab, both ends included.
bool withinBox(const GeoCoordinate &a, const GeoCoordinate &b, const GeoCoordinate &point)
{
    return point.latitude >= std::min(a.latitude, b.latitude)
        && point.latitude <= std::max(a.latitude, b.latitude)
        && point.longitude >= std::min(a.longitude, b.longitude)
        && point.longitude <= std::max(a.longitude, b.longitude);
}

PolygonValidationResult invalid(const char *message)
{
    return {false, QString::fromUtf8(message)};
}

} // namespace

const PolygonValidationResult PolygonValidationResult::valid{true, std::nullopt};
const PolygonValidationResult PolygonValidationResult::tooFewPoints
    = invalid("Add at least 3 boundary points to create a perimeter.");
const PolygonValidationResult PolygonValidationResult::invalidCoordinates
    = invalid("One or more points have invalid coordinates.");
const PolygonValidationResult PolygonValidationResult::pointsTooClose
    = invalid("Remove points that are too close together.");
const PolygonValidationResult PolygonValidationResult::selfIntersecting
    = invalid("The perimeter crosses itself. Adjust the boundary points.");
const PolygonValidationResult PolygonValidationResult::areaTooSmall
    = invalid("The perimeter area is too small. Add more boundary points.");

PolygonValidationResult PolygonGeometry::validatePolygon(const QList<GeoCoordinate> &vertices)
{
    const qsizetype n = vertices.size();
    if (n < 3)
        return PolygonValidationResult::tooFewPoints;
    // Has to come before the spacing check: a NaN distance does not compare as under the minimum,
    // so a NaN coordinate would pass there.
    for (const GeoCoordinate &vertex : vertices) {
        if (!inRange(vertex.latitude, vertex.longitude))
            return PolygonValidationResult::invalidCoordinates;
    }
    // Only neighbours are compared, so vertices further apart in the list may lie closer than the
    // minimum. With 4 vertices the last pass compares index 3 with index 0.
    for (qsizetype i = 0; i < n; ++i) {
        const GeoCoordinate &a = vertices[i];
        const GeoCoordinate &b = vertices[(i + 1) % n];
        if (GeofenceMath::distanceMetres(a.latitude, a.longitude, b.latitude, b.longitude)
            < minimumVertexSpacingMetres)
            return PolygonValidationResult::pointsTooClose;
    }
    if (_isSelfIntersecting(vertices))
        return PolygonValidationResult::selfIntersecting;
    if (_approximateAreaSquareMetres(vertices) < minimumAreaSquareMetres)
        return PolygonValidationResult::areaTooSmall;
    return PolygonValidationResult::valid;
}

bool PolygonGeometry::containsPoint(const QList<GeoCoordinate> &vertices, double latitude,
                                    double longitude, double toleranceMetres)
{
    if (vertices.size() < 3)
        return false;
    // The boundary test takes the larger of the tolerance and the snap, so it also answers
    // "within the tolerance of an edge".
    if (_isOnBoundary(vertices, latitude, longitude, toleranceMetres))
        return true;
    // For a point exactly on an edge the ray cast can answer either way, depending on the side,
    // which is why the boundary was settled first.
    return _rayCastContains(vertices, latitude, longitude);
}

double PolygonGeometry::signedDistanceToZoneMetres(const GeofenceShape &fence, double latitude,
                                                   double longitude)
{
    if (fence.isPolygon()) {
        // A tolerance of 0 still leaves the half-metre snap in containsPoint: a position 0.3 m
        // outside an edge gives -0.3, one 0.6 m outside gives 0.6.
        const double distance = _distanceToNearestEdgeMetres(fence.polygon, latitude, longitude);
        return containsPoint(fence.polygon, latitude, longitude, 0) ? -distance : distance;
    }
    // With a radius of 100 m, a position 70 m from the centre gives -30 and one 130 m away gives
    // 30.
    return GeofenceMath::distanceMetres(fence.latitude, fence.longitude, latitude, longitude)
        - fence.radiusMetres;
}

bool PolygonGeometry::zoneHasValidGeofence(const DepotVerificationZone &zone)
{
    return _fenceIsValid(zone);
}

bool PolygonGeometry::depotHasValidGeofence(const Depot &depot)
{
    // This applies to polygon depots too: the centre is tested before the polygon is looked at.
    if (depot.latitude == 0 && depot.longitude == 0)
        return false;
    return _fenceIsValid(depot);
}

GeofenceMonitoringEnvelope PolygonGeometry::monitoringEnvelopeForDepot(const GeofenceShape &fence)
{
    if (!fence.isPolygon())
        return {fence.latitude, fence.longitude, fence.radiusMetres};
    const GeoCoordinate centre = boundingBoxCenter(fence.polygon);
    // Vertices are enough to measure, as a circle that holds both ends of an edge holds the edge
    // between them.
    double farthest = 0;
    for (const GeoCoordinate &vertex : fence.polygon) {
        farthest = std::max(farthest,
                            GeofenceMath::distanceMetres(centre.latitude, centre.longitude,
                                                         vertex.latitude, vertex.longitude));
    }
    // A farthest vertex at 30 m with a tolerance of 10 m makes 40, raised to 50; one at 120 m
    // makes 130 and stays.
    const double radius = std::clamp(farthest + fence.toleranceMetres, minimumEnvelopeRadiusMetres,
                                     maximumEnvelopeRadiusMetres);
    return {centre.latitude, centre.longitude, radius};
}

GeoCoordinate PolygonGeometry::boundingBoxCenter(const QList<GeoCoordinate> &vertices)
{
    if (vertices.isEmpty())
        return {0, 0};
    // The ranges start from a real vertex; starting from 0 would stretch the box to the equator
    // and the prime meridian.
    double minLatitude = vertices.first().latitude;
    double maxLatitude = minLatitude;
    double minLongitude = vertices.first().longitude;
    double maxLongitude = minLongitude;
    for (const GeoCoordinate &vertex : vertices) {
        minLatitude = std::min(minLatitude, vertex.latitude);
        maxLatitude = std::max(maxLatitude, vertex.latitude);
        minLongitude = std::min(minLongitude, vertex.longitude);
        maxLongitude = std::max(maxLongitude, vertex.longitude);
    }
    return {(minLatitude + maxLatitude) / 2, (minLongitude + maxLongitude) / 2};
}

GeoCoordinate PolygonGeometry::centroidOf(const QList<GeoCoordinate> &vertices)
{
    if (vertices.isEmpty())
        return {0, 0};
    double latitudes = 0;
    double longitudes = 0;
    for (const GeoCoordinate &vertex : vertices) {
        // A mean of the vertices, not of the area, so a side with more points pulls it closer.
        // Latitudes 50, 50, 50 and 54 average 51, where boundingBoxCenter gives 52.
        latitudes += vertex.latitude;
        longitudes += vertex.longitude;
    }
    const auto count = static_cast<double>(vertices.size());
    return {latitudes / count, longitudes / count};
}

bool PolygonGeometry::_rayCastContains(const QList<GeoCoordinate> &vertices, double latitude,
                                       double longitude)
{
    bool inside = false;
    const qsizetype n = vertices.size();
    // j trails i by one and starts at the last vertex, so the first pass tests the closing edge.
    for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
        const GeoCoordinate &vi = vertices[i];
        const GeoCoordinate &vj = vertices[j];
        // Only edges with ends on different sides of the latitude count. An end exactly on it
        // counts as below, so a ray through a shared vertex is not counted once too often, and a
        // level edge is skipped, which keeps the division below from dividing by zero.
        if ((vi.latitude > latitude) != (vj.latitude > latitude)) {
            // The longitude at which the edge meets the point's latitude. Only edges to the east
            // flip the answer: in a square from 0 to 10 both ways, the point (5, 5) has the edge
            // at 10 to its east and the one at 0 to its west, so one flip leaves it inside.
            const double crossing = (vj.longitude - vi.longitude) * (latitude - vi.latitude)
                    / (vj.latitude - vi.latitude)
                + vi.longitude;
            if (longitude < crossing)
                inside = !inside;
        }
    }
    return inside;
}

double PolygonGeometry::_distanceToNearestEdgeMetres(const QList<GeoCoordinate> &vertices,
                                                     double latitude, double longitude)
{
    // Stays infinite when there are no vertices, so no finite tolerance then counts as on the
    // boundary.
    double nearest = std::numeric_limits<double>::infinity();
    const qsizetype n = vertices.size();
    for (qsizetype i = 0; i < n; ++i) {
        nearest = std::min(
            nearest,
            _distanceToSegmentMetres(vertices[i], vertices[(i + 1) % n], latitude, longitude));
    }
    return nearest;
}

double PolygonGeometry::_distanceToSegmentMetres(const GeoCoordinate &a, const GeoCoordinate &b,
                                                 double latitude, double longitude)
{
    const PlanePoint pa = project(a);
    const PlanePoint pb = project(b);
    const PlanePoint p = project(latitude, longitude);
    const double dx = pb.x - pa.x;
    const double dy = pb.y - pa.y;
    const double lengthSquared = dx * dx + dy * dy;
    // Both ends are the same point; dividing by the length would give no usable t.
    if (lengthSquared == 0)
        return std::hypot(p.x - pa.x, p.y - pa.y);
    // The share of the way from a to b nearest the point, held to the segment itself. On a segment
    // from (0, 0) to (10, 0), the point (14, 3) gives 1.4, clamped to 1, so the distance is
    // measured from the end b: 5.
    const double t = std::clamp(((p.x - pa.x) * dx + (p.y - pa.y) * dy) / lengthSquared, 0.0, 1.0);
    return std::hypot(p.x - (pa.x + t * dx), p.y - (pa.y + t * dy));
}

bool PolygonGeometry::_isOnBoundary(const QList<GeoCoordinate> &vertices, double latitude,
                                    double longitude, double toleranceMetres)
{
    return _distanceToNearestEdgeMetres(vertices, latitude, longitude)
        <= std::max(toleranceMetres, boundarySnapMetres);
}

bool PolygonGeometry::_isSelfIntersecting(const QList<GeoCoordinate> &vertices)
{
    // Compares edges pair by pair, so the work grows with the square of the count. Four vertices
    // leave two pairs, 0 with 2 and 1 with 3; a triangle leaves none and so never crosses itself.
    const qsizetype n = vertices.size();
    for (qsizetype i = 0; i < n; ++i) {
        for (qsizetype j = i + 1; j < n; ++j) {
            // Edges that share a vertex always touch; they are never tested.
            if (j == (i + 1) % n || (j + 1) % n == i)
                continue;
            if (_segmentsIntersect(vertices[i], vertices[(i + 1) % n], vertices[j],
                                   vertices[(j + 1) % n]))
                return true;
        }
    }
    return false;
}

bool PolygonGeometry::_segmentsIntersect(const GeoCoordinate &p1, const GeoCoordinate &q1,
                                         const GeoCoordinate &p2, const GeoCoordinate &q2)
{
    const int o1 = orientation(p1, q1, p2);
    const int o2 = orientation(p1, q1, q2);
    const int o3 = orientation(p2, q2, p1);
    const int o4 = orientation(p2, q2, q1);
    // Each segment has its ends on different sides of the other's line, so they cross. A 0 differs
    // from 1 and 2, so an end resting on the other segment counts too.
    if (o1 != o2 && o3 != o4)
        return true;
    // Segments on one line give four zeros and pass the test above unnoticed; they meet only where
    // an end of one falls in the box of the other.
    return (o1 == 0 && withinBox(p1, q1, p2)) || (o2 == 0 && withinBox(p1, q1, q2))
        || (o3 == 0 && withinBox(p2, q2, p1)) || (o4 == 0 && withinBox(p2, q2, q1));
}

double PolygonGeometry::_approximateAreaSquareMetres(const QList<GeoCoordinate> &vertices)
{
    const qsizetype n = vertices.size();
    if (n < 3)
        return 0;
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const PlanePoint a = project(vertices[i]);
        const PlanePoint b = project(vertices[(i + 1) % n]);
        // Shoelace sum, twice the area with a sign set by the drawing direction, which the
        // absolute value drops. A 10 m square gives 200, so 100 square metres.
        sum += a.x * b.y - b.x * a.y;
    }
    return std::max(0.0, std::abs(sum) / 2);
}

bool PolygonGeometry::_fenceIsValid(const GeofenceShape &fence)
{
    // For a polygon only the vertices are judged; its stored centre and radius play no part here.
    if (fence.isPolygon())
        return validatePolygon(fence.polygon).isValid;
    return inRange(fence.latitude, fence.longitude) && fence.radiusMetres > 0;
}
