#pragma once

#include <QColor>
#include <QString>

#include "maintenance/vehicle_maintenance_item.h"
#include "widgets/async_state_card.h"

// The pill of a maintenance schedule's status, as every maintenance page shows it.
class MaintenanceStatusBadge final : public StatusBadge
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MaintenanceStatusBadge)

public:
    explicit MaintenanceStatusBadge(VehicleMaintenanceStatus status, QWidget *parent = nullptr);
    ~MaintenanceStatusBadge() override;

    static QString labelOf(VehicleMaintenanceStatus status);
    static QColor colorOf(VehicleMaintenanceStatus status);
};
