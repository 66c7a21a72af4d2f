#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "sites/geo_coordinate.h"
#include "sites/geofence_shape.h"

// Whether a drawn perimeter can serve as a fence, and why not.
struct PolygonValidationResult
{
    bool isValid = true;
    std::optional<QString> message; // none when valid

    static const PolygonValidationResult valid;
    static const PolygonValidationResult tooFewPoints;
    static const PolygonValidationResult invalidCoordinates;
    static const PolygonValidationResult pointsTooClose;
    static const PolygonValidationResult selfIntersecting;
    static const PolygonValidationResult areaTooSmall;

    bool operator==(const PolygonValidationResult &) const = default;
};

// The circle registered with the platform's region monitoring for one fence.
struct GeofenceMonitoringEnvelope
{
    double latitude = 0;
    double longitude = 0;
    double radiusMetres = 0;

    bool operator==(const GeofenceMonitoringEnvelope &) const = default;
};

// Polygon fences: containment with a boundary snap and a tolerance, validation of what office
// staff draw, distances to a fence and the monitoring circle. A polygon is closed implicitly
// (the last vertex joins the first). Pure; nothing here throws, degenerate input gives a
// defined value.
class PolygonGeometry
{
public:
    PolygonGeometry() = delete;

    // A point this close to an edge is on the boundary, whatever the tolerance.
    static constexpr double boundarySnapMetres = 0.5;
    static constexpr double minimumVertexSpacingMetres = 2.0;
    static constexpr double minimumAreaSquareMetres = 25.0;
    static constexpr double minimumEnvelopeRadiusMetres = 50.0;
    static constexpr double maximumEnvelopeRadiusMetres = 10'000.0;

    // The first failing check decides: fewer than 3 vertices, a coordinate out of range,
    // neighbouring vertices (the closing pair included) under 2 m apart, a crossing, an area
    // under 25 m².
    static PolygonValidationResult validatePolygon(const QList<GeoCoordinate> &vertices);
    // Never for fewer than 3 vertices; on the boundary (within the larger of the tolerance and
    // half a metre of an edge) counts as inside.
    static bool containsPoint(const QList<GeoCoordinate> &vertices, double latitude,
                              double longitude, double toleranceMetres);
    // A polygon: the distance to the nearest edge, negative inside; a circle: the distance from
    // the centre minus the radius.
    static double signedDistanceToZoneMetres(const GeofenceShape &fence, double latitude,
                                             double longitude);
    // A polygon zone whose vertices validate, or a circle with an in-range centre and a radius
    // above 0.
    static bool zoneHasValidGeofence(const DepotVerificationZone &zone);
    // As for a zone, except that a depot centred exactly at (0, 0) has no valid fence.
    static bool depotHasValidGeofence(const Depot &depot);
    // A circle as stored (not clamped, no tolerance); a polygon as the circle around its
    // bounding-box centre through its farthest vertex plus the tolerance, clamped to
    // 50..10000 m.
    static GeofenceMonitoringEnvelope monitoringEnvelopeForDepot(const GeofenceShape &fence);
    // Midpoint of the latitude and longitude ranges; (0, 0) for no vertices.
    static GeoCoordinate boundingBoxCenter(const QList<GeoCoordinate> &vertices);
    // Mean latitude and longitude; (0, 0) for no vertices.
    static GeoCoordinate centroidOf(const QList<GeoCoordinate> &vertices);

private:
    static bool _rayCastContains(const QList<GeoCoordinate> &vertices, double latitude,
                                 double longitude);
    static double _distanceToNearestEdgeMetres(const QList<GeoCoordinate> &vertices,
                                               double latitude, double longitude);
    static double _distanceToSegmentMetres(const GeoCoordinate &a, const GeoCoordinate &b,
                                           double latitude, double longitude);
    static bool _isOnBoundary(const QList<GeoCoordinate> &vertices, double latitude,
                              double longitude, double toleranceMetres);
    static bool _isSelfIntersecting(const QList<GeoCoordinate> &vertices);
    static bool _segmentsIntersect(const GeoCoordinate &p1, const GeoCoordinate &q1,
                                   const GeoCoordinate &p2, const GeoCoordinate &q2);
    static double _approximateAreaSquareMetres(const QList<GeoCoordinate> &vertices);
    static bool _fenceIsValid(const GeofenceShape &fence);
};
