#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "sites/depot_verification_zone.h"

// The verification zones of the active workplace's depots. The workplace guard fails first
// with "No active workplace selected."; reads let the backend's failure through, writes fail
// with a StateError carrying the sentence to show.
class DepotVerificationZoneRepository
{
public:
    virtual ~DepotVerificationZoneRepository() = default;

    // Every active zone of the workplace, by depot, then sort order, then name, each
    // descending.
    virtual QCoro::Task<QList<DepotVerificationZone>> getActiveZonesForCompany() = 0;
    // A depot's zones, active and inactive, by sort order, then name, each descending.
    virtual QCoro::Task<QList<DepotVerificationZone>> getZonesForDepot(QString depotId) = 0;
    // The zones of the depots, active and inactive, in one read, ordered as each depot's.
    // Nothing is asked for no depot.
    virtual QCoro::Task<QList<DepotVerificationZone>> getZonesForDepots(QStringList depotIds) = 0;
    // Inserts a zone whose id is empty, otherwise updates it within the workplace; answers the
    // stored row. A zone of another workplace is refused before anything is sent.
    virtual QCoro::Task<DepotVerificationZone> saveZone(DepotVerificationZone zone) = 0;
    // Nothing for the empty id (not even the workplace guard).
    virtual QCoro::Task<> deleteZone(QString zoneId) = 0;
};
