/*
 * Declares the form in which a vehicle use is closed, with a coroutine as its way in. The fuel and
 * AdBlue levels, the error and the override reason are held as separate members, apart from
 * m_reading, the one value that reading() hands out.
 */
#pragma once

#include <QDialog>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/shift_vehicle_usage.h"
#include "fleet/vehicle.h"
#include "pages/driver/end_mileage_flow.h"

// Forward declarations are enough here because the class holds these widgets only by pointer.
class AdBlueLevelBarSelector;
class FuelLevelBarSelector;
class QLabel;
class QLineEdit;
class QPushButton;

// "End mileage": the end odometer reading, fuel and AdBlue of a vehicle use, with the
// lower-mileage override. Save answers the reading; Cancel, Escape and closing answer none.
// Opened window-modal and awaited.
class EndMileageDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EndMileageDialog)

public:
    EndMileageDialog(ShiftVehicleUsage usage, std::optional<Vehicle> vehicle, QWidget *parent);
    ~EndMileageDialog() override;

    // The parameters are taken by value because a coroutine can outlive the caller's arguments
    // across a suspension. The QPointer turns null if the context widget is destroyed in the
    // meantime.
    static QCoro::Task<std::optional<EndMileageReading>>
    show(QPointer<QWidget> context, ShiftVehicleUsage usage, std::optional<Vehicle> vehicle);

    std::optional<EndMileageReading> reading() const { return m_reading; }
    bool isSaving() const { return m_saving; }

private:
    void setVehicle(Vehicle vehicle);
    void refresh();
    void requestSave();
    QCoro::Task<> _loadVehicle();
    QCoro::Task<> _save();

    ShiftVehicleUsage m_usage;
    Vehicle m_vehicle;
    std::optional<FuelLevelReading> m_fuel;
    std::optional<AdBlueLevelReading> m_adBlue;
    std::optional<QString> m_error;
    QString m_overrideReason;
    bool m_saving = false;
    std::optional<EndMileageReading> m_reading;

    QLabel *m_startLabel = nullptr;
    QLineEdit *m_odometer = nullptr;
    QLabel *m_errorLabel = nullptr;
    FuelLevelBarSelector *m_fuelSelector = nullptr;
    QWidget *m_adBlueBlock = nullptr;
    AdBlueLevelBarSelector *m_adBlueSelector = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};
