#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "sites/geo_coordinate.h"
#include "sites/job_clock_out_zone.h"

// What a zone editor's form holds: the name and the four boundary texts as typed, the boundary
// type, the drawn vertices and the active switch.
struct BoundaryZoneForm
{
    QString name;
    QString latitude;
    QString longitude;
    QString radius = QStringLiteral("150");
    QString tolerance = QStringLiteral("20");
    DepotGeofenceType geofenceType = DepotGeofenceType::radius;
    QList<GeoCoordinate> vertices;
    bool active = true;

    bool operator==(const BoundaryZoneForm &) const = default;
};

// The boundary a zone is saved with: a circle keeps its centre and radius with a tolerance of
// 20 m; a custom shape is centred on its centroid with a radius of 150 m.
struct BoundaryZoneGeometry
{
    double latitude = 0;
    double longitude = 0;
    double radiusMetres = 150;
    double toleranceMetres = 20;
    QList<GeoCoordinate> vertices;
};

// The zone a Save stores, or the sentence that stops it.
template <typename Zone> struct BoundaryZoneOutcome
{
    std::optional<Zone> zone;
    QString refusal;
};

// The rules the verification zone editor and the job clock-out zone editor share, and the zone
// each builds, apart from their widgets.
namespace BoundaryZoneRules {

// Circle: both coordinates parse; custom shape: 3 or more vertices.
bool locationConfigured(const BoundaryZoneForm &form);
// "Custom shape (<n> points)" or the given text under 3 vertices; "Circle · <r> m", or "Set a
// centre on the map." with a blank radius.
QString locationSummary(const BoundaryZoneForm &form, const QString &shapeNotDrawn);
// The map centre of the form: its coordinates, or the default centre.
GeoCoordinate mapCentre(const BoundaryZoneForm &form);

// The trimmed name, the shape checks, then the centre; none with the refusal filled.
std::optional<BoundaryZoneGeometry> geometry(const BoundaryZoneForm &form,
                                             const QString &noCentreMessage, QString &refusal);

// A GPS geofence zone of the depot (every other method off), keeping an edited zone's id and
// sort order; then the zone validator.
BoundaryZoneOutcome<DepotVerificationZone>
verificationZone(const BoundaryZoneForm &form, AttendanceBoundaryUse use,
                 const std::optional<DepotVerificationZone> &editing, const QString &companyId,
                 const QString &depotId);

// A clock-out zone of the workplace; the radius has no range check.
BoundaryZoneOutcome<JobClockOutZone> clockOutZone(const BoundaryZoneForm &form,
                                                  const QString &zoneId, const QString &companyId);

// The first values of an editor: the template's boundary written back, or the blank defaults.
BoundaryZoneForm formFor(const std::optional<DepotVerificationZone> &templateZone);
BoundaryZoneForm formFor(const std::optional<JobClockOutZone> &zone,
                         const std::optional<QString> &initialName);

} // namespace BoundaryZoneRules
