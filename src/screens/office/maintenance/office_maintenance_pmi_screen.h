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

class OfficeTileGrid;
class QPushButton;
class QToolButton;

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

// The six PMI counts: one row from 720 wide, in pairs below that; on a phone always in pairs of
// cells 1.7 times as wide as high.
class MaintenancePmiMetricsGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MaintenancePmiMetricsGrid)

public:
    explicit MaintenancePmiMetricsGrid(const PmiDashboardMetrics &metrics, bool compact = false,
                                       QWidget *parent = nullptr);
    ~MaintenancePmiMetricsGrid() override;

    int columns() const;

private:
    OfficeTileGrid *m_grid;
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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool compact() const;
    void arrangeHeader();
    QToolButton *buildAddButton(bool compact);
    QPushButton *buildCompleteButton(const VehicleMaintenanceItem &item);
    QWidget *buildScheduleTable(const MaintenancePmiData &data);
    QWidget *buildScheduleRow(const MaintenancePmiData &data, int row);
    static QWidget *buildHistoryTable(const MaintenancePmiData &data);
    static QWidget *buildHistoryRow(const MaintenancePmiData &data, int row);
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
    QWidget *m_header = nullptr;
    QWidget *m_content = nullptr;
    // The form the header was built in; none before the first render.
    std::optional<bool> m_headerCompact;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
