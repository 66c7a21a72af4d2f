/*
 * Declares the fuel and AdBlue chooser and form, which fill in the hooks of the shared reading
 * screens. The chooser keeps the latest levels per vehicle from a load until its cards are built.
 * The form keeps the levels being entered, and its validation, its selectors and the check to save
 * take them from there.
 */
#pragma once

#include <QHash>
#include <QString>
#include <optional>

#include "fleet/level_readings.h"
#include "screens/driver/walkaround/driver_reading_screen_base.h"

class AdBlueLevelBarSelector;
class FuelLevelBarSelector;
class QLabel;

// "/driver/port-readings": the vehicles a driver may log fuel and AdBlue for, each with its
// latest readings.
class DriverPortReadingsScreen final : public DriverReadingChooser
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverPortReadingsScreen)

public:
    explicit DriverPortReadingsScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DriverPortReadingsScreen() override;

    QString headline() const;

protected:
    bool enabledFor(const Company &company) const override;
    void takeChecks(const QList<WalkaroundCheck> &checks) override;
    QWidget *vehicleCard(const Vehicle &vehicle, std::function<void()> open) const override;
    void addHeader(QVBoxLayout *layout) const override;

private:
    // Keyed by vehicle id; a missing key means the checks gave no level for that vehicle.
    QHash<QString, FuelLevelReading> m_fuel;
    QHash<QString, AdBlueLevelReading> m_adBlue;
};

// "/driver/record-readings": one vehicle's odometer, fuel and AdBlue, saved as a readings-only
// check.
class DriverRecordReadingsScreen final : public DriverReadingForm
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverRecordReadingsScreen)

public:
    DriverRecordReadingsScreen(platform::Router &router, QString vehicleId, QString registration,
                               std::optional<double> mileage, QWidget *parent = nullptr);
    ~DriverRecordReadingsScreen() override;

    // Empty when nothing blocks the save.
    QString validationMessage() const;

protected:
    bool enabledFor(const Company &company) const override;
    bool readingsAllowSave() const override;
    QString blockingMessage() const override;
    QString mileageFieldText(double mileage) const override;
    void vehicleArrived() override;
    void refreshReadings() override;
    void fillCheck(WalkaroundCheck &check) const override;
    QCoro::Task<> saveCheck(WalkaroundCheck check, QString operationId) override;

private:
    // Also true while no vehicle is loaded.
    bool adBlueRequired() const;

    // Empty until the driver chooses a level.
    std::optional<FuelLevelReading> m_fuel;
    // Set by the driver, or to na when the loaded vehicle needs no level reading.
    std::optional<AdBlueLevelReading> m_adBlue;

    QLabel *m_subtitle = nullptr;
    FuelLevelBarSelector *m_fuelSelector = nullptr;
    // Visible only when a level is required; m_noGauge takes its place otherwise.
    QWidget *m_adBlueBlock = nullptr;
    AdBlueLevelBarSelector *m_adBlueSelector = nullptr;
    QLabel *m_noGauge = nullptr;
};
