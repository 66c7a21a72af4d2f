#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/vehicle.h"
#include "pages/driver/driver_fleet_usage_presentation.h"

class DriverListPage;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Router;
}

// The record dialog of one running cost. Save stays off until a vehicle is chosen and the
// odometer reads; it saves through the given call and closes only once that succeeded, showing
// the failure's sentence otherwise with what was typed kept.
class DriverFleetUsageDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverFleetUsageDialog)

public:
    using Save = std::function<QCoro::Task<>(FleetUsageEventDraft draft)>;

    DriverFleetUsageDialog(FleetUsageEventType type, const QList<Vehicle> &vehicles, Save save,
                           QWidget *parent = nullptr);
    ~DriverFleetUsageDialog() override;

    DriverFleetUsageForm form() const;

private:
    QCoro::Task<> runSave();
    void refresh();

    FleetUsageEventType m_type;
    Save m_save;
    bool m_saving = false;
    QComboBox *m_vehicle = nullptr;
    QLineEdit *m_odometer = nullptr;
    QLineEdit *m_litres = nullptr;
    QLineEdit *m_cost = nullptr;
    QLineEdit *m_notes = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_saveButton = nullptr;
};

// The driver's fleet-usage log: records a fuel purchase, an AdBlue refill, an EV charge or
// another vehicle cost and lists the events the driver recorded.
class DriverFleetUsageScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverFleetUsageScreen)

public:
    explicit DriverFleetUsageScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DriverFleetUsageScreen() override;

    bool isLoading() const;
    void reload();

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> showCreateDialog(FleetUsageEventType type);
    void render();

    platform::Router &m_router;
    QList<FleetUsageEvent> m_events;
    QList<Vehicle> m_vehicles;
    bool m_dialogOpen = false;

    DriverListPage *m_list = nullptr;
};
