#pragma once

#include <QList>

#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "sites/geo_coordinate.h"

// The six values of a fence that the geometry reads. A depot (its own fence) and a
// verification zone both convert to one implicitly, so every fence operation takes either.
struct GeofenceShape
{
    double latitude = 0;
    double longitude = 0;
    DepotGeofenceType type = DepotGeofenceType::radius;
    double radiusMetres = 0;
    QList<GeoCoordinate> polygon;
    double toleranceMetres = 0;

    GeofenceShape() = default;
    GeofenceShape(const Depot &depot)
        : latitude(depot.latitude)
        , longitude(depot.longitude)
        , type(depot.geofenceType)
        , radiusMetres(depot.geofenceRadiusMetres)
        , polygon(depot.geofencePolygon)
        , toleranceMetres(depot.geofenceToleranceMetres)
    { }
    GeofenceShape(const DepotVerificationZone &zone)
        : latitude(zone.latitude)
        , longitude(zone.longitude)
        , type(zone.geofenceType)
        , radiusMetres(zone.geofenceRadiusMetres)
        , polygon(zone.geofencePolygon)
        , toleranceMetres(zone.geofenceToleranceMetres)
    { }

    bool isPolygon() const { return type == DepotGeofenceType::polygon; }
};
