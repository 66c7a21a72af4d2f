/*
 * Turns a zone editor's form into a zone to save, and a saved zone back into a form. Both builders
 * first pass the form through geometry(), which checks the name and boundary and settles the
 * numbers; they then copy the result into their own zone type. A refusal travels back as a
 * sentence in the outcome, with no zone beside it. The formFor() overloads go the other way and
 * write numbers as the text the fields hold.
 */
#include "sites/boundary_zone_form.h"

#include "sites/boundary_number_text.h"
#include "sites/depot_verification_zone_service.h"
#include "sites/plimsorra_map_tiles.h"
#include "sites/polygon_geometry.h"

// A lighter test than geometry(): three vertices are enough here, though validatePolygon() may
// still refuse the shape. For a circle the optionals are tested, not their values, so a coordinate
// of 0 counts as set.
bool BoundaryZoneRules::locationConfigured(const BoundaryZoneForm &form)
{
    if (form.geofenceType == DepotGeofenceType::polygon)
        return form.vertices.size() >= 3;
    return BoundaryNumberText::decimal(form.latitude)
        && BoundaryNumberText::decimal(form.longitude);
}

QString BoundaryZoneRules::locationSummary(const BoundaryZoneForm &form,
                                           const QString &shapeNotDrawn)
{
    if (form.geofenceType == DepotGeofenceType::polygon) {
        if (form.vertices.size() < 3)
            return shapeNotDrawn;
        return QStringLiteral("Custom shape (%1 points)").arg(form.vertices.size());
    }
    if (form.radius.trimmed().isEmpty())
        return QStringLiteral("Set a centre on the map.");
    // Text that is not a number falls back to 150, the same default geometry() uses. "87.5" reads
    // as "Circle · 88 m".
    const double radius = BoundaryNumberText::decimal(form.radius).value_or(150.0);
    return QStringLiteral("Circle · %1 m").arg(BoundaryNumberText::wholeMetres(radius));
}

GeoCoordinate BoundaryZoneRules::mapCentre(const BoundaryZoneForm &form)
{
    return PlimsorraMapTiles::centreOrDefault(BoundaryNumberText::decimal(form.latitude),
                                              BoundaryNumberText::decimal(form.longitude));
}

// Stops at the first problem, so a form lacking both name and centre is told about the name.
// refusal is written only when none is returned.
std::optional<BoundaryZoneGeometry> BoundaryZoneRules::geometry(const BoundaryZoneForm &form,
                                                                const QString &noCentreMessage,
                                                                QString &refusal)
{
    if (form.name.trimmed().isEmpty()) {
        refusal = QStringLiteral("Enter a zone name.");
        return std::nullopt;
    }
    BoundaryZoneGeometry geometry;
    if (form.geofenceType == DepotGeofenceType::polygon) {
        const PolygonValidationResult check = PolygonGeometry::validatePolygon(form.vertices);
        if (!check.isValid) {
            refusal = check.message.value_or(QStringLiteral("Draw a valid perimeter."));
            return std::nullopt;
        }
        // Computed after validation, so the centroid is taken from an accepted shape.
        const GeoCoordinate centre = PolygonGeometry::centroidOf(form.vertices);
        geometry.latitude = centre.latitude;
        geometry.longitude = centre.longitude;
        geometry.vertices = form.vertices;
        geometry.toleranceMetres = BoundaryNumberText::decimal(form.tolerance).value_or(20.0);
        // The form's radius text is not used for a custom shape: "300" typed earlier is still
        // saved as 150.
        geometry.radiusMetres = 150;
        return geometry;
    }
    const std::optional<double> latitude = BoundaryNumberText::decimal(form.latitude);
    const std::optional<double> longitude = BoundaryNumberText::decimal(form.longitude);
    if (!latitude || !longitude) {
        refusal = noCentreMessage;
        return std::nullopt;
    }
    geometry.latitude = *latitude;
    geometry.longitude = *longitude;
    // A blank or unreadable radius becomes 150. The vertices stay empty for a circle, even if the
    // form still holds a drawn shape.
    geometry.radiusMetres = BoundaryNumberText::decimal(form.radius).value_or(150.0);
    geometry.toleranceMetres = 20;
    return geometry;
}

BoundaryZoneOutcome<DepotVerificationZone>
BoundaryZoneRules::verificationZone(const BoundaryZoneForm &form, AttendanceBoundaryUse use,
                                    const std::optional<DepotVerificationZone> &editing,
                                    const QString &companyId, const QString &depotId)
{
    QString refusal;
    const std::optional<BoundaryZoneGeometry> shape
        = geometry(form, QStringLiteral("Set a centre location for this zone."), refusal);
    if (!shape)
        return {std::nullopt, refusal};
    DepotVerificationZone zone;
    // Starting from the edited zone keeps the fields that are not assigned below.
    if (editing)
        zone = *editing;
    zone.id = editing ? editing->id : QString();
    zone.companyId = companyId;
    zone.depotId = depotId;
    zone.name = form.name.trimmed();
    zone.latitude = shape->latitude;
    zone.longitude = shape->longitude;
    zone.geofenceType = form.geofenceType;
    zone.geofenceRadiusMetres = shape->radiusMetres;
    zone.geofencePolygon = shape->vertices;
    zone.geofenceToleranceMetres = shape->toleranceMetres;
    // The editor offers geofence verification only: an edited zone's other methods go.
    zone.verificationMode = DepotVerificationMode::geofenceOnly;
    zone.bluetoothVerificationEnabled = false;
    zone.depotDeviceVerificationEnabled = false;
    zone.verificationCapabilities = QStringList{QStringLiteral("gps")};
    zone.attendanceUse = use;
    zone.active = form.active;
    // A new zone starts at 0; an edited one keeps its place.
    zone.sortOrder = editing ? editing->sortOrder : 0;
    // Runs last because it judges the finished zone. Its sentence becomes the refusal.
    if (const std::optional<QString> invalid = DepotVerificationZoneService::validateZone(zone))
        return {std::nullopt, *invalid};
    return {zone, QString()};
}

// Builds the zone afresh, so a field not assigned here has its default even when an existing zone
// is being edited. The caller supplies the id.
BoundaryZoneOutcome<JobClockOutZone> BoundaryZoneRules::clockOutZone(const BoundaryZoneForm &form,
                                                                     const QString &zoneId,
                                                                     const QString &companyId)
{
    QString refusal;
    const std::optional<BoundaryZoneGeometry> shape
        = geometry(form, QStringLiteral("Set a centre for this zone."), refusal);
    if (!shape)
        return {std::nullopt, refusal};
    JobClockOutZone zone;
    zone.id = zoneId;
    zone.companyId = companyId;
    zone.name = form.name.trimmed();
    zone.latitude = shape->latitude;
    zone.longitude = shape->longitude;
    zone.geofenceType = form.geofenceType;
    zone.geofenceRadiusMetres = shape->radiusMetres;
    zone.geofencePolygon = shape->vertices;
    zone.geofenceToleranceMetres = shape->toleranceMetres;
    zone.active = form.active;
    return {zone, QString()};
}

// Without a source the form keeps its own defaults: a circle of "150" with tolerance "20",
// switched on.
BoundaryZoneForm BoundaryZoneRules::formFor(const std::optional<DepotVerificationZone> &source)
{
    BoundaryZoneForm form;
    if (!source)
        return form;
    form.name = source->name;
    // Rounds to what the field shows: 12.3456789 becomes "12.345679", and saving the form stores
    // that value.
    form.latitude = BoundaryNumberText::coordinate(source->latitude);
    form.longitude = BoundaryNumberText::coordinate(source->longitude);
    form.radius = BoundaryNumberText::wholeMetres(source->geofenceRadiusMetres);
    form.tolerance = BoundaryNumberText::wholeMetres(source->geofenceToleranceMetres);
    form.geofenceType = source->geofenceType;
    form.vertices = source->geofencePolygon;
    form.active = source->active;
    return form;
}

// initialName serves a new zone only; an existing zone brings its own name.
BoundaryZoneForm BoundaryZoneRules::formFor(const std::optional<JobClockOutZone> &zone,
                                            const std::optional<QString> &initialName)
{
    BoundaryZoneForm form;
    if (!zone) {
        form.name = initialName.value_or(QString());
        return form;
    }
    form.name = zone->name;
    form.latitude = BoundaryNumberText::coordinate(zone->latitude);
    form.longitude = BoundaryNumberText::coordinate(zone->longitude);
    form.radius = BoundaryNumberText::wholeMetres(zone->geofenceRadiusMetres);
    form.tolerance = BoundaryNumberText::wholeMetres(zone->geofenceToleranceMetres);
    form.geofenceType = zone->geofenceType;
    form.vertices = zone->geofencePolygon;
    form.active = zone->active;
    return form;
}
