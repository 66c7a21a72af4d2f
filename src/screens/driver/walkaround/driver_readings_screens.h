#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/level_readings.h"
#include "fleet/vehicle.h"
#include "platform/async/generation.h"

class AdBlueLevelBarSelector;
class DriverPageFrame;
class DriverPremiumCtaButton;
class FuelLevelBarSelector;
class QLabel;
class QLineEdit;
class QVBoxLayout;
namespace platform {
class Router;
}

// "/driver/port-readings": the vehicles a driver may log fuel and AdBlue for, each with its
// latest readings. A saved form reloads the list and says so.
class DriverPortReadingsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverPortReadingsScreen)

public:
    explicit DriverPortReadingsScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DriverPortReadingsScreen() override;

    bool isLoading() const { return m_loading; }
    QString headline() const;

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
    QHash<QString, FuelLevelReading> m_fuel;
    QHash<QString, AdBlueLevelReading> m_adBlue;
    DriverPageFrame *m_frame = nullptr;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_shown = nullptr;
};

// "/driver/record-readings": one vehicle's odometer, fuel and AdBlue, saved as a readings-only
// check. It closes with true once saved.
class DriverRecordReadingsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverRecordReadingsScreen)

public:
    enum class Enabled { unknown, on, off };

    DriverRecordReadingsScreen(platform::Router &router, QString vehicleId, QString registration,
                               std::optional<double> mileage, QWidget *parent = nullptr);
    ~DriverRecordReadingsScreen() override;

    Enabled enabledState() const { return m_enabled; }
    bool canSave() const;
    QString validationMessage() const;
    bool vehicleLoaded() const { return m_vehicle.has_value(); }

private:
    bool adBlueRequired() const;
    void refresh();
    QCoro::Task<> _start();
    QCoro::Task<> _save();

    platform::Router &m_router;
    QString m_vehicleId;
    QString m_registration;
    std::optional<Vehicle> m_vehicle;
    std::optional<FuelLevelReading> m_fuel;
    std::optional<AdBlueLevelReading> m_adBlue;
    Enabled m_enabled = Enabled::unknown;
    bool m_saving = false;

    QLabel *m_subtitle = nullptr;
    QWidget *m_form = nullptr;
    QLineEdit *m_mileage = nullptr;
    FuelLevelBarSelector *m_fuelSelector = nullptr;
    QWidget *m_adBlueBlock = nullptr;
    AdBlueLevelBarSelector *m_adBlueSelector = nullptr;
    QLabel *m_noGauge = nullptr;
    QLabel *m_message = nullptr;
    DriverPremiumCtaButton *m_save = nullptr;
};
