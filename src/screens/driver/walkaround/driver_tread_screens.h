#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "checks/walkaround_check.h"
#include "fleet/vehicle.h"
#include "platform/async/generation.h"

class DriverPageFrame;
class DriverPremiumCtaButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class TyreTreadDepthCard;
namespace platform {
class Router;
}

// "/driver/port-tread": the vehicles a driver may log tread for, each with its latest tread
// check. A saved form reloads the list and says so.
class DriverPortTreadScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverPortTreadScreen)

public:
    explicit DriverPortTreadScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DriverPortTreadScreen() override;

    bool isLoading() const { return m_loading; }

private:
    void render();
    QCoro::Task<> _reload();
    QCoro::Task<> _open(Vehicle vehicle);

    platform::Router &m_router;
    platform::Generation m_loads;
    bool m_loading = true;
    bool m_failed = false;
    bool m_enabled = true;
    QList<Vehicle> m_vehicles;
    QHash<QString, WalkaroundCheck> m_latest;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_shown = nullptr;
};

// "/driver/record-tread": one vehicle's odometer and tread depths, saved as a readings-only
// check. It closes with true once saved.
class DriverRecordTreadScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverRecordTreadScreen)

public:
    enum class Enabled { unknown, on, off };

    DriverRecordTreadScreen(platform::Router &router, QString vehicleId, QString registration,
                            std::optional<double> mileage, QWidget *parent = nullptr);
    ~DriverRecordTreadScreen() override;

    Enabled enabledState() const { return m_enabled; }
    bool canSave() const;
    bool vehicleLoaded() const { return m_vehicle.has_value(); }

private:
    bool includeDualRear() const;
    bool includeSpare() const;
    void refresh();
    QCoro::Task<> _start();
    QCoro::Task<> _save();

    platform::Router &m_router;
    QString m_vehicleId;
    QString m_registration;
    std::optional<Vehicle> m_vehicle;
    QList<TyreTreadReading> m_readings;
    Enabled m_enabled = Enabled::unknown;
    bool m_saving = false;

    QWidget *m_form = nullptr;
    QLineEdit *m_mileage = nullptr;
    TyreTreadDepthCard *m_card = nullptr;
    QLabel *m_message = nullptr;
    DriverPremiumCtaButton *m_save = nullptr;
};
