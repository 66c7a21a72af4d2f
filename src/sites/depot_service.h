#pragma once

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "sites/depot.h"

// The active workplace's depots for the screens and the geofence engine. The repository is
// built on every call, so a workplace switch takes effect on the next one.
class DepotService
{
public:
    DepotService() = default;
    explicit DepotService(CompanyScope scope);

    QCoro::Task<QList<Depot>> getDepots();
    QCoro::Task<QList<Depot>> getActiveDepots();
    // Always a new depot under the active workplace, whatever id or company the copy carries.
    QCoro::Task<Depot> createDepot(Depot depot);
    // Saved under the active workplace.
    QCoro::Task<> updateDepot(Depot depot);
    QCoro::Task<> setDepotActive(bool active, QString depotId);
    QCoro::Task<> deleteDepot(QString depotId);

private:
    CompanyScope m_scope;
};
