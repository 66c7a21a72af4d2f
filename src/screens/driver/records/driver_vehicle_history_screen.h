#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "checks/defect.h"
#include "checks/walkaround_check.h"
#include "time/company_clock.h"

class DriverListPage;

namespace platform {
class Router;
}

// One vehicle's recent checks and its defects still open, for a driver. Its back control
// always returns to the check history.
class DriverVehicleHistoryScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverVehicleHistoryScreen)

public:
    DriverVehicleHistoryScreen(platform::Router &router, QString vehicleId, QString registration,
                               QWidget *parent = nullptr);
    ~DriverVehicleHistoryScreen() override;

    bool isLoading() const;
    void reload();

Q_SIGNALS:
    void loaded();

private:
    void render();

    platform::Router &m_router;
    QString m_vehicleId;
    CompanyClock m_clock = CompanyClock::forTimezone();
    QList<WalkaroundCheck> m_checks;
    QList<Defect> m_defects;

    DriverListPage *m_list = nullptr;
};
