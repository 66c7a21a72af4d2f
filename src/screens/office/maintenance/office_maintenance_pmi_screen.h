#pragma once

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "maintenance/maintenance_repository.h"
#include "maintenance/pmi_completion_record.h"
#include "maintenance/vehicle_maintenance_item.h"
#include "platform/async/generation.h"
#include "screens/office/maintenance/maintenance_schedule_dialogs.h"

class QGridLayout;

namespace platform::ui {
class Dialogs;
class WidgetDialogs;
} // namespace platform::ui

// One load of the PMI page.
struct MaintenancePmiData
{
    PmiDashboardMetrics metrics;
    QList<PmiCompletionRecord> history;
    // Active PMI schedules only.
    QList<VehicleMaintenanceItem> schedules;
};

// The six PMI counts: one row from 720 wide, in pairs below that.
class MaintenancePmiMetricsGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MaintenancePmiMetricsGrid)

public:
    explicit MaintenancePmiMetricsGrid(const PmiDashboardMetrics &metrics,
                                       QWidget *parent = nullptr);
    ~MaintenancePmiMetricsGrid() override;

    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int columns);

    QGridLayout *m_grid;
    QList<QWidget *> m_cells;
    int m_columns = 0;
};

// "/office/maintenance/pmi": the fleet's PMI counts, its active PMI schedules to complete and the
// latest inspections.
class OfficeMaintenancePmiScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeMaintenancePmiScreen)

public:
    struct Options
    {
        // None: real dialogs over the page.
        platform::ui::Dialogs *dialogs = nullptr;
    };

    explicit OfficeMaintenancePmiScreen(QWidget *parent = nullptr);
    OfficeMaintenancePmiScreen(Options options, QWidget *parent);
    ~OfficeMaintenancePmiScreen() override;

    bool isLoading() const { return m_loading; }
    std::shared_ptr<const MaintenancePmiData> shownData() const { return m_data; }

Q_SIGNALS:
    void loadSettled();

private:
    void reload();
    QCoro::Task<> load();
    QCoro::Task<> addPmi(MaintenanceScheduleFormPreset preset);
    QCoro::Task<> completePmi(VehicleMaintenanceItem item);
    void render();
    QWidget *buildSchedules();
    QWidget *buildHistory();

    std::unique_ptr<platform::ui::WidgetDialogs> m_ownDialogs;
    platform::ui::Dialogs *m_dialogs;
    MaintenanceDialogServices m_services;
    platform::Generation m_loads;
    std::shared_ptr<const MaintenancePmiData> m_data;
    std::optional<QString> m_failure;
    bool m_loading = true;
    QWidget *m_content = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
