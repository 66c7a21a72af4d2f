#pragma once

#include <QList>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "devices/depot_device.h"

// The devices installed at the active workplace's depots, straight from their table. Failures
// pass through as raised.
class DepotDeviceService
{
public:
    DepotDeviceService() = default;
    explicit DepotDeviceService(CompanyScope scope);

    // In the backend's order.
    QCoro::Task<QList<DepotDevice>> getDevices();

private:
    CompanyScope m_scope;
};
