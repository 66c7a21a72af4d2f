#pragma once

#include "sites/depot.h"
#include "sites/geofence_shape.h"

// Distances on the earth's surface and the containment of a position in a fence, with the
// position's accuracy as an allowance. Pure; never fails.
class GeofenceMath
{
public:
    GeofenceMath() = delete;

    static constexpr double earthRadiusMetres = 6'371'000.0;
    // A poor fix may widen a fence by this much at most.
    static constexpr double maxAccuracyAllowanceMetres = 50.0;

    // Haversine great-circle distance in metres.
    static double distanceMetres(double latitude1, double longitude1, double latitude2,
                                 double longitude2);
    // The accuracy clamped to 0..50 m (a negative accuracy, or none that is a number, adds
    // nothing).
    static double accuracyAllowance(double accuracyMetres);

    // Inside the depot's own fence: a polygon with its tolerance plus the allowance, a circle
    // on its radius plus the allowance (the tolerance is not added to a circle).
    static bool isWithinDepot(const Depot &depot, double accuracyMetres, double latitude,
                              double longitude);
    // The same rule for any fence.
    static bool isWithinFence(const GeofenceShape &fence, double accuracyMetres, double latitude,
                              double longitude);
};
