#pragma once

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "maintenance/vehicle_repair.h"
#include "widgets/page_load.h"

class MaintenanceService;
class OfficeListPage;

// "/office/maintenance/repairs": every repair job of the workplace with its stage, read-only.
class OfficeMaintenanceRepairsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeMaintenanceRepairsScreen)

public:
    explicit OfficeMaintenanceRepairsScreen(QWidget *parent = nullptr);
    ~OfficeMaintenanceRepairsScreen() override;

    bool isLoading() const { return m_load.isLoading(); }
    void reload();

Q_SIGNALS:
    void loadSettled();

private:
    QCoro::Task<> load();
    void render();
    QWidget *buildTable();
    QWidget *buildRepairRow(int row);

    std::shared_ptr<MaintenanceService> m_service;
    // A reload keeps the repairs shown until it lands.
    PageLoad<QList<VehicleRepair>> m_load;
    OfficeListPage *m_list = nullptr;
};
