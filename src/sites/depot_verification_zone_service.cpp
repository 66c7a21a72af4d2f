/*
 * Passes verification zone reads and writes to a repository built per call, checks zones before
 * saving, and turns a depot's own fence into a zone. Conversion ties these together: it looks for
 * a zone that already stands for the depot's fence, otherwise builds one from the depot, validates
 * it and saves it. The matching, validating and summarising functions work on their arguments
 * alone and send no traffic.
 */
#include "sites/depot_verification_zone_service.h"

#include <cmath>

#include "backend/repository_factory.h"
#include "platform/errors/errors.h"
#include "sites/depot_verification_zone_repository.h"
#include "sites/polygon_geometry.h"

namespace {

constexpr double kMinimumRadiusMetres = 25;
constexpr double kMaximumRadiusMetres = 5000;
constexpr double kCoordinateTolerance = 0.000001;
constexpr double kRadiusToleranceMetres = 0.5;

} // namespace

// Serves both as the name given to a converted zone and as the mark by which one is recognised
// later. With a different text, zones converted earlier would be recognised by their geometry
// alone.
const QString DepotVerificationZoneService::kConvertedZoneName
    = QStringLiteral("Main verification zone");

DepotVerificationZoneService::DepotVerificationZoneService(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<QList<DepotVerificationZone>> DepotVerificationZoneService::getActiveZonesForCompany()
{
    const std::unique_ptr<DepotVerificationZoneRepository> repository
        = RepositoryFactory::depotVerificationZone(m_scope);
    QList<DepotVerificationZone> zones = co_await repository->getActiveZonesForCompany();
    co_return zones;
}

QCoro::Task<QList<DepotVerificationZone>>
DepotVerificationZoneService::getZonesForDepot(QString depotId)
{
    const std::unique_ptr<DepotVerificationZoneRepository> repository
        = RepositoryFactory::depotVerificationZone(m_scope);
    QList<DepotVerificationZone> zones = co_await repository->getZonesForDepot(depotId);
    co_return zones;
}

QCoro::Task<QList<DepotVerificationZone>>
DepotVerificationZoneService::getZonesForDepots(QStringList depotIds)
{
    const std::unique_ptr<DepotVerificationZoneRepository> repository
        = RepositoryFactory::depotVerificationZone(m_scope);
    QList<DepotVerificationZone> zones = co_await repository->getZonesForDepots(depotIds);
    co_return zones;
}

QCoro::Task<DepotVerificationZone>
DepotVerificationZoneService::saveZone(DepotVerificationZone zone)
{
    // No validation happens on this path; callers run validateZone first, as the conversion does.
    const std::unique_ptr<DepotVerificationZoneRepository> repository
        = RepositoryFactory::depotVerificationZone(m_scope);
    DepotVerificationZone saved = co_await repository->saveZone(std::move(zone));
    co_return saved;
}

QCoro::Task<> DepotVerificationZoneService::deleteZone(QString zoneId)
{
    const std::unique_ptr<DepotVerificationZoneRepository> repository
        = RepositoryFactory::depotVerificationZone(m_scope);
    co_await repository->deleteZone(zoneId);
}

std::optional<QString> DepotVerificationZoneService::validateZone(const DepotVerificationZone &zone)
{
    if (zone.name.trimmed().isEmpty())
        return QStringLiteral("Enter a verification zone name.");
    // Written as a negated range because every comparison with NaN is false: NaN is refused here,
    // whereas testing for below -90 or above 90 would let it through. The longitude and radius
    // tests work the same way.
    if (!(zone.latitude >= -90 && zone.latitude <= 90))
        return QStringLiteral("Latitude is out of range.");
    if (!(zone.longitude >= -180 && zone.longitude <= 180))
        return QStringLiteral("Longitude is out of range.");
    // A polygon zone returns from this branch, so its radius is never checked, though its latitude
    // and longitude were checked above.
    if (zone.geofenceType == DepotGeofenceType::polygon) {
        const PolygonValidationResult polygon
            = PolygonGeometry::validatePolygon(zone.geofencePolygon);
        // An invalid polygon without a message still returns a value, an empty string. Callers
        // must test whether the optional is set, not whether its text is empty.
        if (!polygon.isValid)
            return polygon.message.value_or(QString());
        return std::nullopt;
    }
    if (!(zone.geofenceRadiusMetres >= kMinimumRadiusMetres
          && zone.geofenceRadiusMetres <= kMaximumRadiusMetres))
        return QStringLiteral("Radius must be between %1 and %2 metres.")
            .arg(static_cast<int>(kMinimumRadiusMetres))
            .arg(static_cast<int>(kMaximumRadiusMetres));
    return std::nullopt;
}

bool DepotVerificationZoneService::zoneMatchesLegacyGeofence(const Depot &depot,
                                                             const DepotVerificationZone &zone)
{
    // The name is compared first, ignoring case and outer spaces, and settles the matter. A
    // converted zone that was later moved or reshaped therefore still counts, and the depot's
    // fence isn't converted a second time.
    if (zone.name.trimmed().compare(kConvertedZoneName, Qt::CaseInsensitive) == 0)
        return true;
    if (zone.geofenceType != depot.geofenceType)
        return false;
    if (depot.geofenceType == DepotGeofenceType::polygon) {
        // Equal sizes are also what makes indexing both lists with one counter valid below.
        // Vertices are compared by position, so the same shape starting from another corner
        // doesn't match.
        if (zone.geofencePolygon.size() != depot.geofencePolygon.size())
            return false;
        for (qsizetype i = 0; i < zone.geofencePolygon.size(); ++i) {
            const GeoCoordinate &a = zone.geofencePolygon[i];
            const GeoCoordinate &b = depot.geofencePolygon[i];
            if (!(std::abs(a.latitude - b.latitude) <= kCoordinateTolerance)
                || !(std::abs(a.longitude - b.longitude) <= kCoordinateTolerance))
                return false;
        }
        return true;
    }
    // Circles match on centre and radius only; tolerance and verification settings play no part.
    // Against a depot radius of 150, a zone of 150.4 matches and one of 150.5 doesn't, since the
    // difference must stay below 0.5.
    return std::abs(zone.latitude - depot.latitude) < kCoordinateTolerance
        && std::abs(zone.longitude - depot.longitude) < kCoordinateTolerance
        && std::abs(zone.geofenceRadiusMetres - depot.geofenceRadiusMetres)
        < kRadiusToleranceMetres;
}

bool DepotVerificationZoneService::hasConvertedLegacyGeofence(
    const Depot &depot, const QList<DepotVerificationZone> &zones)
{
    for (const DepotVerificationZone &zone : zones) {
        if (zoneMatchesLegacyGeofence(depot, zone))
            return true;
    }
    return false;
}

QCoro::Task<DepotVerificationZone>
DepotVerificationZoneService::convertLegacyGeofenceToZone(Depot depot,
                                                          QList<DepotVerificationZone> zones)
{
    // Depot and zones are taken by value, so the coroutine owns them across its suspension
    // whatever the caller does with its own copies.
    if (!PolygonGeometry::depotHasValidGeofence(depot))
        throw platform::StateError(QStringLiteral("This depot has no legacy geofence to convert."));
    // Makes a repeated conversion harmless: the first match is returned as it stands, active or
    // not, and nothing is saved. This relies on the caller passing the depot's current zones.
    for (const DepotVerificationZone &zone : zones) {
        if (zoneMatchesLegacyGeofence(depot, zone))
            co_return zone;
    }
    DepotVerificationZone::Changes active;
    active.active = true;
    // The count of existing zones becomes the sort order, so with zones numbered 0, 1 and 2 the
    // new one gets 3.
    const DepotVerificationZone zone
        = DepotVerificationZone::fromDepotTemplate(depot, kConvertedZoneName,
                                                   static_cast<int>(zones.size()))
              .copyWith(active);
    // The copied fence must also meet the zone rules. A circle depot with a radius of 10 metres
    // ends in a StateError and nothing is stored.
    if (const std::optional<QString> problem = validateZone(zone))
        throw platform::StateError(*problem);
    // Returns the stored row rather than the local zone, whose id is still empty.
    DepotVerificationZone saved = co_await saveZone(zone);
    co_return saved;
}

QString DepotVerificationZoneService::geofenceSummary(const DepotVerificationZone &zone)
{
    if (zone.geofenceType == DepotGeofenceType::polygon) {
        // Fewer than three points enclose no area, so they are reported as no shape rather than
        // counted.
        if (zone.geofencePolygon.size() < 3)
            return QStringLiteral("Shape not set");
        return QStringLiteral("%1 points").arg(zone.geofencePolygon.size());
    }
    // Rounded for display only: 150.4 shows as "150 m radius" and 99.5 as "100 m radius".
    return QStringLiteral("%1 m radius").arg(std::llround(zone.geofenceRadiusMetres));
}
