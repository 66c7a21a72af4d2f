#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "maintenance/external_repair_provider.h"
#include "maintenance/vehicle_maintenance_item.h"
#include "screens/office/maintenance/maintenance_schedule_dialogs.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

// One completion as the history lists it.
struct MaintenanceHistoryEntry
{
    platform::DateTime date;
    std::optional<qint64> odometer;
    QString result;
    std::optional<QString> notes;
    std::optional<QString> advisories;
};

// One schedule with its details, the provider of its latest completion and its history; edit,
// complete, archive or restore it from here. True when anything was changed.
QCoro::Task<bool> showMaintenanceItemDetailSheet(QPointer<QWidget> parent,
                                                 platform::ui::Dialogs &dialogs,
                                                 VehicleMaintenanceItem item,
                                                 MaintenanceDialogServices services,
                                                 QString vehicleLabel);

class MaintenanceItemDetailSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MaintenanceItemDetailSheet)

public:
    MaintenanceItemDetailSheet(platform::ui::Dialogs &dialogs, VehicleMaintenanceItem item,
                               MaintenanceDialogServices services, QString vehicleLabel,
                               QWidget *parent = nullptr);
    ~MaintenanceItemDetailSheet() override;

    const VehicleMaintenanceItem &item() const { return m_item; }
    bool changed() const { return m_changed; }
    bool isBusy() const { return m_busy; }
    std::optional<QString> providerLabel() const { return m_providerLabel; }

    // "—" for none; a date as its day, a mileage as digits and " miles".
    static QString formatDate(const std::optional<platform::DateTime> &value);
    static QString formatMileage(const std::optional<qint64> &value);

private:
    void render();
    QCoro::Task<> loadProviders();
    QCoro::Task<> resolveProviderLabel();
    QCoro::Task<> loadHistory();
    QCoro::Task<> toggleArchive();
    QCoro::Task<> complete();
    QCoro::Task<> edit();
    QCoro::Task<> reloadItem();
    void toggleHistory();

    platform::ui::Dialogs &m_dialogs;
    VehicleMaintenanceItem m_item;
    MaintenanceDialogServices m_services;
    QString m_vehicleLabel;
    bool m_changed = false;
    bool m_busy = false;
    bool m_historyShown = false;
    QList<ExternalRepairProvider> m_providers;
    std::optional<QString> m_providerLabel;
    // None until first shown; the text of a failed load otherwise.
    std::optional<QList<MaintenanceHistoryEntry>> m_history;
    std::optional<QString> m_historyFailure;
    bool m_historyLoading = false;
    int m_historyGeneration = 0;
    QVBoxLayout *m_content = nullptr;
    QWidget *m_body = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
