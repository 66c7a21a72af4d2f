/*
 * Measures distances on a spherical earth and decides whether a position lies in a fence. The
 * accuracy of the fix is first clamped to an allowance, which then widens either the polygon's
 * tolerance or the circle's radius.
 */
#include "sites/geofence_math.h"

#include <cmath>
#include <numbers>

#include "sites/polygon_geometry.h"

double GeofenceMath::distanceMetres(double latitude1, double longitude1, double latitude2,
                                    double longitude2)
{
    constexpr double toRadians = std::numbers::pi / 180.0;
    const double phi1 = latitude1 * toRadians;
    const double phi2 = latitude2 * toRadians;
    const double halfDeltaPhi = (latitude2 - latitude1) * toRadians / 2;
    const double halfDeltaLambda = (longitude2 - longitude1) * toRadians / 2;
    const double h = std::sin(halfDeltaPhi) * std::sin(halfDeltaPhi)
        + std::cos(phi1) * std::cos(phi2) * std::sin(halfDeltaLambda) * std::sin(halfDeltaLambda);
    // atan2 of the two roots stays accurate for very short and near-antipodal distances, where a
    // plain arc cosine or arc sine loses digits.
    return 2 * std::atan2(std::sqrt(h), std::sqrt(1 - h)) * earthRadiusMetres;
}

double GeofenceMath::accuracyAllowance(double accuracyMetres)
{
    // Negated so that NaN, which fails the comparison, also gives 0.
    if (!(accuracyMetres > 0))
        return 0;
    return std::min(accuracyMetres, maxAccuracyAllowanceMetres);
}

bool GeofenceMath::isWithinDepot(const Depot &depot, double accuracyMetres, double latitude,
                                 double longitude)
{
    return isWithinFence(depot, accuracyMetres, latitude, longitude);
}

bool GeofenceMath::isWithinFence(const GeofenceShape &fence, double accuracyMetres, double latitude,
                                 double longitude)
{
    const double allowance = accuracyAllowance(accuracyMetres);
    if (fence.isPolygon())
        return PolygonGeometry::containsPoint(fence.polygon, latitude, longitude,
                                              fence.toleranceMetres + allowance);
    // The edge counts as inside. With a 150 m radius and an accuracy of 80 m the allowance is 50,
    // so positions up to 200 m from the centre pass.
    return distanceMetres(fence.latitude, fence.longitude, latitude, longitude)
        <= fence.radiusMetres + allowance;
}
