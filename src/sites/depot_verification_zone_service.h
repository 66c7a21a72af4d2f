#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "sites/depot.h"
#include "sites/depot_verification_zone.h"

// A depot's verification zones for the zone editor and the geofence engine, and the one-time
// conversion of a depot's own fence into a zone. The repository is built on every call.
class DepotVerificationZoneService
{
public:
    DepotVerificationZoneService() = default;
    explicit DepotVerificationZoneService(CompanyScope scope);

    // The name the converted depot fence is saved under.
    static const QString kConvertedZoneName;

    QCoro::Task<QList<DepotVerificationZone>> getActiveZonesForCompany();
    QCoro::Task<QList<DepotVerificationZone>> getZonesForDepot(QString depotId);
    QCoro::Task<QList<DepotVerificationZone>> getZonesForDepots(QStringList depotIds);
    QCoro::Task<DepotVerificationZone> saveZone(DepotVerificationZone zone);
    QCoro::Task<> deleteZone(QString zoneId);

    // The first problem with the zone as a sentence, or none.
    static std::optional<QString> validateZone(const DepotVerificationZone &zone);
    // Whether the zone is the depot's converted fence: named so (whatever its shape), or of the
    // same shape within a millionth of a degree (and half a metre of radius).
    static bool zoneMatchesLegacyGeofence(const Depot &depot, const DepotVerificationZone &zone);
    static bool hasConvertedLegacyGeofence(const Depot &depot,
                                           const QList<DepotVerificationZone> &zones);
    // The zone that already matches the depot's fence, else a new active zone saved from it.
    // A depot without a usable fence of its own is a StateError.
    QCoro::Task<DepotVerificationZone>
    convertLegacyGeofenceToZone(Depot depot, QList<DepotVerificationZone> zones);
    // "150 m radius", "5 points" or "Shape not set", for lists.
    static QString geofenceSummary(const DepotVerificationZone &zone);

private:
    CompanyScope m_scope;
};
