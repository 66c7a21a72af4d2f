#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/vehicle.h"
#include "maintenance/external_repair_provider.h"
#include "maintenance/maintenance_hub_logic.h"
#include "maintenance/maintenance_repository.h"
#include "maintenance/maintenance_settings.h"
#include "screens/office/maintenance/maintenance_schedule_dialogs.h"

class QComboBox;
class QPushButton;
class QTableView;

namespace platform::ui {
class Dialogs;
class WidgetDialogs;
} // namespace platform::ui

// One load of the maintenance hub.
struct MaintenanceHubData
{
    MaintenanceSettings settings;
    MaintenanceDashboardSummary summary;
    QList<VehicleMaintenanceItem> items;
    QList<Vehicle> vehicles;
    QList<ExternalRepairProvider> providers;
    // A schedule's provider, named by its completions.
    QHash<QString, QString> providerNameByItem;
};

// The texts the hub writes for a schedule's vehicle and due values.
namespace MaintenanceHubTexts {
// The vehicle's registration; the id itself when no loaded vehicle has it.
QString registration(const QString &vehicleId, const QList<Vehicle> &vehicles);
QString label(const QString &vehicleId, const QList<Vehicle> &vehicles);
// "km" or "mi" (also for an unknown vehicle).
QString odometerLabel(const QString &vehicleId, const QList<Vehicle> &vehicles);
// "2027-01-05 · 48000 mi", either part alone, or "—".
QString formatDue(const std::optional<platform::DateTime> &date,
                  const std::optional<qint64> &mileage, const QString &unit);
// Completions in the order received, maintenance ones first: the first with a known provider
// names the item.
QHash<QString, QString> providerNames(const QList<MaintenanceCompletionRecord> &completions,
                                      const QList<PmiCompletionRecord> &pmiCompletions,
                                      const QList<ExternalRepairProvider> &providers);
} // namespace MaintenanceHubTexts

// The rows of the hub's table, one per visible schedule.
class MaintenanceHubTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MaintenanceHubTableModel)

public:
    explicit MaintenanceHubTableModel(QObject *parent = nullptr);
    ~MaintenanceHubTableModel() override;

    void setRows(QList<VehicleMaintenanceItem> items,
                 std::shared_ptr<const MaintenanceHubData> data);
    const VehicleMaintenanceItem &itemAt(int row) const { return m_items.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<VehicleMaintenanceItem> m_items;
    // Each row's seven texts, written once per rebuild.
    QList<std::array<QString, 7>> m_texts;
    std::shared_ptr<const MaintenanceHubData> m_data;
};

// "/office/maintenance": what is overdue and due soon, every schedule filtered and sorted, each
// opening its sheet, and new maintenance scheduled from the header.
class OfficeMaintenanceDashboardScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeMaintenanceDashboardScreen)

public:
    struct Options
    {
        // None: real dialogs over the page.
        platform::ui::Dialogs *dialogs = nullptr;
    };

    explicit OfficeMaintenanceDashboardScreen(QWidget *parent = nullptr);
    OfficeMaintenanceDashboardScreen(Options options, QWidget *parent);
    ~OfficeMaintenanceDashboardScreen() override;

    bool isLoading() const { return m_loading; }
    std::shared_ptr<const MaintenanceHubData> shownData() const { return m_data; }
    const MaintenanceHubFilters &filters() const { return m_filters; }
    MaintenanceHubSort sort() const { return m_sort; }
    // The schedules the table lists now.
    QList<VehicleMaintenanceItem> visibleItems() const;
    // Loads everything again, showing the loading card meanwhile.
    void refresh();

Q_SIGNALS:
    // A load finished, well or not, and the page shows its outcome.
    void loadSettled();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool compact() const;
    QWidget *buildTable();
    QWidget *buildCard(int row) const;
    QCoro::Task<> reload();
    QCoro::Task<MaintenanceHubData> load();
    QCoro::Task<> openItem(VehicleMaintenanceItem item);
    QCoro::Task<> scheduleMaintenance();
    void render();
    void rebuildList();
    QWidget *buildSummary();
    QWidget *buildFilters();
    void setStatusFilter(std::optional<VehicleMaintenanceStatus> status, bool resetCategory);

    std::unique_ptr<platform::ui::WidgetDialogs> m_ownDialogs;
    platform::ui::Dialogs *m_dialogs;
    MaintenanceDialogServices m_services;
    MaintenanceHubFilters m_filters;
    MaintenanceHubSort m_sort = MaintenanceHubSort::dueSoonest;
    std::optional<int> m_dueWindowDays;
    std::shared_ptr<const MaintenanceHubData> m_data;
    std::optional<QString> m_failure;
    bool m_loading = true;
    quint64 m_loadTicket = 0;
    QWidget *m_content = nullptr;
    QWidget *m_listHolder = nullptr;
    QPushButton *m_scheduleAction = nullptr;
    QPushButton *m_scheduleMobile = nullptr;
    // The form last rendered; none before the first render.
    std::optional<bool> m_shownCompact;
    // What the list shows now, in its order.
    QList<VehicleMaintenanceItem> m_items;
    QPointer<QTableView> m_table;
    MaintenanceHubTableModel *m_model = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
