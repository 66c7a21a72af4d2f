#pragma once

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "sites/depot.h"

// The active workplace's depots. Every operation first needs an active workplace and fails
// with "No active workplace selected." before any traffic otherwise. Reads let the backend's
// failure through; writes fail with a StateError carrying the sentence to show.
class DepotRepository
{
public:
    virtual ~DepotRepository() = default;

    // Active depots first, then inactive ones; by lower-cased name within each group.
    virtual QCoro::Task<QList<Depot>> getDepots() = 0;
    // Active depots only, by name.
    virtual QCoro::Task<QList<Depot>> getActiveDepots() = 0;
    // Inserts a depot whose id is empty, otherwise updates it within the workplace (refreshing
    // updated_at); answers the stored row.
    virtual QCoro::Task<Depot> saveDepot(Depot depot) = 0;
    virtual QCoro::Task<> setDepotActive(bool active, QString depotId) = 0;
    // Nothing for the empty id (not even the workplace guard); a depot of another workplace,
    // or none at all, is left alone without failing.
    virtual QCoro::Task<> deleteDepot(QString depotId) = 0;
};
