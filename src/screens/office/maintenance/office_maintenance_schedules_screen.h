#pragma once

#include <QDialog>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/vehicle.h"
#include "maintenance/vehicle_maintenance_item.h"
#include "platform/async/generation.h"
#include "screens/office/maintenance/maintenance_admin_presentation.h"
#include "screens/office/maintenance/maintenance_schedule_dialogs.h"

class OfficeListPage;
class QToolButton;

namespace platform::ui {
class Dialogs;
class WidgetDialogs;
} // namespace platform::ui

// One load of the schedules admin list.
struct MaintenanceSchedulesData
{
    QList<VehicleMaintenanceItem> schedules;
    QList<Vehicle> vehicles;
};

// The presets a new schedule starts from, custom first, then the PMI and the service groups
// under their captions; choosing an entry closes it.
class MaintenanceScheduleAddSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MaintenanceScheduleAddSheet)

public:
    explicit MaintenanceScheduleAddSheet(QWidget *parent = nullptr);
    ~MaintenanceScheduleAddSheet() override;

    std::optional<MaintenanceScheduleFormPreset> choice() const { return m_choice; }

private:
    std::optional<MaintenanceScheduleFormPreset> m_choice;
};

// "/office/maintenance/schedules": every schedule of the workplace, filtered and sorted on the
// loaded list, each edited, completed, archived or restored from its row.
class OfficeMaintenanceSchedulesScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeMaintenanceSchedulesScreen)

public:
    struct Options
    {
        // None: real dialogs over the page.
        platform::ui::Dialogs *dialogs = nullptr;
    };

    explicit OfficeMaintenanceSchedulesScreen(QWidget *parent = nullptr);
    OfficeMaintenanceSchedulesScreen(Options options, QWidget *parent);
    ~OfficeMaintenanceSchedulesScreen() override;

    bool isLoading() const { return m_loading; }
    const MaintenanceSchedulesAdmin::ScheduleFilters &filters() const { return m_filters; }
    // The schedules the table lists now, in its order.
    QList<VehicleMaintenanceItem> visibleItems() const;

Q_SIGNALS:
    void loadSettled();

private:
    void reload();
    QCoro::Task<> load();
    QCoro::Task<> addSchedule(MaintenanceScheduleFormPreset preset);
    QCoro::Task<> showAddSheet();
    QCoro::Task<> editSchedule(VehicleMaintenanceItem item);
    QCoro::Task<> completeSchedule(VehicleMaintenanceItem item);
    QCoro::Task<> setArchived(QString itemId, bool archived);
    void render();
    QWidget *buildFilterBar();
    QWidget *buildTable(const QList<VehicleMaintenanceItem> &items);
    QToolButton *buildActions(const VehicleMaintenanceItem &item);
    QWidget *buildScheduleRow(int row);

    std::unique_ptr<platform::ui::WidgetDialogs> m_ownDialogs;
    platform::ui::Dialogs *m_dialogs;
    MaintenanceDialogServices m_services;
    MaintenanceSchedulesAdmin::ScheduleFilters m_filters;
    platform::Generation m_loads;
    std::shared_ptr<const MaintenanceSchedulesData> m_data;
    std::optional<QString> m_failure;
    bool m_loading = true;
    QWidget *m_content = nullptr;
    OfficeListPage *m_list = nullptr;
    // What the list shows now, in its order.
    QList<VehicleMaintenanceItem> m_items;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
